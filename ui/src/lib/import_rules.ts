// Import rules as the front end reads them. The native side only stores a rule's match type and
// value as opaque texts; this file is the one place that says what they mean.
//
// A rule's value and a booking's description are compared in their normal form (normalizeDesc):
// trimmed, every run of white space one blank, lower case. Then, by match type:
// - "contains": the description holds the value anywhere ("rewe" matches "Kartenzahlung REWE Markt");
// - "starts_with": the description begins with the value ("dauerauftrag" matches "Dauerauftrag Miete");
// - "exact": the description is the value and nothing more.
// A stored type that is none of these counts as "contains". An empty value matches nothing.
import type { ImportRule } from "./api/records";
import type { MessageKey, Params } from "./i18n/messages";

export type Translate = (key: MessageKey, params?: Params) => string;

export const MATCH_TYPES = ["contains", "starts_with", "exact"] as const;
export type MatchType = (typeof MATCH_TYPES)[number];

export function matchTypeOf(stored: string): MatchType {
  return (MATCH_TYPES as readonly string[]).includes(stored) ? (stored as MatchType) : "contains";
}

export function normalizeDesc(desc: string): string {
  return desc.trim().replace(/\s+/g, " ").toLocaleLowerCase();
}

export function ruleMatches(rule: Pick<ImportRule, "matchType" | "matchValue">, desc: string): boolean {
  const value = normalizeDesc(rule.matchValue);
  if (!value) return false;
  const text = normalizeDesc(desc);
  switch (matchTypeOf(rule.matchType)) {
    case "exact":
      return text === value;
    case "starts_with":
      return text.startsWith(value);
    case "contains":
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

// The match a new rule starts with for a booking the statement printed as `desc`: the payee, that
// is the first piece of the description without the words that carry digits (references, dates,
// card and customer numbers), which change from one statement to the next.
export function suggestedMatch(desc: string): { matchType: MatchType; matchValue: string } {
  const first = desc.split(" · ")[0].trim();
  const words = first.split(/\s+/).filter((w) => w && !/\d/.test(w));
  return { matchType: "contains", matchValue: words.length ? words.join(" ") : first };
}

// A rule's match in words, such as «enthält „rewe“», in the translator's language. Within a text
// that quotes it, the value stands in the inner quotation marks: «Importregel „enthält ‚rewe‘“».
export function describeMatch(rule: Pick<ImportRule, "matchType" | "matchValue">, translate: Translate,
  within: "text" | "quotes" = "text"): string {
  const kind = translate(`importRules.match.${matchTypeOf(rule.matchType)}` as MessageKey);
  return translate(within === "quotes" ? "importRules.matchTextQuoted" : "importRules.matchText", { kind, value: rule.matchValue });
}
