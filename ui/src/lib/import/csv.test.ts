import { describe, expect, it } from "vitest";
import { parseCsvAmount, parseCsvDate, parseStatementCsv } from "./csv";

describe("statement CSV", () => {
  it.each([
    ["1.234,56", 1234.56], ["-12,50", -12.5], ["12,50 €", 12.5], ["1,234.56", 1234.56], ["12.5", 12.5],
    ["1.000", 1000], ["50,00-", -50], ["−3,00", -3], ["abc", null], ["", null],
  ])("reads the amount %s", (text, value) => {
    expect(parseCsvAmount(text)).toBe(value);
  });

  it.each([
    ["31.12.2024", "2024-12-31"], ["1.2.24", "2024-02-01"], ["2024-12-31", "2024-12-31"], ["12/31/2024", "2024-12-31"], ["Dez 31", null],
  ])("reads the date %s", (text, iso) => {
    expect(parseCsvDate(text)).toBe(iso);
  });

  it("finds the table below a bank's account lines and reads signed amounts", () => {
    const text = [
      '"Kontonummer:";"DE02120300000000202051"',
      "",
      'Buchungstag;Verwendungszweck;Betrag (EUR)',
      '02.01.2024;"Miete; Januar";-850,00',
      "03.01.2024;Gehalt;2.600,00",
      "04.01.2024;kaputt;",
    ].join("\r\n");
    const parsed = parseStatementCsv(text);
    expect(parsed.ok).toBe(true);
    if (!parsed.ok) return;
    expect(parsed.unreadable).toBe(1);
    expect(parsed.result.items.map((i) => [i.date, i.desc, i.amount, i.type])).toEqual([
      ["2024-01-02", "Miete; Januar", 850, "out"],
      ["2024-01-03", "Gehalt", 2600, "in"],
    ]);
  });

  it("reads debit and credit columns", () => {
    const parsed = parseStatementCsv("Date,Description,Debit,Credit\n2024-02-01,Coffee,3.50,\n2024-02-02,Refund,,20.00");
    expect(parsed.ok && parsed.result.items.map((i) => [i.amount, i.type])).toEqual([[3.5, "out"], [20, "in"]]);
  });

  it("refuses a file without a date and amount column", () => {
    expect(parseStatementCsv("a;b\n1;2")).toEqual({ ok: false, error: "header" });
  });
});
