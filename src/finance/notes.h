// notes.h: notes, to-dos and reminders, one table told apart by `kind`. The bodies only store
// them; the front end decides when to remind. Times are written here, never taken from the
// argument: the current UTC time as RFC 3339 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "finance/records.h"
#include "store/db.h"

namespace morvane::finance {

// Without a kind every note, newest created first; with one, that kind by due date (none first),
// equal due dates newest created first.
Result<std::vector<Note>> notes_list(store::Connection& conn, std::optional<std::string> kind);
// The argument with its new id, both times now and the reminder not dismissed.
Result<Note> notes_add(store::Connection& conn, Note note);
// The argument with `updated_at` now; the stored kind and creation time stay.
Result<Note> notes_update(store::Connection& conn, Note note);
Result<void> notes_delete(store::Connection& conn, int64_t id);
Result<void> notes_toggle_done(store::Connection& conn, int64_t id, bool done);
Result<void> notes_dismiss_reminder(store::Connection& conn, int64_t id);

}  // namespace morvane::finance
