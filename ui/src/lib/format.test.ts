import { describe, expect, it } from "vitest";
import {
  formatDate, formatMoney, formatMoneyChange, formatMonth, formatPercent, formatPercentChange, formatShortDate, formatSignedMoney, locales, monthName, todayIso,
} from "./format";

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

  it.each([
    ["de", "-950,00 €", "-12,50 €", "+2.000,00 €", "-71,00 €", "+5,00 €"],
    ["en", "-€950.00", "-€12.50", "+€2,000.00", "-€71.00", "+€5.00"],
  ] as const)("%s: negative amounts, amounts by direction and changes", (lang, negative, expense, income, fall, rise) => {
    expect(nbsp(formatMoney(-950, lang))).toBe(negative);
    expect(nbsp(formatSignedMoney(12.5, "out", lang))).toBe(expense);
    expect(nbsp(formatSignedMoney(-12.5, "out", lang))).toBe(expense);
    expect(nbsp(formatSignedMoney(2000, "in", lang))).toBe(income);
    expect(nbsp(formatMoneyChange(-71, lang))).toBe(fall);
    expect(nbsp(formatMoneyChange(5, lang))).toBe(rise);
    expect(formatMoneyChange(0, lang)).toBe(formatMoney(0, lang));
  });

  it.each(["de", "en"] as const)("%s: every amount carries the minus sign of the language's number format", (lang) => {
    const minus = new Intl.NumberFormat(locales[lang]).formatToParts(-1).find((p) => p.type === "minusSign")!.value;
    const shown = [formatMoney(-1043.45, lang), formatSignedMoney(950, "out", lang), formatMoneyChange(-0.5, lang)];
    for (const text of shown) expect([...text].filter((c) => /[\p{Pd}\u2212]/u.test(c))).toEqual([minus]);
  });

  // German sets the percent sign apart, English does not; a change shows its direction.
  it.each([
    ["de", "25 %", "+10 %", "-20 %", "0 %"],
    ["en", "25%", "+10%", "-20%", "0%"],
  ] as const)("%s: percentages and changes in percentage points", (lang, share, rise, fall, none) => {
    expect(nbsp(formatPercent(0.25, lang))).toBe(share);
    expect([10, -20, 0].map((points) => nbsp(formatPercentChange(points, lang)))).toEqual([rise, fall, none]);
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

describe("a date near today", () => {
  it.each([
    ["2026-12-06", "de", "06.12."],
    ["2026-12-06", "en", "6 Dec"],
    ["2025-11-30", "de", "30.11.2025"],
    ["2025-11-30", "en", "30 Nov 2025"],
    ["bald", "de", "bald"],
  ] as const)("%s in %s", (iso, lang, text) => {
    expect(formatShortDate(iso, "2026-12-16", lang)).toBe(text);
  });
});
