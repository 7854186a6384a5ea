// A recurring payment by the name the user knows from the bank: the description of its latest
// booking whose description reduces to the payment's pattern, as detection reduces it (the first
// two words of three bytes or more, lower-cased, letters only); the pattern itself otherwise.
import type { Recurring, Tx } from "../api/records";

// Detection turns every character that is neither a letter nor white space into a space and
// splits at white space: its words are the runs of letters.
const letterRuns = /\p{Alphabetic}+/gu;

function utf8Length(word: string): number {
  let bytes = 0;
  for (let i = 0; i < word.length; i++) {
    const unit = word.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit < 0xdc00) {
      bytes += 4;
      i++;
    } else bytes += 3;
  }
  return bytes;
}

export function descPattern(desc: string): string {
  const kept: string[] = [];
  for (const word of desc.toLowerCase().match(letterRuns) ?? []) {
    if (utf8Length(word) >= 3 && kept.push(word) === 2) break;
  }
  return kept.join(" ");
}

const key = (pattern: string, type: string) => `${type}\u0000${pattern}`;

// The latest booking of each pattern and direction; made once per list of bookings, so that the
// names are looked up as often as the payments change.
export function latestByPattern(txs: readonly Tx[]): Map<string, Tx> {
  const latest = new Map<string, Tx>();
  for (const tx of txs) {
    const k = key(descPattern(tx.desc), tx.type);
    const seen = latest.get(k);
    if (!seen || tx.date > seen.date || (tx.date === seen.date && tx.id > seen.id)) latest.set(k, tx);
  }
  return latest;
}

export function readableName(r: Recurring, latest: ReadonlyMap<string, Tx>): string {
  return latest.get(key(descPattern(r.desc_pattern), r.type))?.desc ?? r.desc_pattern;
}
