// A recurring payment by the name the user knows from the bank: the description of its latest
// booking whose description reduces to the payment's pattern, as detection reduces it (the first
// two words of three bytes or more, lower-cased, letters only); the pattern itself otherwise.
import type { Recurring, Tx } from "../api/records";

const notLetterOrSpace = /[^\p{Alphabetic}\p{White_Space}]/gu;
const spaces = /\p{White_Space}+/u;
const encoder = new TextEncoder();

export function descPattern(desc: string): string {
  return desc
    .toLowerCase()
    .replace(notLetterOrSpace, " ")
    .split(spaces)
    .filter((word) => encoder.encode(word).length >= 3)
    .slice(0, 2)
    .join(" ");
}

const key = (pattern: string, type: string) => `${type}\u0000${pattern}`;

// The name of each payment, by its id.
export function readableNames(recurrings: readonly Recurring[], txs: readonly Tx[]): Map<number, string> {
  const wanted = new Set(recurrings.map((r) => key(descPattern(r.desc_pattern), r.type)));
  const latest = new Map<string, Tx>();
  for (const tx of txs) {
    const k = key(descPattern(tx.desc), tx.type);
    if (!wanted.has(k)) continue;
    const seen = latest.get(k);
    if (!seen || tx.date > seen.date || (tx.date === seen.date && tx.id > seen.id)) latest.set(k, tx);
  }
  return new Map(recurrings.map((r) => [r.id, latest.get(key(descPattern(r.desc_pattern), r.type))?.desc ?? r.desc_pattern]));
}
