import { describe, expect, it } from "vitest";
import { formatMoney } from "./format";
import { roundMoney, sumMoney, toCents } from "./money";

// The cents a German amount text shows: "1.360,43 €" is 136043, a leading minus sign of either
// form makes it negative.
const shownCents = (text: string) => {
  const digits = text.replace(/[^\d,]/g, "").replace(",", "");
  return (/^[-−]/.test(text.trim()) ? -1 : 1) * Number(digits);
};

describe("money to the cent", () => {
  const halves = [0.005, 1.005, 1.015, 2.675, -0.005, 0.015, 1.045, 8.345, 10.005, 4.335, -2.675, 1234.565, 0.1, 0.2, 0.3];

  it("rounds an amount to the cents the formatter shows", () => {
    for (const amount of halves) expect([amount, toCents(amount)]).toEqual([amount, shownCents(formatMoney(amount, "de"))]);
  });

  it("adds a table of amounts with half cents to the sum of the cents shown", () => {
    const shown = halves.reduce((sum, a) => sum + shownCents(formatMoney(a, "de")), 0);
    expect(toCents(sumMoney(halves))).toBe(shown);
    // Added unrounded, the same amounts miss it.
    expect(toCents(halves.reduce((s, a) => s + a, 0))).not.toBe(shown);
  });

  it("keeps a sum of many cents exact", () => {
    expect(sumMoney(Array(1000).fill(0.1))).toBe(100);
    expect(sumMoney([0.1, 0.2])).toBe(0.3);
    expect(sumMoney([])).toBe(0);
  });

  it("reads every form of number the engine writes", () => {
    expect([1e-7, 0.0049, 0.0051, 1e21, 123456789.125, -0].map(toCents)).toEqual([0, 0, 1, 1e23, 12345678913, 0]);
    expect(roundMoney(4.334)).toBe(4.33);
    expect(Number.isNaN(toCents(Number.NaN))).toBe(true);
  });
});
