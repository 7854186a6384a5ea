// Notices for the user: news that fades, errors that stay until the user closes them. They take
// room from the screen, so only the newest two are shown at once, the newest on top. News that a
// newer notice pushes down leaves sooner, and news pushed out of sight goes; an error pushed out
// of sight waits and comes back as soon as a shown notice leaves, so that none is lost unread.
import { onLangChange } from "./i18n/i18n.svelte";

export interface Notice {
  id: number;
  kind: "info" | "error";
  text: string;
  // How often the same text came while it was held: a repeat folds into the held notice.
  count: number;
}

export const kMaxShownNotices = 2;
const kInfoLifetimeMs = 6000;
const kPushedDownLifetimeMs = 3000;
// The window tests read notices for longer than news stands on a busy machine: while their page
// script sets this flag, news whose time is up stays, and it leaves soon after the flag is cleared.
// Nothing else sets it.
const kHoldFlag = "__morvaneHoldNews";
const kHeldRecheckMs = 200;

let nextNotice = 1;
// Every notice held, the oldest first.
export const notices = $state<Notice[]>([]);
const fades = new Map<number, { timer: ReturnType<typeof setTimeout>; at: number }>();

// The notices in view, the newest first.
export function shownNotices(): Notice[] {
  return notices.slice(-kMaxShownNotices).reverse();
}

export function notify(text: string, kind: Notice["kind"] = "info"): void {
  const held = notices.findIndex((n) => n.kind === kind && n.text === text);
  // A repeat is news again: it comes to the top with its count and its full time.
  const notice = held >= 0 ? notices.splice(held, 1)[0] : { id: nextNotice++, kind, text, count: 0 };
  notice.count++;
  notices.push(notice);
  fadeIn(notice, kInfoLifetimeMs, true);
  const pushedDown = notices.at(-2);
  if (pushedDown) fadeIn(pushedDown, kPushedDownLifetimeMs, false);
  for (const hidden of notices.slice(0, -kMaxShownNotices)) {
    if (hidden.kind === "info") dismiss(hidden.id);
  }
}

// News leaves `ms` from now: anew when `restart`, otherwise only sooner than it would have.
function fadeIn(notice: Notice, ms: number, restart: boolean): void {
  if (notice.kind !== "info") return;
  const at = Date.now() + ms;
  const fade = fades.get(notice.id);
  if (fade && !restart && fade.at <= at) return;
  clearTimeout(fade?.timer);
  fades.set(notice.id, { timer: setTimeout(() => fadeOut(notice.id), ms), at });
}

function fadeOut(id: number): void {
  const fade = fades.get(id);
  if (fade && (globalThis as Record<string, unknown>)[kHoldFlag] === true) {
    fade.timer = setTimeout(() => fadeOut(id), kHeldRecheckMs);
    return;
  }
  dismiss(id);
}

export function dismiss(id: number): void {
  clearTimeout(fades.get(id)?.timer);
  fades.delete(id);
  const at = notices.findIndex((n) => n.id === id);
  if (at >= 0) notices.splice(at, 1);
}

// Every notice goes: when the profile is closed (nothing of it stands on the lock screen), and
// when the language changes, as a notice is text written in the language of its moment.
export function clearNotices(): void {
  for (const n of [...notices]) dismiss(n.id);
}
onLangChange(clearNotices);
