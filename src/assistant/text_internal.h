// text_internal.h: cutting texts by characters rather than bytes, for the assistant's prompts and
// error details. Included only from inside src/assistant/.
#pragma once

#include <string_view>

#include "base/utf8.h"

namespace morvane::assistant {

// The first `count` characters (code points) of a text, never cut inside one; a byte that is not
// UTF-8 counts as one character.
inline std::string_view first_chars(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t taken = 0; i < text.size() && taken < count; ++taken) {
    size_t length = utf8_sequence_length(text, i);
    i += length == 0 ? 1 : length;
  }
  return text.substr(0, i);
}

}  // namespace morvane::assistant
