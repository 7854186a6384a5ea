// records.h: the records of the assistant. Each brings its field table (json/record_fields.h),
// which its JSON form follows.
#pragma once

#include <cstdint>
#include <string>

#include "json/record_fields.h"

namespace morvane::assistant {

// One question to the assistant and its answer, as the chat history keeps it.
struct ChatEntry {
  int64_t id = 0;
  std::string timestamp;
  std::string question;
  std::string answer;
  bool operator==(const ChatEntry&) const = default;
};
constexpr auto json_fields(json::RecordTag<ChatEntry>) {
  using json::field;
  return json::fields<ChatEntry>("ChatEntry", field("id", &ChatEntry::id), field("timestamp", &ChatEntry::timestamp),
                                 field("question", &ChatEntry::question), field("answer", &ChatEntry::answer));
}

}  // namespace morvane::assistant
