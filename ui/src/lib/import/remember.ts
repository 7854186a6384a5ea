// What applying a reviewed import does to the import rules: each remembered row becomes a rule
// (one upsert per row, so a rule made again counts again), and each booked row that a rule set
// counts one more use of that rule.
import { bookedRows, type ReviewRow } from "./review";

export interface RuleUpsert {
  matchType: string;
  matchValue: string;
  category: string | null; // null keeps what a stored rule of the same match has
  descOverride: string | null;
}

// What a rule made of the row would set: the category and the description where the user changed
// them (and did not empty them), else null, so that a rule only for the description leaves the
// category to other rules and earlier bookings.
export function changedValues(row: ReviewRow): { category: string | null; descOverride: string | null } {
  const category = row.category.trim();
  const desc = row.desc.trim();
  return {
    category: category && category !== row.initialCategory.trim() ? category : null,
    descOverride: desc && desc !== row.initialDesc.trim() ? desc : null,
  };
}

export function canRemember(row: ReviewRow): boolean {
  const values = changedValues(row);
  return values.category !== null || values.descOverride !== null;
}

// The rule a remembered row makes.
export function ruleOf(row: ReviewRow): RuleUpsert | null {
  const value = row.rule.matchValue.trim();
  if (!row.rule.remember || !value || !canRemember(row)) return null;
  return { matchType: row.rule.matchType, matchValue: value, ...changedValues(row) };
}

// The rules the remembered rows make, in row order; they can be kept without booking a row.
export function rulesMade(rows: readonly ReviewRow[]): RuleUpsert[] {
  return rows.map(ruleOf).filter((r): r is RuleUpsert => r !== null);
}

// Every upsert that applying the import makes, in row order: the rows' new rules, then one use of
// each rule per booked row it set (none for a rule the same row remembers again).
export function ruleUpserts(rows: readonly ReviewRow[]): RuleUpsert[] {
  const uses = bookedRows(rows).flatMap((row) => {
    const own = ruleOf(row);
    return row.ruledBy
      .filter((r) => !own || r.matchType !== own.matchType || r.matchValue !== own.matchValue)
      .map((r) => ({ matchType: r.matchType, matchValue: r.matchValue, category: null, descOverride: null }));
  });
  return [...rulesMade(rows), ...uses];
}

// Marks every row the user changed as remembered; true when one was not yet.
export function rememberAllChanged(rows: readonly ReviewRow[]): boolean {
  let marked = false;
  for (const row of rows) {
    if (!canRemember(row) || row.rule.remember) continue;
    row.rule.remember = true;
    marked = true;
  }
  return marked;
}
