// The state of the whole application: which screen the database's state calls for, the open tab
// and the global account filter. The phases follow db_status; "recover" and "showKey" are the
// front end's own steps between them.
import { api, clearNotices, describe } from "./services.svelte";
import { isLang } from "./i18n/messages";
import { setLang } from "./i18n/i18n.svelte";
import { applyTheme, isThemeName } from "./theme";

export type Phase =
  | "loading"
  | "failed"
  | "needs_setup"
  | "needs_migration"
  | "locked"
  | "recover"
  | "showKey"
  | "unlocked";

export const tabIds = [
  "dashboard",
  "transactions",
  "recurring",
  "goals",
  "analysis",
  "categories",
  "simulator",
  "notes",
  "settings",
] as const;
export type TabId = (typeof tabIds)[number];

// Keys of the settings table that the front end owns.
export const settingKeys = {
  language: "language", theme: "theme", assistant: "ai_enabled", categoryColors: "category_colors",
} as const;

export const session = $state({
  phase: "loading" as Phase,
  failure: "",
  recoveryKey: "",
  recoveryTitle: "",
  tab: "dashboard" as TabId,
  accountFilter: 0,
  // Bumped when accounts change, so that the sidebar's filter reloads them.
  accountsVersion: 0,
  // The profile whose database is open; the program starts with the first one.
  activeProfile: 1,
});

export async function refreshStatus(): Promise<void> {
  try {
    const status = await api().call("db_status");
    session.phase = status;
    if (status === "unlocked") await afterUnlock();
  } catch (error) {
    session.failure = describe(error, "db_status");
    session.phase = "failed";
  }
}

// Shows a newly issued recovery key once; the user moves on to the open application.
export function showRecoveryKey(key: string, title = ""): void {
  session.recoveryKey = key;
  session.recoveryTitle = title;
  session.phase = "showKey";
}

export function recoveryKeyKept(): void {
  session.recoveryKey = "";
  session.recoveryTitle = "";
  session.phase = "unlocked";
}

// After unlocking: the language and theme stored with the profile win over the webview's copy,
// and a key that the unlock issued (an upgraded recovery file) is shown.
export async function afterUnlock(): Promise<void> {
  const client = api();
  const [language, theme, pending] = await Promise.all([
    client.call("get_setting", { key: settingKeys.language }).catch(() => null),
    client.call("get_setting", { key: settingKeys.theme }).catch(() => null),
    client.call("recovery_take_pending").catch(() => null),
  ]);
  if (isLang(language)) setLang(language);
  if (isThemeName(theme)) applyTheme(theme);
  session.accountsVersion++;
  if (pending) showRecoveryKey(pending);
  else session.phase = "unlocked";
}

export async function lockNow(): Promise<void> {
  await api().call("db_lock");
  clearNotices();
  session.phase = "locked";
  session.accountFilter = 0;
}
