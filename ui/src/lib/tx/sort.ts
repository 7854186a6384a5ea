// Table order: one column and a direction; ties fall back to the newest date, then the id.
import type { Tx } from "../api/records";

export type SortKey = "date" | "desc" | "category" | "amount" | "type" | "account";
export type SortDir = "asc" | "desc";
export interface SortState {
  key: SortKey;
  dir: SortDir;
}

export const defaultSort: SortState = { key: "date", dir: "desc" };

// A click on the sorted column turns the direction; another column starts in its natural one.
export function toggleSort(state: SortState, key: SortKey): SortState {
  if (state.key === key) return { key, dir: state.dir === "asc" ? "desc" : "asc" };
  return { key, dir: key === "date" || key === "amount" ? "desc" : "asc" };
}

const signed = (tx: Tx) => (tx.type === "in" ? tx.amount : -tx.amount);

export function sortTx(
  list: readonly Tx[],
  state: SortState,
  accountName: (id: number) => string,
  collator: Intl.Collator,
): Tx[] {
  const compare: (a: Tx, b: Tx) => number = {
    date: (a: Tx, b: Tx) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0),
    desc: (a: Tx, b: Tx) => collator.compare(a.desc, b.desc),
    category: (a: Tx, b: Tx) => collator.compare(a.category, b.category),
    amount: (a: Tx, b: Tx) => signed(a) - signed(b),
    type: (a: Tx, b: Tx) => collator.compare(a.type, b.type),
    account: (a: Tx, b: Tx) => collator.compare(accountName(a.account_id), accountName(b.account_id)),
  }[state.key];
  const sign = state.dir === "asc" ? 1 : -1;
  return [...list].sort((a, b) => {
    const c = compare(a, b) * sign;
    if (c !== 0) return c;
    if (a.date !== b.date) return a.date < b.date ? 1 : -1;
    // Within a day, the order of entry follows the date's direction when sorting by date.
    return state.key === "date" ? (a.id - b.id) * sign : b.id - a.id;
  });
}
