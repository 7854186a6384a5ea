// When reminders are due. A reminder has a date and a time (09:00 when none is set) and may ask
// to be told some minutes before; it is due from then until the user dismisses it or ticks it
// off, so one that fell due while Morvane was not running is told at the next start.
import type { Note, NoteKind } from "../api/records";

export const kDefaultReminderTime = "09:00";

export function reminderAt(note: Note): Date | null {
  if (note.kind !== "reminder" || !note.due_date) return null;
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(note.due_date);
  const t = /^(\d{1,2}):(\d{2})/.exec(note.due_time || kDefaultReminderTime);
  if (!d || !t) return null;
  const at = new Date(Number(d[1]), Number(d[2]) - 1, Number(d[3]), Number(t[1]), Number(t[2]));
  return new Date(at.getTime() - Math.max(0, note.remind_minutes || 0) * 60_000);
}

export function isDue(note: Note, now: Date): boolean {
  if (note.done || note.remind_dismissed) return false;
  const at = reminderAt(note);
  return at !== null && at.getTime() <= now.getTime();
}

export function dueReminders(notes: readonly Note[], now: Date): Note[] {
  return notes.filter((n) => isDue(n, now));
}

// Milliseconds until the next reminder falls due, or null when none is waiting.
export function nextDueIn(notes: readonly Note[], now: Date): number | null {
  let next: number | null = null;
  for (const n of notes) {
    if (n.done || n.remind_dismissed) continue;
    const at = reminderAt(n);
    if (!at || at.getTime() <= now.getTime()) continue;
    const wait = at.getTime() - now.getTime();
    if (next === null || wait < next) next = wait;
  }
  return next;
}

export const noteFilters = ["all", "note", "todo", "reminder"] as const;
export type NoteFilter = (typeof noteFilters)[number];

// Open tasks and pending reminders first, each by due date; then the rest, newest first.
export function filterNotes(notes: readonly Note[], filter: NoteFilter): Note[] {
  const chosen = filter === "all" ? [...notes] : notes.filter((n) => n.kind === (filter as NoteKind));
  const open = (n: Note) => !(n.done || (n.kind === "reminder" && n.remind_dismissed));
  return chosen.sort((a, b) => {
    if (open(a) !== open(b)) return open(a) ? -1 : 1;
    const da = a.due_date ?? "9999";
    const db = b.due_date ?? "9999";
    if (da !== db) return da < db ? -1 : 1;
    return a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0;
  });
}
