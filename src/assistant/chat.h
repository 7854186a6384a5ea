// chat.h: the assistant's stored exchanges in the profile database (table ai_chat). Each body is
// handed the open connection, held through get_conn for its whole run, so it runs after or
// before every other database command, never beside one.
#pragma once

#include <string>
#include <vector>

#include "assistant/records.h"
#include "base/result.h"
#include "store/clock.h"
#include "store/db.h"

namespace morvane::assistant {

// Stores the exchange as sent (no trimming, no limits) with the time of storing.
Result<ChatEntry> chat_save(store::Connection& conn, const std::string& question, const std::string& answer);

// The newest 100 exchanges, newest first; older ones stay stored but are not listed.
Result<std::vector<ChatEntry>> chat_get_all(store::Connection& conn);

// Deletes every exchange in one statement. Ids are never reused afterwards.
Result<void> chat_clear(store::Connection& conn);

}  // namespace morvane::assistant
