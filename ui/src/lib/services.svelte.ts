// What every screen shares: the command client, notices for the user, and the front end's own
// error log (through log_frontend).
import { Client, CommandFailure, type Bridge } from "./api/client";
import { messageForError } from "./errors";
import { t } from "./i18n/i18n.svelte";
import { notify } from "./notices.svelte";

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

// The screens tell the user through these; the rule of what is shown lives with the notices.
export { clearNotices, notify } from "./notices.svelte";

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
