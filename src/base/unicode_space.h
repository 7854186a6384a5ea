// unicode_space.h: the 25 characters of Unicode's White_Space property, and trimming by them.
// Bytes that are not UTF-8 are never white space and stay where they are.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvane {

bool is_unicode_white_space(uint32_t code_point);

// The text without leading and trailing White_Space characters (a view into `text`).
std::string_view trim_unicode_space(std::string_view text);
// Without the leading ones only, and without the trailing ones only.
std::string_view trim_unicode_space_start(std::string_view text);
std::string_view trim_unicode_space_end(std::string_view text);

}  // namespace morvane
