// The rows of one statement import under review: what the parser found, with the import rules
// and earlier bookings applied, the account each row goes to, and whether it is a duplicate.
// The user edits, drops and re-assigns rows; booking takes the included ones.
import type { Account, ImportRule, ParsedRow, PdfParseResult, Saldo, Tx, TxType } from "../api/records";
import { applyImportRules, suggestedMatch, type MatchType } from "../import_rules";
import { sumMoney } from "../money";
import { guessCategory } from "../tx/quick_entry";

// A rule the user may make of a row: remembered rows become rules when the import is applied.
export interface RuleDraft {
  remember: boolean;
  matchType: MatchType;
  matchValue: string;
}

export interface ReviewRow {
  key: number;
  date: string;
  desc: string;
  category: string;
  amount: number;
  type: TxType;
  raw: string;
  accountId: number;
  section: number; // index into the result's account sections; -1 when there are none
  include: boolean;
  duplicate: boolean;
  printed: string; // the description as the statement printed it
  ruledBy: Pick<ImportRule, "matchType" | "matchValue">[]; // the rules that set its category or description
  initialDesc: string; // desc and category as the review began: what the user changed tells from them
  initialCategory: string;
  rule: RuleDraft;
}

export interface ReviewSection {
  label: string;
  key: string;
  saldo: Saldo;
  accountId: number;
  count: number;
}

const compactIban = (text: string) => text.replace(/\s+/g, "").toUpperCase();

// The account whose IBAN (or card or account number) the statement names; otherwise the fallback.
export function accountForKey(key: string, accounts: readonly Account[], fallback: number): number {
  const wanted = compactIban(key);
  if (!wanted) return fallback;
  const hit = accounts.find((a) => {
    const iban = compactIban(a.iban);
    if (!iban) return false;
    if (iban === wanted) return true;
    // "KARTE-1234" and plain account numbers name the end of the account's number.
    const digits = wanted.replace(/^KARTE-/, "");
    return /^\d{4,}$/.test(digits) && iban.endsWith(digits);
  });
  return hit?.id ?? fallback;
}

function reviewRow(
  row: ParsedRow,
  key: number,
  section: number,
  accountId: number,
  rules: readonly ImportRule[],
  history: readonly Tx[],
): ReviewRow {
  const type: TxType = row.type === "in" ? "in" : "out";
  const ruled = applyImportRules(rules, row.desc);
  const category = ruled.category ?? guessCategory(ruled.desc, type, history, []);
  const ruledBy = ruled.ruleIds.flatMap((id) => rules.filter((r) => r.id === id))
    .map(({ matchType, matchValue }) => ({ matchType, matchValue }));
  return {
    key,
    date: row.date,
    desc: ruled.desc,
    category,
    amount: Math.abs(row.amount),
    type,
    raw: row.raw,
    accountId,
    section,
    include: true,
    duplicate: false,
    printed: row.desc,
    ruledBy,
    initialDesc: ruled.desc,
    initialCategory: category,
    rule: { remember: false, ...suggestedMatch(row.desc) },
  };
}

export interface Review {
  rows: ReviewRow[];
  sections: ReviewSection[];
  saldo: Saldo;
  skipped: { pending: number; zero: number };
}

// The rows of a result: of every account section when the statement has several, else its items.
export function startReview(
  result: PdfParseResult,
  accounts: readonly Account[],
  defaultAccountId: number,
  rules: readonly ImportRule[],
  history: readonly Tx[],
): Review {
  let key = 0;
  if (result.accounts.length > 0) {
    const sections: ReviewSection[] = [];
    const rows: ReviewRow[] = [];
    result.accounts.forEach((s, index) => {
      const accountId = accountForKey(s.key, accounts, defaultAccountId);
      sections.push({ label: s.label, key: s.key, saldo: s.saldo, accountId, count: s.items.length });
      for (const item of s.items) rows.push(reviewRow(item, key++, index, accountId, rules, history));
    });
    const skipped = result.accounts.reduce(
      (sum, s) => ({ pending: sum.pending + s.skipped.pending, zero: sum.zero + s.skipped.zero }),
      { pending: 0, zero: 0 },
    );
    return { rows, sections, saldo: result.saldo, skipped };
  }
  const accountId = accountForKey(result.account_key, accounts, defaultAccountId);
  return {
    rows: result.items.map((item) => reviewRow(item, key++, -1, accountId, rules, history)),
    sections: [],
    saldo: result.saldo,
    skipped: { pending: result.skipped.pending, zero: result.skipped.zero },
  };
}

// The rows of one account in the order of the statement: check_duplicates takes one account at
// a time, so that a booking counts as known only in the account it goes to.
export function rowsByAccount(rows: readonly ReviewRow[]): Map<number, ReviewRow[]> {
  const groups = new Map<number, ReviewRow[]>();
  for (const row of rows) {
    const group = groups.get(row.accountId) ?? [];
    group.push(row);
    groups.set(row.accountId, group);
  }
  return groups;
}

export function duplicateQuery(rows: readonly ReviewRow[]) {
  return rows.map((r) => ({ date: r.date, desc: r.desc, amount: r.amount, type: r.type }));
}

// Marks the rows the native side reported as stored already; they are left out unless the user
// takes them back in.
export function markDuplicates(rows: ReviewRow[], flags: readonly boolean[]): void {
  rows.forEach((row, i) => {
    row.duplicate = flags[i] === true;
    if (row.duplicate) row.include = false;
  });
}

export type RowProblem = "date" | "desc" | "amount" | "category" | null;

// What bulk insertion would refuse, told before booking.
export function rowProblem(row: ReviewRow): RowProblem {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(row.date)) return "date";
  if (!row.desc.trim()) return "desc";
  if (!(row.amount > 0 && row.amount <= 10_000_000)) return "amount";
  if (!row.category.trim()) return "category";
  return null;
}

// The rows booking takes: included and without a problem.
export function bookedRows<Row extends ReviewRow>(rows: readonly Row[]): Row[] {
  return rows.filter((r) => r.include && rowProblem(r) === null);
}

export function bookingList(rows: readonly ReviewRow[]): Tx[] {
  return bookedRows(rows)
    .map((r) => ({
      id: 0,
      date: r.date,
      desc: r.desc.trim(),
      category: r.category.trim(),
      amount: r.amount,
      type: r.type,
      account_id: r.accountId,
      goal_id: 0,
    }));
}

// The sum of the bookings as listed, income up and expenses down, to the cent.
export function bookingTotal(list: readonly Pick<Tx, "amount" | "type">[]): number {
  return sumMoney(list.map((tx) => (tx.type === "in" ? tx.amount : -tx.amount)));
}
