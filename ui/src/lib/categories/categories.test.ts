import { describe, expect, it } from "vitest";
import type { Tx } from "../api/records";
import { budgetShare, parseBudget, spendingByCategory, totalSpending } from "./budget";
import { missingTemplateNames } from "./templates";

const tx = (date: string, category: string, amount: number, type: "in" | "out"): Tx => ({
  id: 0, date, desc: "", category, amount, type, account_id: 1, goal_id: 0,
});

describe("category budgets", () => {
  const txs = [
    tx("2024-03-01", "Lebensmittel", 20, "out"),
    tx("2024-03-31", "Lebensmittel", 5.5, "out"),
    tx("2024-03-15", "Lebensmittel", 100, "in"),
    tx("2024-04-01", "Lebensmittel", 7, "out"),
    tx("2024-03-10", "Miete", 800, "out"),
  ];

  it("counts only the month's expenses", () => {
    expect(spendingByCategory(txs, "2024-03")).toEqual(new Map([["Lebensmittel", 25.5], ["Miete", 800]]));
    expect(totalSpending(txs, "2024-03")).toBe(825.5);
  });

  it("adds the bookings as they are shown, to the cent", () => {
    const halves = [tx("2024-03-01", "Abo", 4.335, "out"), tx("2024-03-08", "Abo", 4.335, "out"), tx("2024-03-09", "Kiosk", 1.005, "out")];
    expect(spendingByCategory(halves, "2024-03")).toEqual(new Map([["Abo", 8.68], ["Kiosk", 1.01]]));
    expect(totalSpending(halves, "2024-03")).toBe(9.69);
  });

  it.each([
    ["", { ok: true, value: null }],
    ["250", { ok: true, value: 250 }],
    ["1.250,50", { ok: true, value: 1250.5 }],
    ["0", { ok: true, value: 0 }],
    ["-5", { ok: false }],
    ["viel", { ok: false }],
  ])("budget field %s", (text, expected) => {
    expect(parseBudget(text, "de")).toEqual(expected);
  });

  it("has no share without a positive budget", () => {
    expect(budgetShare(50, 200)).toBe(0.25);
    expect(budgetShare(50, 0)).toBeNull();
    expect(budgetShare(50, null)).toBeNull();
  });
});

describe("category templates", () => {
  it("adds only names that are missing, in the chosen language", () => {
    const names = missingTemplateNames("student", "de", ["Miete", "Lebensmittel"]);
    expect(names).toContain("BAföG");
    expect(names).not.toContain("Miete");
    expect(missingTemplateNames("family", "en", [])).toContain("Children");
  });
});
