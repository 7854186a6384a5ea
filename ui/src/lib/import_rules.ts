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
