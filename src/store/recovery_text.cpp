/*
 * Turns bytes into the recovery file's text forms and back, and checks that text read from it is
 * valid UTF-8, producing the exact error texts the user sees. hex_decode calls quoted_character to
 * show the offending character of a bad digit, decoding it as UTF-8 so that a multi-byte character
 * appears whole.
 */
#include <unicode/uchar.h>

#include <cstdio>

#include "base/hex.h"
#include "base/utf8.h"
#include "store/recovery_internal.h"

namespace morvane::store::recovery_detail {
namespace {

// The offending character as it is shown in the decoder's text: quoted, control characters and
// quotes escaped so that the message stays one readable line.
std::string quoted_character(std::string_view text, size_t at) {
  uint32_t cp = 0;
  size_t len = utf8_sequence_length(text, at, &cp);
  if (len == 0) cp = static_cast<unsigned char>(text[at]);  // shown as the byte's Latin-1 character
  std::string out = "'";
  switch (cp) {
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\'':
      out += "\\'";
      break;
    case '\\':
      out += "\\\\";
      break;
    case 0:
      out += "\\0";
      break;
    default:
      if (u_iscntrl(static_cast<UChar32>(cp))) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", cp);
        out += buf;
      } else {
        append_utf8(out, cp);
      }
  }
  out += "'";
  return out;
}

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::string hex_encode(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(kLowerHexDigits[data[i] >> 4]);
    out.push_back(kLowerHexDigits[data[i] & 0x0F]);
  }
  return out;
}

Result<Bytes> hex_decode(std::string_view text) {
  // The length is checked before any digit, so "abc" reports the odd count rather than a bad
  // character.
  if (text.size() % 2 != 0) return CommandError{"Odd number of digits"};
  Bytes out(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = hex_digit_value(text[i]);
    if (high < 0)
      return CommandError{"Invalid character " + quoted_character(text, i) + " at position " + std::to_string(i)};
    // Positions count characters of the text from zero: "0g" fails at the low digit with "Invalid
    // character 'g' at position 1".
    int low = hex_digit_value(text[i + 1]);
    if (low < 0) {
      return CommandError{"Invalid character " + quoted_character(text, i + 1) + " at position " +
                          std::to_string(i + 1)};
    }
    // For "7f": 7 << 4 | 15 gives 0x7F.
    out[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return out;
}

// Reports the first bad sequence as its maximal invalid prefix (1 to 3 bytes); a sequence that the
// end of the bytes cuts short is "incomplete".
std::optional<std::string> utf8_error_text(std::string_view bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    const uint8_t first = s[i];
    if (first < 0x80) {
      ++i;
      continue;
    }
    auto invalid = [&](size_t len) {
      return "invalid utf-8 sequence of " + std::to_string(len) + " bytes from index " + std::to_string(start);
    };
    auto incomplete = [&] { return "incomplete utf-8 byte sequence from index " + std::to_string(start); };
    // C0, C1 and F5 to FF never begin a valid sequence, and a lone continuation byte from 80 to BF
    // lands here too: each is reported as one invalid byte.
    size_t width = (first >= 0xC2 && first <= 0xDF)   ? 2
                   : (first >= 0xE0 && first <= 0xEF) ? 3
                   : (first >= 0xF0 && first <= 0xF4) ? 4
                                                      : 0;
    if (width == 0) return invalid(1);
    if (start + 1 >= n) return incomplete();
    const uint8_t second = s[start + 1];
    bool second_ok;
    // The second byte's range shuts out overlong forms (E0, F0), surrogates (ED) and code points
    // past U+10FFFF (F4).
    switch (first) {
      case 0xE0:
        second_ok = second >= 0xA0 && second <= 0xBF;
        break;
      case 0xED:
        second_ok = second >= 0x80 && second <= 0x9F;
        break;
      case 0xF0:
        second_ok = second >= 0x90 && second <= 0xBF;
        break;
      case 0xF4:
        second_ok = second >= 0x80 && second <= 0x8F;
        break;
      default:
        second_ok = is_continuation(second);
    }
    if (!second_ok) return invalid(1);
    for (size_t k = 2; k < width; ++k) {
      if (start + k >= n) return incomplete();
      // The k bytes read so far form the invalid prefix: E2 82 41 gives "invalid utf-8 sequence of
      // 2 bytes from index 0", while E2 82 at the end of the bytes is incomplete.
      if (!is_continuation(s[start + k])) return invalid(k);
    }
    i = start + width;
  }
  return std::nullopt;
}

}  // namespace morvane::store::recovery_detail
