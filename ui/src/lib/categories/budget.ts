// Category budgets against spending: the front end compares; the native side only stores.
import type { Tx } from "../api/records";
import type { Lang } from "../i18n/messages";
import { sumMoney } from "../money";
import { parseAmount } from "../tx/amount";

export function monthOf(date: string): string {
  return date.slice(0, 7);
}

// Expenses per category in one month ("YYYY-MM"), each the sum of its bookings as shown.
export function spendingByCategory(txs: readonly Tx[], month: string): Map<string, number> {
  const amounts = new Map<string, number[]>();
  for (const tx of txs) {
    if (tx.type !== "out" || monthOf(tx.date) !== month) continue;
    const list = amounts.get(tx.category) ?? [];
    list.push(tx.amount);
    amounts.set(tx.category, list);
  }
  return new Map([...amounts].map(([name, list]) => [name, sumMoney(list)]));
}

export function totalSpending(txs: readonly Tx[], month: string): number {
  return sumMoney(txs.filter((tx) => tx.type === "out" && monthOf(tx.date) === month).map((tx) => tx.amount));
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
