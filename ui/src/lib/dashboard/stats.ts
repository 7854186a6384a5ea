// The figures of the dashboard, computed from the transactions once indexed by month, so that
// moving to another month touches only that month's bookings (and a few months around it).
// Every figure is a sum of the bookings as they are shown, to the cent (see money.ts).
import type { Tx } from "../api/records";
import { sumMoney, toCents } from "../money";

export const monthOf = (date: string) => date.slice(0, 7);

export interface MonthIndex {
  months: string[]; // every month with bookings, newest first
  byMonth: Map<string, Tx[]>;
  // The balance at the end of each month: all income minus all expenses up to it.
  closing: Map<string, number>;
}

export function indexByMonth(txs: readonly Tx[]): MonthIndex {
  const byMonth = new Map<string, Tx[]>();
  for (const tx of txs) {
    const m = monthOf(tx.date);
    if (!/^\d{4}-\d{2}$/.test(m)) continue;
    let list = byMonth.get(m);
    if (!list) byMonth.set(m, (list = []));
    list.push(tx);
  }
  const ascending = [...byMonth.keys()].sort();
  const closing = new Map<string, number>();
  let cents = 0;
  for (const m of ascending) {
    for (const tx of byMonth.get(m) ?? []) cents += toCents(tx.type === "in" ? tx.amount : -tx.amount);
    closing.set(m, cents / 100);
  }
  return { months: ascending.reverse(), byMonth, closing };
}

export function shiftMonth(month: string, delta: number): string {
  const [y, m] = month.split("-").map(Number);
  const total = y * 12 + (m - 1) + delta;
  return `${Math.floor(total / 12)}-${String((total % 12) + 1).padStart(2, "0")}`;
}

// The balance at the end of `month`: the closing balance of the latest month with bookings up to it.
export function balanceAt(index: MonthIndex, month: string): number {
  for (const m of index.months) if (m <= month) return index.closing.get(m) ?? 0;
  return 0;
}

export interface CategoryAmount {
  name: string;
  amount: number;
  count: number;
}

export interface MonthSummary {
  month: string;
  income: number;
  expenses: number;
  net: number;
  balance: number;
  savingsRate: number | null; // share of income kept, null without income
  expensesByCategory: CategoryAmount[]; // largest first
  count: number;
}

function byCategory(txs: readonly Tx[], type: "in" | "out"): CategoryAmount[] {
  const sums = new Map<string, CategoryAmount>();
  for (const tx of txs) {
    if (tx.type !== type) continue;
    const e = sums.get(tx.category) ?? { name: tx.category, amount: 0, count: 0 };
    e.amount += toCents(tx.amount); // in cents until the end
    e.count++;
    sums.set(tx.category, e);
  }
  return [...sums.values()]
    .map((e) => ({ ...e, amount: e.amount / 100 }))
    .sort((a, b) => b.amount - a.amount || a.name.localeCompare(b.name));
}

export function monthSummary(index: MonthIndex, month: string): MonthSummary {
  const txs = index.byMonth.get(month) ?? [];
  const income = sumMoney(txs.filter((tx) => tx.type === "in").map((tx) => tx.amount));
  const expenses = sumMoney(txs.filter((tx) => tx.type !== "in").map((tx) => tx.amount));
  return {
    month,
    income,
    expenses,
    net: sumMoney([income, -expenses]),
    balance: balanceAt(index, month),
    savingsRate: income > 0 ? (income - expenses) / income : null,
    expensesByCategory: byCategory(txs, "out"),
    count: txs.length,
  };
}

export interface CategoryChange {
  name: string;
  current: number;
  previous: number;
  change: number; // current minus previous
}

// Spending per category against the month before, the largest changes first.
export function compareMonths(current: MonthSummary, previous: MonthSummary): CategoryChange[] {
  const names = new Set([...current.expensesByCategory, ...previous.expensesByCategory].map((c) => c.name));
  const amount = (s: MonthSummary, n: string) => s.expensesByCategory.find((c) => c.name === n)?.amount ?? 0;
  return [...names]
    .map((name) => {
      const c = amount(current, name);
      const p = amount(previous, name);
      return { name, current: c, previous: p, change: sumMoney([c, -p]) };
    })
    .sort((a, b) => Math.abs(b.change) - Math.abs(a.change) || a.name.localeCompare(b.name));
}

export interface YearMonth {
  month: string;
  income: number;
  expenses: number;
  balance: number;
}

export function yearOverview(index: MonthIndex, year: number): YearMonth[] {
  const out: YearMonth[] = [];
  for (let m = 1; m <= 12; m++) {
    const key = `${year}-${String(m).padStart(2, "0")}`;
    const s = monthSummary(index, key);
    out.push({ month: key, income: s.income, expenses: s.expenses, balance: s.balance });
  }
  return out;
}

// The year's sums: of the months as listed.
export function yearTotals(months: readonly YearMonth[]): { income: number; expenses: number } {
  return { income: sumMoney(months.map((m) => m.income)), expenses: sumMoney(months.map((m) => m.expenses)) };
}

export type BudgetState = "ok" | "near" | "over";

export interface BudgetLine {
  name: string; // a category, or "" for the month's overall budget
  limit: number;
  spent: number;
  share: number; // spent / limit
  state: BudgetState;
}

const kNearShare = 0.8;

function line(name: string, limit: number, spent: number): BudgetLine {
  const share = limit > 0 ? spent / limit : spent > 0 ? Infinity : 0;
  return { name, limit, spent, share, state: share > 1 ? "over" : share >= kNearShare ? "near" : "ok" };
}

// Category budgets against the month's spending, fullest first; the month's own limit first of all.
export function budgetStatus(
  summary: MonthSummary,
  budgets: readonly [string, number][],
  monthLimit: number | null,
): BudgetLine[] {
  const spent = (name: string) => summary.expensesByCategory.find((c) => c.name === name)?.amount ?? 0;
  const lines = budgets.map(([name, limit]) => line(name, limit, spent(name))).sort((a, b) => b.share - a.share);
  return monthLimit === null ? lines : [line("", monthLimit, summary.expenses), ...lines];
}

export interface Highlights {
  largestExpense: Tx | null;
  largestIncome: Tx | null;
  expenseChange: number | null; // against the month before, as a share; null without expenses then
  bookings: number;
}

export function highlights(index: MonthIndex, month: string): Highlights {
  const txs = index.byMonth.get(month) ?? [];
  let largestExpense: Tx | null = null;
  let largestIncome: Tx | null = null;
  for (const tx of txs) {
    if (tx.type === "out" && (!largestExpense || tx.amount > largestExpense.amount)) largestExpense = tx;
    if (tx.type === "in" && (!largestIncome || tx.amount > largestIncome.amount)) largestIncome = tx;
  }
  const now = monthSummary(index, month).expenses;
  const before = monthSummary(index, shiftMonth(month, -1)).expenses;
  return {
    largestExpense,
    largestIncome,
    expenseChange: before > 0 ? (now - before) / before : null,
    bookings: txs.length,
  };
}

export interface UnusualBooking {
  tx: Tx;
  typical: number; // the category's usual amount
  ratio: number;
}

// Expenses of the month well above what their category usually costs: more than twice the
// median of the six months before and above mean plus two standard deviations. A category
// needs three earlier bookings before anything in it counts as unusual.
export function unusualBookings(index: MonthIndex, month: string, lookbackMonths = 6): UnusualBooking[] {
  const history = new Map<string, number[]>();
  for (let i = 1; i <= lookbackMonths; i++) {
    for (const tx of index.byMonth.get(shiftMonth(month, -i)) ?? []) {
      if (tx.type !== "out") continue;
      const list = history.get(tx.category) ?? [];
      list.push(tx.amount);
      history.set(tx.category, list);
    }
  }
  const typical = new Map<string, { median: number; limit: number }>();
  for (const [name, amounts] of history) {
    if (amounts.length < 3) continue;
    const sorted = [...amounts].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    const mean = amounts.reduce((s, a) => s + a, 0) / amounts.length;
    const sd = Math.sqrt(amounts.reduce((s, a) => s + (a - mean) ** 2, 0) / amounts.length);
    typical.set(name, { median, limit: Math.max(2 * median, mean + 2 * sd) });
  }
  const out: UnusualBooking[] = [];
  for (const tx of index.byMonth.get(month) ?? []) {
    const t = tx.type === "out" ? typical.get(tx.category) : undefined;
    if (t && t.median > 0 && tx.amount > t.limit) out.push({ tx, typical: t.median, ratio: tx.amount / t.median });
  }
  return out.sort((a, b) => b.ratio - a.ratio);
}

// The transactions of one account only, or all of them for account 0.
export function forAccount(txs: readonly Tx[], accountId: number): readonly Tx[] {
  return accountId ? txs.filter((tx) => tx.account_id === accountId) : txs;
}
