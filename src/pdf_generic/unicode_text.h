// unicode_text.h: the Unicode text rules the statement parsers share. White space is the Unicode
// White_Space property; lower-casing is ICU's full lower-case mapping (root locale); lengths count
// characters (Unicode scalar values). Bytes that are not UTF-8 count as one character each, are
// never white space and are kept as they are, so no text makes these functions fail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode_space.h"

namespace morvane::pdf_generic {

// The statement parsers' short names for the White_Space trims of base/unicode_space.h.
inline std::string_view trim(std::string_view text) { return trim_unicode_space(text); }
inline std::string_view trim_start(std::string_view text) { return trim_unicode_space_start(text); }
inline std::string_view trim_end(std::string_view text) { return trim_unicode_space_end(text); }
std::string to_lower(std::string_view text);
// The pieces between runs of white space, without empty pieces.
std::vector<std::string_view> split_white_space(std::string_view text);
// The byte offset of the first white-space character and its byte length, or npos.
size_t find_white_space(std::string_view text, size_t* length = nullptr);

size_t char_count(std::string_view text);
// The last `count` characters.
std::string_view last_chars(std::string_view text, size_t count);

bool starts_with(std::string_view text, std::string_view prefix);
bool contains(std::string_view text, std::string_view part);

}  // namespace morvane::pdf_generic
