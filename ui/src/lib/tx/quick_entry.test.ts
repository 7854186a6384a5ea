import { describe, expect, it } from "vitest";
import type { ImportRule, Tx } from "../api/records";
import { guessCategory, parseQuickEntry } from "./quick_entry";

describe("quick entry line", () => {
  it.each([
    ["12,50 Bäcker", { ok: true, amount: 12.5, type: "out", desc: "Bäcker" }],
    ["+2000 Gehalt März", { ok: true, amount: 2000, type: "in", desc: "Gehalt März" }],
    ["  + 3,20 €  Kaffee ", { ok: true, amount: 3.2, type: "in", desc: "Kaffee" }],
    ["-5 Parken", { ok: true, amount: 5, type: "out", desc: "Parken" }],
    ["Bäcker 12,50", { ok: false, error: "amount" }],
    ["0 Nichts", { ok: false, error: "amount" }],
    ["12,50", { ok: false, error: "desc" }],
    ["", { ok: false, error: "amount" }],
  ])("%s", (line, expected) => {
    expect(parseQuickEntry(line, "de")).toEqual(expected);
  });
});

const tx = (desc: string, category: string, date: string, type: "in" | "out" = "out"): Tx => ({
  id: 0, date, desc, category, amount: 1, type, account_id: 1, goal_id: 0,
});
const rule = (matchType: string, matchValue: string, category: string | null): ImportRule => ({
  id: 1, matchType, matchValue, category, descOverride: null, usedCount: 1,
});

describe("category of a quick entry", () => {
  const history = [
    tx("Bäcker Schmidt", "Lebensmittel", "2024-01-02"),
    tx("Bäcker Schmidt", "Lebensmittel", "2024-01-09"),
    tx("bäcker  schmidt", "Freizeit", "2024-02-01"),
    tx("REWE Markt", "Lebensmittel", "2024-01-03"),
    tx("Gehalt", "Einkommen", "2024-01-31", "in"),
    tx("Gehalt", "Rückzahlung", "2024-02-10", "out"),
  ];

  it("prefers a matching import rule", () => {
    expect(guessCategory("REWE City", "out", history, [rule("contains", "rewe", "Supermarkt")])).toBe("Supermarkt");
  });

  it("passes over a rule without a category", () => {
    expect(guessCategory("REWE", "out", history, [rule("contains", "rewe", null)])).toBe("Lebensmittel");
  });

  it("takes the most frequent category of the same description, ignoring case and spaces", () => {
    expect(guessCategory("Bäcker Schmidt", "out", history, [])).toBe("Lebensmittel");
  });

  it("keeps income and expenses apart", () => {
    expect(guessCategory("Gehalt", "in", history, [])).toBe("Einkommen");
  });

  it("falls back to the first word, then to Sonstiges", () => {
    expect(guessCategory("REWE", "out", history, [])).toBe("Lebensmittel");
    expect(guessCategory("Kino", "out", history, [])).toBe("Sonstiges");
  });
});
