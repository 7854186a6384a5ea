// Quick entry: one line, the amount first and then the description; a leading "+" books income.
// The category comes from the import rules, then from earlier bookings with that description.
import type { ImportRule, Tx, TxType } from "../api/records";
import type { Lang } from "../i18n/messages";
import { matchingRule, normalizeDesc } from "../import_rules";
import { parseAmount } from "./amount";

export const kFallbackCategory = "Sonstiges";

export type QuickEntry =
  | { ok: true; amount: number; type: TxType; desc: string }
  | { ok: false; error: "amount" | "desc" };

export function parseQuickEntry(line: string, lang: Lang): QuickEntry {
  const m = /^\s*([+-]?)\s*((?:€\s*)?\d[\d.,]*(?:\s*(?:€|EUR))?)(?:\s+(.*))?$/i.exec(line);
  if (!m) return { ok: false, error: "amount" };
  const amount = parseAmount(m[2], lang);
  if (amount === null || amount <= 0) return { ok: false, error: "amount" };
  const desc = (m[3] ?? "").trim();
  if (!desc) return { ok: false, error: "desc" };
  return { ok: true, amount, type: m[1] === "+" ? "in" : "out", desc };
}

// The category most often booked for `desc` in the same direction; among equally frequent ones
// the most recent. Same description first, then the same first word.
function fromHistory(desc: string, type: TxType, history: readonly Tx[]): string | null {
  const wanted = normalizeDesc(desc);
  const firstWord = wanted.split(" ")[0];
  const tally = (match: (d: string) => boolean): string | null => {
    const counts = new Map<string, { n: number; last: string }>();
    for (const tx of history) {
      if (tx.type !== type || !match(normalizeDesc(tx.desc))) continue;
      const c = counts.get(tx.category) ?? { n: 0, last: "" };
      c.n++;
      if (tx.date > c.last) c.last = tx.date;
      counts.set(tx.category, c);
    }
    let best: [string, { n: number; last: string }] | null = null;
    for (const entry of counts) {
      if (!best || entry[1].n > best[1].n || (entry[1].n === best[1].n && entry[1].last > best[1].last)) best = entry;
    }
    return best ? best[0] : null;
  };
  return (
    tally((d) => d === wanted) ??
    (firstWord.length >= 3 ? tally((d) => d === firstWord || d.startsWith(firstWord + " ")) : null)
  );
}

export function guessCategory(
  desc: string,
  type: TxType,
  history: readonly Tx[],
  rules: readonly ImportRule[],
): string {
  return matchingRule(rules, desc)?.category ?? fromHistory(desc, type, history) ?? kFallbackCategory;
}
