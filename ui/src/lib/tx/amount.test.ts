import { describe, expect, it } from "vitest";
import { parseAmount } from "./amount";

describe("typed amounts", () => {
  it.each([
    ["12,50", "de", 12.5],
    ["12.50", "de", 12.5],
    ["1.500", "de", 1500],
    ["1.500", "en", 1.5],
    ["1,500", "en", 1500],
    ["1,5", "en", 1.5],
    ["1.234,56", "de", 1234.56],
    ["1,234.56", "de", 1234.56],
    ["1.234.567", "de", 1234567],
    ["€ 7", "de", 7],
    ["7 €", "de", 7],
    ["2000", "de", 2000],
    ["12,", "de", null],
    ["1.23.4", "de", null],
    ["12,5,0", "de", null],
    ["1,2.3,4", "de", null],
    ["abc", "de", null],
    ["", "de", null],
  ] as const)("%s (%s)", (text, lang, value) => {
    expect(parseAmount(text, lang)).toBe(value);
  });
});
