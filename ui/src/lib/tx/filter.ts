// Which transactions the table shows: text, category, account, type and period.
import type { Tx, TxType } from "../api/records";
import { sumMoney } from "../money";

export type Period = "all" | "thisMonth" | "lastMonth" | "thisYear" | "custom";
export const periods: readonly Period[] = ["all", "thisMonth", "lastMonth", "thisYear", "custom"];

export interface TxFilter {
  text: string;
  category: string; // "" for every category
  accountId: number; // 0 for every account
  type: "" | TxType;
  period: Period;
  from: string; // "YYYY-MM-DD" or "" (custom period only)
  to: string;
}

export const emptyFilter: TxFilter = { text: "", category: "", accountId: 0, type: "", period: "all", from: "", to: "" };

function monthStart(year: number, month: number): string {
  return `${year}-${String(month).padStart(2, "0")}-01`;
}

function monthEnd(year: number, month: number): string {
  const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return `${year}-${String(month).padStart(2, "0")}-${String(days).padStart(2, "0")}`;
}

// The first and last day of a period, both inclusive; an open end is "".
export function periodRange(filter: TxFilter, today: string): { from: string; to: string } {
  const year = Number(today.slice(0, 4));
  const month = Number(today.slice(5, 7));
  switch (filter.period) {
    case "all":
      return { from: "", to: "" };
    case "thisMonth":
      return { from: monthStart(year, month), to: monthEnd(year, month) };
    case "lastMonth": {
      const y = month === 1 ? year - 1 : year;
      const m = month === 1 ? 12 : month - 1;
      return { from: monthStart(y, m), to: monthEnd(y, m) };
    }
    case "thisYear":
      return { from: `${year}-01-01`, to: `${year}-12-31` };
    case "custom":
      return { from: filter.from, to: filter.to };
  }
}

export function filterTx(list: readonly Tx[], filter: TxFilter, today: string): Tx[] {
  const needle = filter.text.trim().toLocaleLowerCase();
  const { from, to } = periodRange(filter, today);
  return list.filter(
    (tx) =>
      (!filter.category || tx.category === filter.category) &&
      (!filter.accountId || tx.account_id === filter.accountId) &&
      (!filter.type || tx.type === filter.type) &&
      (!from || tx.date >= from) &&
      (!to || tx.date <= to) &&
      (!needle || tx.desc.toLocaleLowerCase().includes(needle) || tx.category.toLocaleLowerCase().includes(needle)),
  );
}

// The income and expenses of the listed transactions, each the sum of the amounts as shown.
export function sums(list: readonly Tx[]): { income: number; expenses: number } {
  return {
    income: sumMoney(list.filter((tx) => tx.type === "in").map((tx) => tx.amount)),
    expenses: sumMoney(list.filter((tx) => tx.type !== "in").map((tx) => tx.amount)),
  };
}
