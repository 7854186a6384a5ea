// text_rules.h: the Unicode text rules the finance commands share. Texts are UTF-8; a byte that
// starts no valid sequence counts as one character that is neither white space nor a control
// character, so no input makes these functions fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::finance {

// The characters with the Unicode White_Space property.
bool is_white_space(uint32_t code_point);

// Without the White_Space characters at both ends.
std::string_view trim_white_space(std::string_view text);

// The first `count` characters (Unicode scalar values, not bytes), or all of a shorter text.
std::string_view first_chars(std::string_view text, size_t count);

// A copy in which every control character (U+0000 to U+001F, U+007F to U+009F) is a space, so a
// text quoted in a log line cannot start a line of its own.
std::string without_control_chars(std::string_view text);

}  // namespace morvane::finance
