// The records and reply objects the native side sends and takes, keyed exactly as it writes them.

export type TxType = "in" | "out";

export interface Tx {
  id: number;
  date: string; // YYYY-MM-DD
  desc: string;
  category: string;
  amount: number; // positive; `type` gives the direction
  type: TxType;
  account_id: number;
  goal_id: number;
}

export interface Goal {
  id: number;
  name: string;
  target: number;
  current: number;
  deadline: string;
  category: string | null;
  skip_months: string | null;
  goal_type: string;
  milestones: string | null;
}

export interface Account {
  id: number;
  name: string;
  bank: string;
  account_type: string;
  iban: string;
  color: string;
  is_default: boolean;
  created_at: string;
}

export interface Recurring {
  id: number;
  desc_pattern: string;
  category: string;
  avg_amount: number;
  type: TxType;
  interval_days: number;
  last_seen: string;
  next_expected: string;
  confidence: number;
  active: boolean;
  account_id: number;
  paused_until: string | null;
}

export type NoteKind = "note" | "todo" | "reminder";

export interface Note {
  id: number;
  kind: NoteKind;
  title: string;
  body: string;
  done: boolean;
  due_date: string | null;
  due_time: string | null;
  link_tx_id: number | null;
  link_category: string | null;
  created_at: string;
  updated_at: string;
  remind_minutes: number;
  remind_dismissed: boolean;
}

export interface Snapshot {
  id: number;
  timestamp: string;
  label: string;
  tx: Tx[];
  goals: Goal[];
}

export interface ChatEntry {
  id: number;
  timestamp: string;
  question: string;
  answer: string;
}

export interface Scenario {
  id: number;
  name: string;
  config: string; // JSON text of the front end's own making
  created_at: string;
}

export interface CategoryStat {
  name: string;
  count: number;
  total_in: number;
  total_out: number;
  color: string; // "" when none is set
}

export interface MonthlyBudget {
  limit: number;
  month: string;
  notes: string;
}

export interface ImportRule {
  category: string | null;
  descOverride: string | null;
  id: number;
  matchType: string;
  matchValue: string;
  usedCount: number;
}

export interface ProfileMeta {
  id: number;
  name: string;
  color: string;
  image: string | null;
  is_owner: boolean;
  created_at: string;
}

export interface BackupEntry {
  filename: string;
  modified: number; // seconds since 1970
  size: number;
}

export interface ParsedRow {
  date: string;
  desc: string;
  amount: number;
  type: TxType;
  raw: string;
}

export interface SkipCounts {
  pending: number;
  zero: number;
}

export type Saldo = "ok" | "mismatch" | "unknown";

export interface AccountSection {
  label: string;
  key: string;
  items: ParsedRow[];
  saldo: Saldo;
  skipped: SkipCounts;
}

export interface PdfParseResult {
  items: ParsedRow[];
  saldo: Saldo;
  skipped: SkipCounts;
  accounts: AccountSection[];
  account_key: string;
}

export interface LayoutCell {
  t: string;
  x0: number;
  x1: number;
}

export interface LayoutRow {
  y: number;
  h: number;
  gap: boolean; // a vertical gap to the row above
  cells: LayoutCell[];
}

export interface LayoutPage {
  rows: LayoutRow[];
}

export interface AiStatus {
  online: boolean;
  modelReady: boolean;
}

export type UpdateCheckReply =
  | { available: true; download_url: null; latest_version: string; mode: "install"; release_notes: string | null }
  | { available: false; mode: "install" }
  | ({ mode: "download" } & Record<string, unknown>);

export type DbStatus = "needs_setup" | "needs_migration" | "locked" | "unlocked";
