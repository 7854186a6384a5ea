// json_body.h: an answer body read as one JSON document (white space around it allowed), with a
// readable error text for the error strings the commands build from it.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/result.h"

namespace morvane::net {

// Fails with the reader's text, e.g. "parse error at line 1, column 1: syntax error while parsing
// value - unexpected end of input; expected '[', '{', or a literal".
Result<nlohmann::json> parse_json_body(std::string_view body);

}  // namespace morvane::net
