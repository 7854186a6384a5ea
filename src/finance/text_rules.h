// text_rules.h: the text rules of the finance commands' log lines. Texts are UTF-8; a byte that
// starts no valid sequence is kept as it is, so no input makes these functions fail.
#pragma once

#include <string>
#include <string_view>

namespace morvane::finance {

// A copy in which every control character (U+0000 to U+001F, U+007F to U+009F) is a space, so a
// text quoted in a log line cannot start a line of its own.
std::string without_control_chars(std::string_view text);

}  // namespace morvane::finance
