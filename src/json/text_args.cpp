/*
 * Splits an object text into the texts of its members' values by skipping each value and slicing
 * the input between the positions before and after it; member_text then looks one key up in that
 * split.
 */
#include "json/text_args.h"

namespace morvane::json {

std::optional<ObjectMembers> object_members(std::string_view text, TextReader::SkippedNumbers skipped) {
  TextReader in(text, skipped);
  ObjectMembers members;
  if (in.peek() != '{') {
    if (!in.skip_value() || !in.finish()) return std::nullopt;
    return members;
  }
  in.take();
  members.is_object = true;
  const bool read = in.for_each_member([&](const std::string& key) {
    // Skips leading white space so that start is the value's first byte.
    in.peek();
    const size_t start = in.position();
    if (!in.skip_value()) return false;
    members.values.insert_or_assign(key, text.substr(start, in.position() - start));
    return true;
  });
  if (!read || !in.finish()) return std::nullopt;
  return members;
}

std::optional<std::string_view> member_text(std::string_view object_text, std::string_view key) {
  auto members = object_members(object_text);
  if (!members) return std::nullopt;
  auto it = members->values.find(key);
  if (it == members->values.end()) return std::nullopt;
  return it->second;
}

}  // namespace morvane::json
