import { describe, expect, it } from "vitest";
import type { ImportRule } from "./api/records";
import { translate } from "./i18n/messages";
import { describeMatch, matchingRule, ruleMatches, type Translate } from "./import_rules";

const rule = (matchType: string, matchValue: string, category: string | null = "X", id = 1): ImportRule => ({
  id, matchType, matchValue, category, descOverride: null, usedCount: 1,
});

describe("import rule matching", () => {
  it.each([
    ["contains", "rewe", "Kartenzahlung REWE Markt", true],
    ["exact", "netflix", "  NETFLIX ", true],
    ["exact", "netflix", "Netflix Abo", false],
    ["starts_with", "dauerauftrag", "Dauerauftrag Miete", true],
    ["starts_with", "miete", "Dauerauftrag Miete", false],
    ["unknown kind counts as contains", "abo", "Spotify Abo", true],
    ["contains", "  ", "anything", false],
  ])("%s %s in %s", (type, value, desc, expected) => {
    expect(ruleMatches(rule(type, value), desc)).toBe(expected);
  });

  it("takes the first matching rule with a category", () => {
    const rules = [rule("contains", "rewe", null, 1), rule("contains", "rewe", "Lebensmittel", 2)];
    expect(matchingRule(rules, "REWE")?.id).toBe(2);
  });

  it.each([
    ["de", "starts_with", "Dauerauftrag", "beginnt mit „Dauerauftrag“"],
    ["en", "exact", "Netflix", "is exactly “Netflix”"],
    ["en", "unknown kind", "abo", "contains “abo”"],
  ] as const)("says a %s rule %s %s in words", (lang, type, value, words) => {
    expect(describeMatch(rule(type, value), (key, params) => translate(lang, key, params))).toBe(words);
  });

  // The texts that quote a rule's match hold its value in the inner quotation marks.
  it.each([
    ["de", "importRules.delete", "Importregel „enthält ‚Kartenzahlung‘“ löschen"],
    ["en", "importRules.delete", "Delete import rule “contains ‘Kartenzahlung’”"],
    ["de", "importRules.deleteConfirm", "Die Importregel „enthält ‚Kartenzahlung‘“ wird gelöscht. Schon gebuchte Einträge bleiben, wie sie sind."],
    ["en", "import.ruledBy", "Set by the import rule for “contains ‘Kartenzahlung’”"],
  ] as const)("quotes one level inside the other: %s %s", (lang, key, text) => {
    const t: Translate = (k, params) => translate(lang, k, params);
    expect(t(key, { match: describeMatch(rule("contains", "Kartenzahlung"), t, "quotes") })).toBe(text);
  });
});
