// Category budgets against spending: the front end compares; the native side only stores.
import type { Tx } from "../api/records";
import type { Lang } from "../i18n/messages";
import { parseAmount } from "../tx/amount";

export function monthOf(date: string): string {
  return date.slice(0, 7);
}

// Expenses per category in one month ("YYYY-MM").
export function spendingByCategory(txs: readonly Tx[], month: string): Map<string, number> {
  const spent = new Map<string, number>();
  for (const tx of txs) {
    if (tx.type !== "out" || monthOf(tx.date) !== month) continue;
    spent.set(tx.category, (spent.get(tx.category) ?? 0) + tx.amount);
  }
  return spent;
}

export function totalSpending(txs: readonly Tx[], month: string): number {
  let total = 0;
  for (const tx of txs) if (tx.type === "out" && monthOf(tx.date) === month) total += tx.amount;
  return total;
}

// A budget field as typed: empty means no budget; otherwise a number of 0 or more.
export function parseBudget(text: string, lang: Lang): { ok: true; value: number | null } | { ok: false } {
  if (!text.trim()) return { ok: true, value: null };
  const value = parseAmount(text, lang);
  return value === null ? { ok: false } : { ok: true, value };
}

// Share of a budget that is used, 0 to 1 and beyond; none without a positive budget.
export function budgetShare(spent: number, budget: number | null | undefined): number | null {
  if (budget === null || budget === undefined || budget <= 0) return null;
  return spent / budget;
}
