/*
 * Stores, lists and clears the assistant's question-and-answer pairs in the ai_chat table, using
 * the connection the caller holds.
 */
#include "assistant/chat.h"

namespace morvane::assistant {

Result<ChatEntry> chat_save(store::Connection& conn, const std::string& question, const std::string& answer) {
  ChatEntry entry;
  entry.timestamp = store::rfc3339_utc(store::clock_now());
  auto inserted = conn.execute("INSERT INTO ai_chat (timestamp, question, answer) VALUES (?1, ?2, ?3)",
                               {entry.timestamp, question, answer});
  if (!inserted.ok()) return inserted.error();
  // The id is the one from the insert just made on this connection, so it is read straight after
  // that statement.
  entry.id = conn.last_insert_rowid();
  entry.question = question;
  entry.answer = answer;
  return entry;
}

Result<std::vector<ChatEntry>> chat_get_all(store::Connection& conn) {
  // Ordering by id rather than timestamp puts the newest entry first even when two share a
  // timestamp.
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
