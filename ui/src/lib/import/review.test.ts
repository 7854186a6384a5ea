import { describe, expect, it } from "vitest";
import type { Account, ImportRule, PdfParseResult, Tx } from "../api/records";
import { applyImportRules } from "../import_rules";
import { accountForKey, bookingList, bookingTotal, markDuplicates, rowProblem, rowsByAccount, startReview } from "./review";

const rule = (id: number, matchValue: string, category: string | null, descOverride: string | null = null, matchType = "contains"): ImportRule => ({
  id, matchType, matchValue, category, descOverride, usedCount: 10 - id,
});
const account = (id: number, iban: string): Account => ({
  id, name: `A${id}`, bank: "", account_type: "checking", iban, color: "", is_default: id === 1, created_at: "",
});
const row = (desc: string, amount = 10, type: "in" | "out" = "out") => ({ date: "2024-03-05", desc, amount, type, raw: desc });
const result = (over: Partial<PdfParseResult>): PdfParseResult => ({
  items: [], saldo: "ok", skipped: { pending: 0, zero: 0 }, accounts: [], account_key: "", ...over,
});

describe("import rules applied to imported rows", () => {
  const rules = [rule(1, "rewe", null, "REWE Einkauf"), rule(2, "rewe markt", "Lebensmittel"), rule(3, "rewe", "Haushalt")];

  it("takes the category and the description each from the most used rule that has one", () => {
    expect(applyImportRules(rules, "Kartenzahlung REWE Markt 123")).toEqual({
      desc: "REWE Einkauf", category: "Lebensmittel", ruleIds: [1, 2],
    });
  });

  it("leaves a row no rule matches as it came", () => {
    expect(applyImportRules(rules, "Miete")).toEqual({ desc: "Miete", category: null, ruleIds: [] });
  });

  it("falls back to earlier bookings, then to the default category", () => {
    const history: Tx[] = [{ id: 1, date: "2024-01-01", desc: "Miete", category: "Wohnen", amount: 800, type: "out", account_id: 1, goal_id: 0 }];
    const review = startReview(result({ items: [row("REWE Markt"), row("Miete"), row("Unbekannt")] }), [], 1, rules, history);
    expect(review.rows.map((r) => [r.desc, r.category, r.ruledBy.length > 0])).toEqual([
      ["REWE Einkauf", "Lebensmittel", true],
      ["Miete", "Wohnen", false],
      ["Unbekannt", "Sonstiges", false],
    ]);
  });
});

describe("statement review", () => {
  const accounts = [account(1, ""), account(2, "DE02 1203 0000 0000 2020 51"), account(3, "DE0000000000001234")];

  it.each([
    ["DE02120300000000202051", 2],
    ["de02120300000000202051", 2],
    ["KARTE-1234", 3],
    ["1234", 3],
    ["DE99999999999999999999", 1],
    ["", 1],
  ])("finds the account of key %s", (key, id) => {
    expect(accountForKey(key, accounts, 1)).toBe(id);
  });

  it("takes the rows of every account section with its account", () => {
    const review = startReview(
      result({
        items: [row("first")],
        accounts: [
          { label: "Girokonto", key: "DE02120300000000202051", items: [row("a"), row("b")], saldo: "ok", skipped: { pending: 1, zero: 0 } },
          { label: "Karte", key: "KARTE-1234", items: [row("c")], saldo: "mismatch", skipped: { pending: 0, zero: 2 } },
        ],
      }),
      accounts, 1, [], [],
    );
    expect(review.rows.map((r) => [r.desc, r.accountId, r.section])).toEqual([["a", 2, 0], ["b", 2, 0], ["c", 3, 1]]);
    expect(review.sections.map((s) => [s.label, s.accountId, s.saldo, s.count])).toEqual([
      ["Girokonto", 2, "ok", 2],
      ["Karte", 3, "mismatch", 1],
    ]);
    expect(review.skipped).toEqual({ pending: 1, zero: 2 });
    expect([...rowsByAccount(review.rows).keys()]).toEqual([2, 3]);
  });

  it("leaves duplicates out of the booking until taken back in, and books only valid rows", () => {
    const review = startReview(result({ items: [row("Miete", 850), row("Kino", 12), row("Null", 0), row("Strom", 60)] }), accounts, 1, [], []);
    markDuplicates(review.rows, [false, true, false]);
    expect(review.rows.map((r) => r.duplicate)).toEqual([false, true, false, false]);
    expect(rowProblem(review.rows[2])).toBe("amount");
    review.rows[3].include = false;
    expect(bookingList(review.rows).map((t) => t.desc)).toEqual(["Miete"]);
    review.rows[1].include = true;
    expect(bookingList(review.rows)).toEqual([
      { id: 0, date: "2024-03-05", desc: "Miete", category: "Sonstiges", amount: 850, type: "out", account_id: 1, goal_id: 0 },
      { id: 0, date: "2024-03-05", desc: "Kino", category: "Sonstiges", amount: 12, type: "out", account_id: 1, goal_id: 0 },
    ]);
  });

  it("sums the chosen rows as their amounts are listed, to the cent", () => {
    const review = startReview(result({ items: [row("Abo", 4.335), row("Abo", 4.335), row("Zins", 1.005, "in"), row("Kiosk", 0.005)] }), accounts, 1, [], []);
    // Listed: -4,34, -4,34, +1,01, -0,01.
    expect(bookingTotal(bookingList(review.rows))).toBe(-7.68);
  });

  it.each([
    [{ date: "05.03.2024" }, "date"],
    [{ desc: "  " }, "desc"],
    [{ amount: 10_000_000.01 }, "amount"],
    [{ category: "" }, "category"],
    [{}, null],
  ])("tells %j before booking", (change, problem) => {
    const r = { ...startReview(result({ items: [row("x")] }), [], 1, [], []).rows[0], ...change };
    expect(rowProblem(r)).toBe(problem);
  });
});
