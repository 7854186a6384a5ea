// Every command of the native side: its argument keys (camelCase, as the dispatcher reads them)
// and its reply. `commandNames` is the same set at run time; the type below keeps the two equal.
import type {
  Account,
  AiStatus,
  BackupEntry,
  CategoryStat,
  ChatEntry,
  DbStatus,
  Goal,
  ImportRule,
  LayoutPage,
  MonthlyBudget,
  Note,
  PdfParseResult,
  ProfileMeta,
  Recurring,
  Scenario,
  Snapshot,
  Tx,
  UpdateCheckReply,
} from "./records";

type NoArgs = Record<string, never>;
type Cmd<A, R> = { args: A; reply: R };
type Opt<T> = T | null | undefined;

export interface CommandMap {
  // Transactions and goals
  add_tx: Cmd<{ tx: Tx }, Tx>;
  update_tx: Cmd<{ tx: Tx }, Tx>;
  delete_tx: Cmd<{ id: number }, null>;
  get_all_tx: Cmd<NoArgs, Tx[]>;
  bulk_insert_tx: Cmd<{ list: Tx[] }, Tx[]>;
  check_duplicates: Cmd<{ items: unknown[]; accountId?: Opt<number> }, boolean[]>;
  tx_set_goal: Cmd<{ txId: number; goalId: number }, null>;
  add_goal: Cmd<{ goal: Goal }, Goal>;
  update_goal: Cmd<{ goal: Goal }, Goal>;
  delete_goal: Cmd<{ id: number }, null>;
  get_all_goals: Cmd<NoArgs, Goal[]>;
  // Snapshots and scenarios
  create_snapshot: Cmd<{ label?: Opt<string> }, Snapshot>;
  get_all_snapshots: Cmd<NoArgs, Snapshot[]>;
  restore_snapshot: Cmd<{ id: number }, null>;
  scenarios_list: Cmd<NoArgs, Scenario[]>;
  scenarios_save: Cmd<{ name: string; config: string }, Scenario>;
  scenarios_update: Cmd<{ id: number; name: string; config: string }, null>;
  scenarios_delete: Cmd<{ id: number }, null>;
  // Recurring payments
  recurrings_get_all: Cmd<NoArgs, Recurring[]>;
  recurrings_add: Cmd<{ recurring: Recurring }, Recurring>;
  recurrings_update: Cmd<{ id: number; recurring: Recurring }, null>;
  recurrings_delete: Cmd<{ id: number }, null>;
  recurrings_detect: Cmd<NoArgs, Recurring[]>;
  recurrings_save: Cmd<{ list: Recurring[] }, Recurring[]>;
  recurrings_toggle: Cmd<{ id: number; active: boolean }, null>;
  // Accounts
  accounts_list: Cmd<NoArgs, Account[]>;
  accounts_add: Cmd<{ account: Account }, Account>;
  accounts_update: Cmd<{ account: Account }, Account>;
  accounts_delete: Cmd<{ id: number; moveToId: number }, null>;
  // Categories and budgets
  categories_list: Cmd<NoArgs, CategoryStat[]>;
  categories_add: Cmd<{ name: string }, null>;
  categories_rename: Cmd<{ oldName: string; newName: string }, number>;
  categories_merge: Cmd<{ source: string; target: string }, number>;
  categories_delete: Cmd<{ name: string; fallback: string }, number>;
  categories_set_color: Cmd<{ name: string; color: string }, null>;
  categories_set_budget: Cmd<{ name: string; budget?: Opt<number> }, null>;
  categories_get_budgets: Cmd<NoArgs, [string, number][]>;
  monthly_budget_get: Cmd<{ month: string }, MonthlyBudget | null>;
  monthly_budget_set: Cmd<{ month: string; limitAmount: number; notes?: Opt<string> }, null>;
  monthly_budget_delete: Cmd<{ month: string }, null>;
  monthly_budget_list: Cmd<NoArgs, MonthlyBudget[]>;
  // Import rules and the statement import
  import_rules_get: Cmd<NoArgs, ImportRule[]>;
  import_rules_upsert: Cmd<
    { matchType: string; matchValue: string; category?: Opt<string>; descOverride?: Opt<string> },
    true
  >;
  import_rules_delete: Cmd<{ id: number }, true>;
  pdf_parse: Cmd<{ path: string }, PdfParseResult>;
  pdf_parse_layout: Cmd<{ pages: LayoutPage[] }, PdfParseResult>;
  pdf_parse_text: Cmd<{ text: string }, PdfParseResult>;
  pdf_parse_llm: Cmd<{ text: string }, PdfParseResult>;
  // Notes
  notes_list: Cmd<{ kind?: Opt<string> }, Note[]>;
  notes_add: Cmd<{ note: Note }, Note>;
  notes_update: Cmd<{ note: Note }, Note>;
  notes_delete: Cmd<{ id: number }, null>;
  notes_toggle_done: Cmd<{ id: number; done: boolean }, null>;
  notes_dismiss_reminder: Cmd<{ id: number }, null>;
  // Exports
  export_csv: Cmd<{ path: string }, number>;
  export_json: Cmd<{ path: string }, string>;
  export_xlsx: Cmd<
    { path: string; sheet: string; headers: string[]; rows: unknown[][]; widths: number[] },
    number
  >;
  // Database lifecycle, security and recovery
  db_status: Cmd<NoArgs, DbStatus>;
  db_setup: Cmd<{ password: string }, string>;
  db_migrate: Cmd<{ password: string }, string>;
  db_unlock: Cmd<{ password: string }, true>;
  db_lock: Cmd<NoArgs, true>;
  db_reset: Cmd<NoArgs, true>;
  db_change_password: Cmd<{ oldPassword: string; newPassword: string }, string>;
  db_recover: Cmd<{ recoveryKey: string; newPassword: string }, string>;
  db_regenerate_recovery: Cmd<{ password: string }, string>;
  recovery_take_pending: Cmd<NoArgs, string | null>;
  // Settings and the log
  get_setting: Cmd<{ key: string }, string | null>;
  set_setting: Cmd<{ key: string; value: string }, null>;
  log_get: Cmd<{ lines?: Opt<number> }, string>;
  log_clear: Cmd<NoArgs, null>;
  log_frontend: Cmd<{ level: string; source: string; message: string }, null>;
  // Backups
  backup_list: Cmd<NoArgs, BackupEntry[]>;
  backup_create: Cmd<{ label?: Opt<string> }, string>;
  backup_delete: Cmd<{ filename: string }, null>;
  backup_cleanup: Cmd<{ keep: number }, number>;
  backup_restore: Cmd<{ filename: string; password: string }, string>;
  backup_dir_path: Cmd<NoArgs, string>;
  backup_open_folder: Cmd<NoArgs, null>;
  // Profiles
  profiles_list: Cmd<NoArgs, ProfileMeta[]>;
  profiles_create: Cmd<{ name: string; password: string; color: string }, string>;
  profiles_update: Cmd<
    { profileId: number; name?: Opt<string>; color?: Opt<string>; image?: Opt<string> },
    ProfileMeta
  >;
  profiles_delete: Cmd<{ profileId: number; password: string }, true>;
  profile_switch: Cmd<{ profileId: number }, "locked" | "needs_setup">;
  // Assistant and chat
  ai_status: Cmd<NoArgs, AiStatus>;
  ai_analyze: Cmd<{ question: string; context: string; lang?: Opt<string> }, string>;
  ollama_start: Cmd<NoArgs, "ok">;
  ollama_pull_model: Cmd<NoArgs, "ok">;
  chat_get_all: Cmd<NoArgs, ChatEntry[]>;
  chat_save: Cmd<{ question: string; answer: string }, ChatEntry>;
  chat_clear: Cmd<NoArgs, null>;
  // Maker service and updates
  api_send_feedback: Cmd<
    { email: string; subject: string; message: string; category?: Opt<string>; screenshot?: Opt<string> },
    true
  >;
  api_check_update: Cmd<NoArgs, unknown>;
  api_device_id: Cmd<NoArgs, string>;
  update_check: Cmd<{ lang?: Opt<string> }, UpdateCheckReply>;
  update_download: Cmd<NoArgs, null>;
  update_install: Cmd<NoArgs, null>;
  // System utilities
  app_platform: Cmd<NoArgs, string>;
  app_quit: Cmd<NoArgs, null>;
  open_external_url: Cmd<{ url: string }, null>;
  read_binary_file: Cmd<{ path: string }, number[]>;
  write_binary_file: Cmd<{ path: string; data: number[] }, null>;
  write_base64_file: Cmd<{ path: string; base64Data: string }, null>;
}

export type CommandName = keyof CommandMap;
export type ArgsOf<K extends CommandName> = CommandMap[K]["args"];
export type ReplyOf<K extends CommandName> = CommandMap[K]["reply"];

// A record whose keys must be exactly the command names: a name missing here or unknown to the
// map above fails the type check.
const names: { [K in CommandName]: true } = {
  add_tx: true, update_tx: true, delete_tx: true, get_all_tx: true, bulk_insert_tx: true,
  check_duplicates: true, tx_set_goal: true, add_goal: true, update_goal: true, delete_goal: true,
  get_all_goals: true, create_snapshot: true, get_all_snapshots: true, restore_snapshot: true,
  scenarios_list: true, scenarios_save: true, scenarios_update: true, scenarios_delete: true,
  recurrings_get_all: true, recurrings_add: true, recurrings_update: true, recurrings_delete: true,
  recurrings_detect: true, recurrings_save: true, recurrings_toggle: true, accounts_list: true,
  accounts_add: true, accounts_update: true, accounts_delete: true, categories_list: true,
  categories_add: true, categories_rename: true, categories_merge: true, categories_delete: true,
  categories_set_color: true, categories_set_budget: true, categories_get_budgets: true,
  monthly_budget_get: true, monthly_budget_set: true, monthly_budget_delete: true,
  monthly_budget_list: true, import_rules_get: true, import_rules_upsert: true,
  import_rules_delete: true, pdf_parse: true, pdf_parse_layout: true, pdf_parse_text: true,
  pdf_parse_llm: true, notes_list: true, notes_add: true, notes_update: true, notes_delete: true,
  notes_toggle_done: true, notes_dismiss_reminder: true, export_csv: true, export_json: true,
  export_xlsx: true, db_status: true, db_setup: true, db_migrate: true, db_unlock: true,
  db_lock: true, db_reset: true, db_change_password: true, db_recover: true,
  db_regenerate_recovery: true, recovery_take_pending: true, get_setting: true, set_setting: true,
  log_get: true, log_clear: true, log_frontend: true, backup_list: true, backup_create: true,
  backup_delete: true, backup_cleanup: true, backup_restore: true, backup_dir_path: true,
  backup_open_folder: true, profiles_list: true, profiles_create: true, profiles_update: true,
  profiles_delete: true, profile_switch: true, ai_status: true, ai_analyze: true,
  ollama_start: true, ollama_pull_model: true, chat_get_all: true, chat_save: true,
  chat_clear: true, api_send_feedback: true, api_check_update: true, api_device_id: true,
  update_check: true, update_download: true, update_install: true, app_platform: true,
  app_quit: true, open_external_url: true, read_binary_file: true, write_binary_file: true,
  write_base64_file: true,
};

export const commandNames = Object.freeze(Object.keys(names) as CommandName[]);

// Events the native side sends, with their payloads.
export interface EventMap {
  "tray-minimized": null;
  "update-progress": { downloaded: number; total: number | null };
  "ollama-pull-progress": { completed: number; status: string; total: number };
}
export type EventName = keyof EventMap;
