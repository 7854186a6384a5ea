import { describe, expect, it } from "vitest";
import type { ImportRule, PdfParseResult } from "../api/records";
import { applyImportRules, suggestedMatch } from "../import_rules";
import { canRemember, rememberAllChanged, ruleUpserts } from "./remember";
import { startReview, type ReviewRow } from "./review";

const parsed = (desc: string) => ({ date: "2026-03-05", desc, amount: 12.5, type: "out" as const, raw: desc });
const result = (...descs: string[]): PdfParseResult => ({
  items: descs.map(parsed), saldo: "ok", skipped: { pending: 0, zero: 0 }, accounts: [], account_key: "",
});
const stored = (id: number, matchType: string, matchValue: string, category: string | null, descOverride: string | null = null): ImportRule => ({
  id, matchType, matchValue, category, descOverride, usedCount: 3,
});
const review = (rules: ImportRule[], ...descs: string[]) => startReview(result(...descs), [], 1, rules, []).rows;

describe("the match a new rule starts with", () => {
  it.each([
    ["Kartenzahlung REWE Markt 4711", "Kartenzahlung REWE Markt"],
    ["Lastschrift Stadtwerke · Abschlag März · EREF 2026-03", "Lastschrift Stadtwerke"],
    ["Netflix", "Netflix"],
    ["4711 0815", "4711 0815"],
  ])("%s gives contains %s", (desc, value) => {
    expect(suggestedMatch(desc)).toEqual({ matchType: "contains", matchValue: value });
  });
});

describe("rules made when an import is applied", () => {
  type Edit = (row: ReviewRow) => void;
  const cases: [string, Edit, ReturnType<typeof ruleUpserts>][] = [
    ["an unchanged row makes none, even when ticked", (r) => (r.rule.remember = true), []],
    ["a changed row that is not ticked makes none", (r) => (r.category = "Lebensmittel"), []],
    ["a changed category", (r) => {
      r.category = "Lebensmittel";
      r.rule.remember = true;
    }, [{ matchType: "contains", matchValue: "Kartenzahlung REWE Markt", category: "Lebensmittel", descOverride: null }]],
    ["a changed description only", (r) => {
      r.desc = "REWE";
      r.rule.remember = true;
    }, [{ matchType: "contains", matchValue: "Kartenzahlung REWE Markt", category: null, descOverride: "REWE" }]],
    ["the match the user chose, trimmed", (r) => {
      r.category = " Lebensmittel ";
      r.rule = { remember: true, matchType: "starts_with", matchValue: "  kartenzahlung rewe " };
    }, [{ matchType: "starts_with", matchValue: "kartenzahlung rewe", category: "Lebensmittel", descOverride: null }]],
    ["an emptied match makes none", (r) => {
      r.category = "Lebensmittel";
      r.rule = { remember: true, matchType: "contains", matchValue: " " };
    }, []],
    ["a category changed and changed back makes none", (r) => {
      r.category = "Lebensmittel";
      r.rule.remember = true;
      r.category = r.initialCategory;
    }, []],
    ["an emptied category is no change to remember", (r) => {
      r.category = "";
      r.rule.remember = true;
    }, []],
  ];
  it.each(cases)("%s", (_name, edit, expected) => {
    const rows = review([], "Kartenzahlung REWE Markt 4711");
    edit(rows[0]);
    expect(ruleUpserts(rows)).toEqual(expected);
  });

  it("finds the same payee in the next statement with the category the user chose", () => {
    const rows = review([], "Kartenzahlung REWE Markt 4711");
    rows[0].category = "Lebensmittel";
    rows[0].rule.remember = true;
    const [made] = ruleUpserts(rows);
    const next = review([{ ...made, id: 7, usedCount: 1 }], "Kartenzahlung REWE Markt 5123", "Miete");
    expect(next.map((r) => [r.category, r.ruledBy.length])).toEqual([["Lebensmittel", 1], ["Sonstiges", 0]]);
  });

  it("counts one use of each rule per booked row it set", () => {
    const rules = [stored(1, "contains", "rewe", "Lebensmittel"), stored(2, "starts_with", "kartenzahlung", null, "Karte")];
    expect(applyImportRules(rules, "Kartenzahlung REWE").ruleIds).toEqual([1, 2]);
    const rows = review(rules, "Kartenzahlung REWE", "Kartenzahlung REWE", "REWE Markt", "Miete");
    rows[1].include = false;
    const use = (matchType: string, matchValue: string) => ({ matchType, matchValue, category: null, descOverride: null });
    expect(ruleUpserts(rows)).toEqual([use("contains", "rewe"), use("starts_with", "kartenzahlung"), use("contains", "rewe")]);
  });

  it("counts no extra use for a rule the row makes again", () => {
    const rows = review([stored(1, "contains", "REWE Markt", "Haushalt")], "REWE Markt 12");
    rows[0].category = "Lebensmittel";
    rows[0].rule = { remember: true, matchType: "contains", matchValue: "REWE Markt" };
    expect(ruleUpserts(rows)).toEqual([
      { matchType: "contains", matchValue: "REWE Markt", category: "Lebensmittel", descOverride: null },
    ]);
  });

  it("remembers every changed row at once, and only those", () => {
    const rows = review([], "A 1", "B 2", "C 3");
    rows[0].category = "X";
    rows[2].desc = "Drogerie";
    expect(rows.map(canRemember)).toEqual([true, false, true]);
    expect(rememberAllChanged(rows)).toBe(true);
    expect(rows.map((r) => r.rule.remember)).toEqual([true, false, true]);
    expect(rememberAllChanged(rows)).toBe(false);
  });
});
