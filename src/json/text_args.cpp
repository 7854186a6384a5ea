#include "json/text_args.h"

namespace morvane::json {

std::optional<std::string_view> member_text(std::string_view object_text, std::string_view key) {
  TextReader in(object_text);
  if (in.peek() != '{') return std::nullopt;
  in.take();
  std::optional<std::string_view> found;
  std::string name;
  for (bool first = true;; first = false) {
    bool more = false;
    if (!in.next_key(first, more, name) || !more || !in.take_colon()) break;
    in.peek();
    const size_t start = in.position();
    if (!in.skip_value()) break;
    if (name == key) found = object_text.substr(start, in.position() - start);
  }
  return found;
}

}  // namespace morvane::json
