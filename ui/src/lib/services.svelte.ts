// What every screen shares: the command client, notices for the user, and the front end's own
// error log (through log_frontend).
import { Client, CommandFailure, type Bridge } from "./api/client";
import { messageForError } from "./errors";
import { onLangChange, t } from "./i18n/i18n.svelte";

declare global {
  interface Window {
    __MORVANE__?: Bridge;
  }
}

let client = new Client(typeof window !== "undefined" ? window.__MORVANE__ : undefined);

export function api(): Client {
  return client;
}

// Tests and previews hand in a client of their own.
export function useClient(replacement: Client): void {
  client = replacement;
}

export interface Notice {
  id: number;
  kind: "info" | "error";
  text: string;
  // How often the same text came while it was shown: a repeat folds into the shown notice.
  count: number;
}

let nextNotice = 1;
export const notices = $state<Notice[]>([]);
const fadeTimers = new Map<number, ReturnType<typeof setTimeout>>();

// News fades after a while; errors stay until the user closes them. A few at a time: the
// oldest news gives way first.
const kInfoLifetimeMs = 6000;
export const kMaxNotices = 3;

export function notify(text: string, kind: Notice["kind"] = "info"): void {
  const shown = notices.find((n) => n.kind === kind && n.text === text);
  if (shown) {
    shown.count++;
    fadeLater(shown);
    return;
  }
  const notice = { id: nextNotice++, kind, text, count: 1 };
  notices.push(notice);
  while (notices.length > kMaxNotices) {
    const oldestInfo = notices.findIndex((n) => n.kind === "info");
    dismiss(notices[oldestInfo >= 0 ? oldestInfo : 0].id);
  }
  fadeLater(notice);
}

function fadeLater(notice: Notice): void {
  if (notice.kind !== "info") return;
  clearTimeout(fadeTimers.get(notice.id));
  fadeTimers.set(notice.id, setTimeout(() => dismiss(notice.id), kInfoLifetimeMs));
}

export function dismiss(id: number): void {
  clearTimeout(fadeTimers.get(id));
  fadeTimers.delete(id);
  const at = notices.findIndex((n) => n.id === id);
  if (at >= 0) notices.splice(at, 1);
}

// Every notice goes: when the profile is closed (nothing of it stands on the lock screen), and
// when the language changes, as a notice is text written in the language of its moment.
export function clearNotices(): void {
  for (const n of [...notices]) dismiss(n.id);
}
onLangChange(clearNotices);

// Writes a failure of the front end itself into the log file; failures of logging are dropped.
export function logFrontend(source: string, error: unknown): void {
  const message = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  client.call("log_frontend", { level: "ERROR", source, message }).catch(() => {});
}

// The sentence for any failure; front-end failures are logged on the way.
export function describe(error: unknown, source = "ui"): string {
  if (!(error instanceof CommandFailure)) logFrontend(source, error);
  const m = messageForError(error);
  return t(m.key, m.params);
}

export function reportError(error: unknown, source = "ui"): void {
  notify(describe(error, source), "error");
}

export function installGlobalErrorLog(): void {
  window.addEventListener("error", (e) => logFrontend("window", e.error ?? e.message));
  window.addEventListener("unhandledrejection", (e) => {
    if (!(e.reason instanceof CommandFailure)) logFrontend("promise", e.reason);
  });
}
