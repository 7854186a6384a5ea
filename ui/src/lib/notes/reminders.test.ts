import { describe, expect, it } from "vitest";
import type { Note } from "../api/records";
import { dueReminders, filterNotes, nextDueIn, reminderAt } from "./reminders";

let id = 0;
const note = (over: Partial<Note>): Note => ({
  id: ++id, kind: "reminder", title: "t", body: "", done: false, due_date: "2024-05-10", due_time: "14:30",
  link_tx_id: null, link_category: null, created_at: `2024-01-0${id}T00:00:00+00:00`, updated_at: "", remind_minutes: 0,
  remind_dismissed: false, ...over,
});

describe("reminders", () => {
  it("falls due at its time, earlier by its lead, at nine without a time", () => {
    expect(reminderAt(note({}))).toEqual(new Date(2024, 4, 10, 14, 30));
    expect(reminderAt(note({ remind_minutes: 90 }))).toEqual(new Date(2024, 4, 10, 13, 0));
    expect(reminderAt(note({ due_time: null }))).toEqual(new Date(2024, 4, 10, 9, 0));
    expect(reminderAt(note({ kind: "todo" }))).toBeNull();
    expect(reminderAt(note({ due_date: null }))).toBeNull();
  });

  it("is told until dismissed, also when it fell due long ago", () => {
    const now = new Date(2024, 4, 12, 8, 0);
    const notes = [note({}), note({ remind_dismissed: true }), note({ done: true }), note({ due_date: "2024-06-01" })];
    expect(dueReminders(notes, now).map((n) => n.id)).toEqual([notes[0].id]);
    expect(nextDueIn(notes, now)).toBe(new Date(2024, 5, 1, 14, 30).getTime() - now.getTime());
    expect(nextDueIn([notes[0]], now)).toBeNull();
  });

  it("filters by kind with open items first", () => {
    const notes = [note({ kind: "note", due_date: null }), note({ kind: "todo", done: true }), note({ kind: "todo", due_date: "2024-01-01" })];
    expect(filterNotes(notes, "todo").map((n) => n.id)).toEqual([notes[2].id, notes[1].id]);
    expect(filterNotes(notes, "all")).toHaveLength(3);
    expect(filterNotes(notes, "reminder")).toEqual([]);
  });
});
