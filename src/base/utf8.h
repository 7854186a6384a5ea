// utf8.h: checking and repairing UTF-8 text. Decoding follows RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// Length of the valid sequence that starts at s[i], or 0 when none does. Sets *code_point.
size_t utf8_sequence_length(std::string_view s, size_t i, uint32_t* code_point = nullptr);

// The byte offset of the first invalid sequence, or nothing when the whole text is valid.
std::optional<size_t> utf8_first_invalid(std::string_view s);
inline bool is_valid_utf8(std::string_view s) { return !utf8_first_invalid(s).has_value(); }

// A copy in which every byte that starts no valid sequence becomes U+FFFD.
std::string utf8_lossy(std::string_view s);

void append_utf8(std::string& out, uint32_t code_point);

// The first `count` characters (code points) of a text, never cut inside one; a byte that starts
// no valid sequence counts as one character.
std::string_view first_chars(std::string_view text, size_t count);

// Calls `visit(chars, code_point)` for every character in order: `chars` are its bytes and
// `code_point` its value, or nothing for a byte that starts no valid sequence (then `chars` is
// that one byte).
template <class Visit>
void for_each_char(std::string_view text, Visit&& visit) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t length = utf8_sequence_length(text, i, &cp);
    if (length == 0) {
      visit(text.substr(i, 1), std::optional<uint32_t>());
      ++i;
    } else {
      visit(text.substr(i, length), std::optional<uint32_t>(cp));
      i += length;
    }
  }
}

}  // namespace morvane
