import { describe, expect, it } from "vitest";
import { deCounts } from "./de_counts";
import { enCounts } from "./en_counts";
import { translateCount, type CountKey } from "./plural";

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort().join();

describe("texts with a count", () => {
  it.each([
    ["de", "count.bookings", 1, {}, "1 Buchung"],
    ["de", "count.bookings", 2, {}, "2 Buchungen"],
    ["de", "count.bookings", 0, {}, "0 Buchungen"],
    ["en", "count.bookings", 1, {}, "1 transaction"],
    ["en", "count.bookings", 0, {}, "0 transactions"],
    ["de", "rec.detected", 1, {}, "1 wiederkehrende Zahlung erkannt."],
    ["en", "rec.detected", 3, {}, "3 recurring payments detected."],
    ["de", "sim.basedOn", 1, { income: "A", expenses: "B" }, "Aus deinem letzten Monat: im Schnitt A Einnahmen und B Ausgaben."],
    ["de", "sim.basedOn", 6, { income: "A", expenses: "B" }, "Aus deinen letzten 6 Monaten: im Schnitt A Einnahmen und B Ausgaben."],
    ["en", "sim.basedOn", 1, { income: "A", expenses: "B" }, "From your last month: on average A income and B expenses."],
    ["de", "tx.count", 1, { shown: "1" }, "1 von 1 Transaktion"],
    ["de", "rec.everyDays", 1, {}, "täglich"],
    ["en", "rec.everyDays", 45, {}, "every 45 days"],
  ] as const)("%s %s %d", (lang, key, count, params, text) => {
    expect(translateCount(lang, key, count, params)).toBe(text);
  });

  it("writes the count in the language's number form", () => {
    expect(translateCount("de", "export.done", 2000)).toBe("2.000 Transaktionen exportiert.");
    expect(translateCount("en", "export.done", 2000)).toBe("2,000 transactions exported.");
    // A fraction is never "one" in English: 1.5 takes the plural.
    expect(translateCount("en", "count.months", 1.5)).toBe("1.5 months");
  });

  it("every form of both languages carries the same placeholders", () => {
    const keys = Object.keys(deCounts) as CountKey[];
    const forms = (key: CountKey) => [deCounts[key].one, deCounts[key].other, enCounts[key].one, enCounts[key].other];
    // The one-forms may say the count in words ("Eine Buchung", "once"); the others show it.
    const mismatched = keys.filter((k) => {
      const [deOne, deOther, enOne, enOther] = forms(k).map(placeholders);
      const bare = (p: string) => p.split(",").filter((x) => x !== "count").join();
      return deOther !== enOther || !deOther.includes("count") || bare(deOne) !== bare(deOther) || bare(enOne) !== bare(enOther);
    });
    expect(mismatched).toEqual([]);
  });
});
