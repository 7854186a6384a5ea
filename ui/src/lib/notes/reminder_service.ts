// Tells due reminders while Morvane runs, also those that fell due while it was closed: as a
// desktop notification through the notification facility and as a notice in the window. A
// reminder the desktop was told of is marked dismissed, so it is told once; if the desktop could
// not be told, the window tells it once per run and it stays open in Notes.
import { t } from "../i18n/i18n.svelte";
import { api, logFrontend, notify } from "../services.svelte";
import { dueReminders, nextDueIn } from "./reminders";

const kRecheckMs = 60_000;
const kChangedEvent = "morvane:reminders-changed";
const toldThisRun = new Set<number>();

export function remindersChanged(): void {
  window.dispatchEvent(new Event(kChangedEvent));
}

async function tell(id: number, title: string, body: string): Promise<void> {
  if (!toldThisRun.has(id)) notify(t("note.reminderNotice", { title }));
  toldThisRun.add(id);
  try {
    await api().plugin("plugin:notification|notify", { options: { title: t("note.reminderTitle", { title }), body: body || undefined } });
    await api().call("notes_dismiss_reminder", { id });
    window.dispatchEvent(new Event("morvane:reminder-told"));
  } catch (err) {
    logFrontend("reminders", err);
  }
}

// Starts watching; the returned function stops it (on lock).
export function watchReminders(): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  const check = async () => {
    clearTimeout(timer);
    if (stopped) return;
    let wait = kRecheckMs;
    try {
      const reminders = await api().call("notes_list", { kind: "reminder" });
      const now = new Date();
      for (const n of dueReminders(reminders, now)) await tell(n.id, n.title, n.body);
      wait = Math.min(kRecheckMs, nextDueIn(reminders, now) ?? kRecheckMs);
    } catch {
      // locked or not available: try again later
    }
    if (!stopped) timer = setTimeout(check, Math.max(250, wait));
  };
  window.addEventListener(kChangedEvent, check);
  void check();
  return () => {
    stopped = true;
    clearTimeout(timer);
    window.removeEventListener(kChangedEvent, check);
  };
}
