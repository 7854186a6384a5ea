/*
 * Stores notes with one SQL statement per call, stamping created_at and updated_at from the clock.
 * All reads share one column list, and note_from_row reads by position from it.
 */
#include "finance/notes.h"

#include "store/clock.h"

namespace morvane::finance {
namespace {

// The trailing space lets WHERE or ORDER BY be appended directly. COALESCE turns a NULL
// remind_minutes or remind_dismissed into 0, so the integer reads always see a number.
constexpr const char* kColumns =
    "SELECT id,kind,title,body,done,due_date,due_time,link_tx_id,link_category,created_at,updated_at,"
    "COALESCE(remind_minutes,0),COALESCE(remind_dismissed,0) FROM notes ";

// Positions match kColumns and the member order of Note; done and remind_dismissed read as true
// for any nonzero value.
Note note_from_row(store::Row& r) {
  return Note{r.i64(0),     r.text(1),     r.text(2), r.text(3),  r.i32(4) != 0, r.opt_text(5), r.opt_text(6),
              r.opt_i64(7), r.opt_text(8), r.text(9), r.text(10), r.i32(11),     r.i32(12) != 0};
}

std::string now_text() { return store::rfc3339_utc(store::clock_now()); }

}  // namespace

Result<std::vector<Note>> notes_list(store::Connection& conn, std::optional<std::string> kind) {
  if (!kind) return conn.query<Note>(std::string(kColumns) + "ORDER BY created_at DESC", {}, note_from_row);
  return conn.query<Note>(std::string(kColumns) + "WHERE kind=?1 ORDER BY due_date ASC, created_at DESC", {*kind},
                          note_from_row);
}

Result<Note> notes_add(store::Connection& conn, Note note) {
  // One reading of the clock serves both columns, so a new note's created_at and updated_at are
  // equal.
  std::string now = now_text();
  auto inserted = conn.execute(
      "INSERT INTO notes (kind,title,body,done,due_date,due_time,link_tx_id,link_category,created_at,updated_at,"
      "remind_minutes,remind_dismissed)\n"
      "         VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,0)",
      {note.kind, note.title, note.body, note.done, note.due_date, note.due_time, note.link_tx_id, note.link_category,
       now, now, note.remind_minutes});
  if (!inserted.ok()) return inserted.error();
  note.id = conn.last_insert_rowid();
  note.created_at = now;
  note.updated_at = now;
  // Matches the literal 0 that the insert stores, whatever the argument held.
  note.remind_dismissed = false;
  return note;
}

Result<Note> notes_update(store::Connection& conn, Note note) {
  std::string now = now_text();
  // kind and created_at are not in the SET list, so an update cannot change them.
  auto changed = conn.execute(
      "UPDATE notes SET title=?1,body=?2,done=?3,due_date=?4,due_time=?5,link_tx_id=?6,link_category=?7,"
      "updated_at=?8,remind_minutes=?9,remind_dismissed=?10 WHERE id=?11",
      {note.title, note.body, note.done, note.due_date, note.due_time, note.link_tx_id, note.link_category, now,
       note.remind_minutes, note.remind_dismissed, note.id});
  if (!changed.ok()) return changed.error();
  note.updated_at = std::move(now);
  return note;
}

Result<void> notes_delete(store::Connection& conn, int64_t id) {
  auto deleted = conn.execute("DELETE FROM notes WHERE id=?1", {id});
  if (!deleted.ok()) return deleted.error();
  return success();
}

Result<void> notes_toggle_done(store::Connection& conn, int64_t id, bool done) {
  // Only the flag and updated_at change; an id with no row still succeeds.
  auto changed = conn.execute("UPDATE notes SET done=?1, updated_at=?2 WHERE id=?3", {done, now_text(), id});
  if (!changed.ok()) return changed.error();
  return success();
}

Result<void> notes_dismiss_reminder(store::Connection& conn, int64_t id) {
  auto changed = conn.execute("UPDATE notes SET remind_dismissed=1, updated_at=?1 WHERE id=?2", {now_text(), id});
  if (!changed.ok()) return changed.error();
  return success();
}

}  // namespace morvane::finance
