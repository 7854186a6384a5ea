import { describe, expect, it } from "vitest";
import {
  formatDate, formatIsoTime, formatMoney, formatMoneyChange, formatMonth, formatPercent, formatPercentChange, formatShortDate, formatSignedMoney,
  formatTimestamp, locales, monthName, todayIso,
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

  it("names months in the language", () => {
    expect(formatMonth("2024-03", "de")).toBe("März 2024");
    expect(formatMonth("2024-03", "en")).toBe("March 2024");
    expect([monthName(1, "de"), monthName(12, "de"), monthName(12, "en")]).toEqual(["Januar", "Dezember", "December"]);
  });

  it("today is the local calendar day", () => {
    expect(todayIso(new Date(2024, 0, 9, 23, 59))).toBe("2024-01-09");
  });
});

// Each language writes a date in one form, whether alone, near today without its year, or with
// a time; German keeps its numeric form.
describe("dates in one form per language", () => {
  const today = "2026-12-16";
  const at = (...parts: [number, number, number, number, number]) => new Date(...parts).getTime() / 1000;
  it.each([
    ["de", "2024-03-05", "05.03.2024", "05.03.2024"],
    ["en", "2024-03-05", "5 Mar 2024", "5 Mar 2024"],
    ["de", "2026-12-06", "06.12.2026", "06.12."],
    ["en", "2026-12-06", "6 Dec 2026", "6 Dec"],
    ["de", "2027-01-10", "10.01.2027", "10.01.2027"],
    ["en", "2027-01-10", "10 Jan 2027", "10 Jan 2027"],
    ["de", "2025-11-30", "30.11.2025", "30.11.2025"],
    ["en", "2025-11-30", "30 Nov 2025", "30 Nov 2025"],
    ["de", "bald", "bald", "bald"],
    ["en", "2026-12", "2026-12", "2026-12"],
  ] as const)("%s: %s as a date and near today", (lang, iso, full, near) => {
    expect([formatDate(iso, lang), formatShortDate(iso, today, lang)]).toEqual([full, near]);
  });

  it.each([
    ["de", at(2026, 11, 16, 18, 4), "16.12.2026, 18:04"],
    ["en", at(2026, 11, 16, 18, 4), "16 Dec 2026, 18:04"],
    ["de", at(2027, 0, 1, 0, 5), "01.01.2027, 00:05"],
    ["en", at(2027, 0, 1, 0, 5), "1 Jan 2027, 00:05"],
  ] as const)("%s: a moment at %d with its time", (lang, seconds, text) => {
    expect(formatTimestamp(seconds, lang)).toBe(text);
    expect(formatIsoTime(new Date(seconds * 1000).toISOString(), lang)).toBe(text);
  });

  it("shows unreadable times as they are", () => {
    expect(formatIsoTime("gestern", "en")).toBe("gestern");
  });

  // Every day of a year, so that no month is written in another form.
  const days = Array.from({ length: 365 }, (_, i) => new Date(Date.UTC(2026, 0, 1 + i)).toISOString().slice(0, 10));
  const noon = (iso: string) => new Date(`${iso}T12:30:00`).getTime() / 1000;
  it("German writes every day of the year as DD.MM.YYYY, near today as DD.MM., the time after it", () => {
    const german = (iso: string) => iso.split("-").reverse().join(".");
    expect(days.filter((iso) => formatDate(iso, "de") !== german(iso))).toEqual([]);
    expect(days.filter((iso) => formatShortDate(iso, today, "de") !== german(iso).slice(0, 6))).toEqual([]);
    expect(days.filter((iso) => formatTimestamp(noon(iso), "de") !== `${german(iso)}, 12:30`)).toEqual([]);
  });
  it("English writes every day of the year as day, short month and year, near today without the year, the time after it", () => {
    const form = /^([1-9]|[12]\d|3[01]) [A-Z][a-z]{2,3} 2026$/;
    expect(days.filter((iso) => !form.test(formatDate(iso, "en")))).toEqual([]);
    expect(days.filter((iso) => formatShortDate(iso, today, "en") !== formatDate(iso, "en").replace(/ 2026$/, ""))).toEqual([]);
    expect(days.filter((iso) => formatTimestamp(noon(iso), "en") !== `${formatDate(iso, "en")}, 12:30`)).toEqual([]);
  });
});
