#include "net/json_body.h"

#include <string>

namespace morvane::net {
namespace {

// nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 2: <what>".
std::string reader_text(const nlohmann::json::exception& e) {
  std::string text = e.what();
  if (size_t close = text.find("] "); text.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
    text.erase(0, close + 2);
  return text;
}

}  // namespace

Result<nlohmann::json> parse_json_body(std::string_view body) {
  try {
    return nlohmann::json::parse(body.begin(), body.end());
  } catch (const nlohmann::json::exception& e) {
    return CommandError{reader_text(e)};
  }
}

}  // namespace morvane::net
