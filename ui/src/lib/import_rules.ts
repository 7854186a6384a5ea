// How an import rule matches a booking's description. The native side only stores rules; the
// front end decides what a match type means: "exact", "starts_with" or "contains" (the default).
import type { ImportRule } from "./api/records";

export function normalizeDesc(desc: string): string {
  return desc.trim().replace(/\s+/g, " ").toLocaleLowerCase();
}

export function ruleMatches(rule: ImportRule, desc: string): boolean {
  const value = normalizeDesc(rule.matchValue);
  if (!value) return false;
  const text = normalizeDesc(desc);
  switch (rule.matchType) {
    case "exact":
      return text === value;
    case "starts_with":
      return text.startsWith(value);
    default:
      return text.includes(value);
  }
}

// The most used rule with a category that matches; rules arrive most used first.
export function matchingRule(rules: readonly ImportRule[], desc: string): ImportRule | undefined {
  return rules.find((rule) => rule.category !== null && ruleMatches(rule, desc));
}

export interface RuleOutcome {
  desc: string;
  category: string | null; // null: no rule gives one
  ruleIds: number[];
}

// What the rules make of one imported description: the category of the most used matching rule
// that has one, and the description of the most used matching rule that replaces it. A rule may
// carry either or both; each is taken from the first rule (most used first) that carries it.
export function applyImportRules(rules: readonly ImportRule[], desc: string): RuleOutcome {
  const outcome: RuleOutcome = { desc, category: null, ruleIds: [] };
  let replaced = false;
  for (const rule of rules) {
    if (!ruleMatches(rule, desc)) continue;
    let used = false;
    if (outcome.category === null && rule.category !== null && rule.category.trim()) {
      outcome.category = rule.category;
      used = true;
    }
    if (!replaced && rule.descOverride !== null && rule.descOverride.trim()) {
      outcome.desc = rule.descOverride;
      replaced = true;
      used = true;
    }
    if (used) outcome.ruleIds.push(rule.id);
    if (outcome.category !== null && replaced) break;
  }
  return outcome;
}
