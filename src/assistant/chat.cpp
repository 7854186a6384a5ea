#include "assistant/chat.h"

#include <string_view>

namespace morvane::assistant {

std::string chat_timestamp(store::TimePoint time) {
  std::string text = store::rfc3339_utc(time);  // nine fraction digits, unless on a whole second
  size_t dot = text.find('.');
  if (dot == std::string::npos) return text;
  size_t end = text.size() - std::string_view("+00:00").size();
  while (end - dot - 1 > 3 && text.compare(end - 3, 3, "000") == 0) end -= 3;
  text.erase(end, text.size() - 6 - end);
  return text;
}

Result<ChatEntry> chat_save(store::Connection& conn, const std::string& question, const std::string& answer) {
  ChatEntry entry;
  entry.timestamp = chat_timestamp(store::clock_now());
  auto inserted = conn.execute("INSERT INTO ai_chat (timestamp, question, answer) VALUES (?1, ?2, ?3)",
                               {entry.timestamp, question, answer});
  if (!inserted.ok()) return inserted.error();
  entry.id = conn.last_insert_rowid();
  entry.question = question;
  entry.answer = answer;
  return entry;
}

Result<std::vector<ChatEntry>> chat_get_all(store::Connection& conn) {
  return conn.query<ChatEntry>("SELECT id, timestamp, question, answer FROM ai_chat ORDER BY id DESC LIMIT 100", {},
                               [](store::Row& row) {
                                 return ChatEntry{row.i64(0), row.text(1), row.text(2), row.text(3)};
                               });
}

Result<void> chat_clear(store::Connection& conn) {
  auto deleted = conn.execute("DELETE FROM ai_chat");
  if (!deleted.ok()) return deleted.error();
  return success();
}

}  // namespace morvane::assistant
