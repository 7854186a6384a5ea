/*
 * Copies UTF-8 text, turning each control character into one space and keeping everything else
 * byte for byte.
 */
#include "finance/text_rules.h"

#include "base/utf8.h"

namespace morvane::finance {

std::string without_control_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_char(text, [&](std::string_view chars, std::optional<uint32_t> cp) {
    // cp is empty for a byte that starts no valid sequence, and such a byte is copied unchanged.
    bool control = cp && (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F));
    if (control) {
      out += ' ';
    } else {
      out += chars;
    }
  });
  return out;
}

}  // namespace morvane::finance
