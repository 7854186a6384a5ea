import { describe, expect, it } from "vitest";
import { formatDate, formatMoney, formatMonth, formatSignedMoney, monthName, todayIso } from "./format";

// Intl separates the amount from the euro sign with a no-break space.
const nbsp = (s: string) => s.replace(/[\u00a0\u202f]/g, " ");

describe("formatting per language", () => {
  it.each([
    ["de", 1234.5, "1.234,50 €"],
    ["en", 1234.5, "€1,234.50"],
    ["de", 0, "0,00 €"],
    ["de", -12.345, "-12,35 €"],
  ] as const)("%s money %d", (lang, amount, text) => {
    expect(nbsp(formatMoney(amount, lang))).toBe(text);
  });

  it("signs amounts by direction", () => {
    expect(nbsp(formatSignedMoney(12.5, "out", "de"))).toBe("−12,50 €");
    expect(nbsp(formatSignedMoney(2000, "in", "en"))).toBe("+€2,000.00");
  });

  it.each([
    ["de", "2024-03-05", "05.03.2024"],
    ["en", "2024-03-05", "05/03/2024"],
    ["de", "not a date", "not a date"],
  ] as const)("%s date %s", (lang, iso, text) => {
    expect(formatDate(iso, lang)).toBe(text);
  });

  it("names months in the language", () => {
    expect(formatMonth("2024-03", "de")).toBe("März 2024");
    expect(formatMonth("2024-03", "en")).toBe("March 2024");
    expect([monthName(1, "de"), monthName(12, "de"), monthName(12, "en")]).toEqual(["Januar", "Dezember", "December"]);
  });

  it("today is the local calendar day", () => {
    expect(todayIso(new Date(2024, 0, 9, 23, 59))).toBe("2024-01-09");
  });
});
