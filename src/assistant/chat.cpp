#include "assistant/chat.h"

#include <cstdio>
#include <ctime>

namespace morvane::assistant {

std::string chat_timestamp(store::TimePoint time) {
  auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time - seconds).count();
  std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
  std::tm tm{};
  gmtime_r(&whole, &tm);
  char buffer[64];
  size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out(buffer, length);
  if (nanos != 0) {
    char fraction[32];
    if (nanos % 1'000'000 == 0)
      std::snprintf(fraction, sizeof fraction, ".%03lld", nanos / 1'000'000);
    else if (nanos % 1'000 == 0)
      std::snprintf(fraction, sizeof fraction, ".%06lld", nanos / 1'000);
    else
      std::snprintf(fraction, sizeof fraction, ".%09lld", nanos);
    out += fraction;
  }
  return out + "+00:00";
}

Result<ChatEntry> chat_save(store::DbState& state, const std::string& question, const std::string& answer) {
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  ChatEntry entry;
  entry.timestamp = chat_timestamp(store::clock_now());
  auto inserted = (*conn)->execute("INSERT INTO ai_chat (timestamp, question, answer) VALUES (?1, ?2, ?3)",
                                   {entry.timestamp, question, answer});
  if (!inserted.ok()) return inserted.error();
  entry.id = (*conn)->last_insert_rowid();
  entry.question = question;
  entry.answer = answer;
  return entry;
}

Result<std::vector<ChatEntry>> chat_get_all(store::DbState& state) {
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  return (*conn)->query<ChatEntry>("SELECT id, timestamp, question, answer FROM ai_chat ORDER BY id DESC LIMIT 100", {},
                                   [](store::Row& row) {
                                     return ChatEntry{row.i64(0), row.text(1), row.text(2), row.text(3)};
                                   });
}

Result<void> chat_clear(store::DbState& state) {
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  auto deleted = (*conn)->execute("DELETE FROM ai_chat");
  if (!deleted.ok()) return deleted.error();
  return success();
}

}  // namespace morvane::assistant
