/*
 * Classifies code points by Unicode's White_Space property and trims such characters from either
 * end of a text, decoding with utf8_sequence_length. A byte that does not decode stops the trim,
 * so it stays in the result.
 */
#include "base/unicode_space.h"

#include "base/utf8.h"

namespace morvane {

bool is_unicode_white_space(uint32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // Fourteen cases above plus the eleven code points U+2000..U+200A give the 25 characters.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_unicode_space_start(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    uint32_t cp = 0;
    size_t length = utf8_sequence_length(text, begin, &cp);
    if (length == 0 || !is_unicode_white_space(cp)) break;
    begin += length;
  }
  return text.substr(begin);
}

std::string_view trim_unicode_space_end(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    // Step back to the start of the last sequence: at most three continuation bytes.
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    uint32_t cp = 0;
    size_t length = utf8_sequence_length(text, start, &cp);
    // The last sequence must decode and end exactly at `end`: for "a" followed by E3 80 80
    // (U+3000), start steps back to 1, length 3 equals 4-1, so end becomes 1; a stray continuation
    // byte gives a different length and stops the trim.
    if (length != end - start || !is_unicode_white_space(cp)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_space(std::string_view text) {
  // The end pass works on the already shortened view; a text of only white space ends empty.
  return trim_unicode_space_end(trim_unicode_space_start(text));
}

}  // namespace morvane
