import { describe, expect, it } from "vitest";
import type { Tx } from "../api/records";
import { budgetStatus, compareMonths, highlights, indexByMonth, monthSummary, shiftMonth, unusualBookings, yearOverview, yearTotals } from "./stats";

let id = 0;
const tx = (date: string, amount: number, type: "in" | "out", category = "X", desc = category): Tx => ({
  id: ++id, date, desc, category, amount, type, account_id: 1, goal_id: 0,
});

describe("dashboard figures", () => {
  const txs = [
    tx("2024-01-05", 2000, "in", "Gehalt"),
    tx("2024-01-10", 800, "out", "Miete"),
    tx("2024-02-05", 2000, "in", "Gehalt"),
    tx("2024-02-10", 800, "out", "Miete"),
    tx("2024-02-12", 300, "out", "Lebensmittel"),
    tx("2024-04-01", 100, "out", "Lebensmittel"),
  ];
  const index = indexByMonth(txs);

  it.each([["2024-01", 1, "2024-02"], ["2024-12", 1, "2025-01"], ["2024-01", -1, "2023-12"], ["2024-03", -15, "2022-12"]])(
    "moves %s by %i to %s", (m, d, out) => expect(shiftMonth(m, d)).toBe(out));

  it("sums a month, its savings rate and the balance carried from earlier months", () => {
    const feb = monthSummary(index, "2024-02");
    expect([feb.income, feb.expenses, feb.net, feb.balance]).toEqual([2000, 1100, 900, 2100]);
    expect(feb.savingsRate).toBeCloseTo(0.45);
    expect(feb.expensesByCategory.map((c) => c.name)).toEqual(["Miete", "Lebensmittel"]);
    // A month without bookings keeps the balance of the month before it.
    const mar = monthSummary(index, "2024-03");
    expect([mar.balance, mar.savingsRate, mar.count]).toEqual([2100, null, 0]);
    expect(monthSummary(index, "2023-12").balance).toBe(0);
  });

  it("compares spending per category with the month before", () => {
    const change = compareMonths(monthSummary(index, "2024-02"), monthSummary(index, "2024-01"));
    expect(change.map((c) => [c.name, c.change])).toEqual([["Lebensmittel", 300], ["Miete", 0]]);
  });

  it("lays out a year month by month", () => {
    const year = yearOverview(index, 2024);
    expect(year).toHaveLength(12);
    expect(year.slice(0, 4).map((m) => [m.income, m.expenses, m.balance])).toEqual([
      [2000, 800, 1200], [2000, 1100, 2100], [0, 0, 2100], [0, 100, 2000],
    ]);
  });

  it("adds bookings with half cents as they are shown, to the cent", () => {
    const halves = indexByMonth([
      tx("2024-01-02", 4.335, "out", "Abo"), tx("2024-01-09", 4.335, "out", "Abo"), tx("2024-01-16", 1.005, "out", "Kiosk"),
      tx("2024-01-20", 2.675, "in", "Erstattung"), tx("2024-02-02", 4.335, "out", "Abo"), tx("2024-02-03", 0.005, "in", "Zins"),
    ]);
    const jan = monthSummary(halves, "2024-01");
    // Shown: 4,34 + 4,34 + 1,01 out, 2,68 in.
    expect([jan.income, jan.expenses, jan.net, jan.balance]).toEqual([2.68, 9.69, -7.01, -7.01]);
    expect(jan.expensesByCategory.map((c) => [c.name, c.amount])).toEqual([["Abo", 8.68], ["Kiosk", 1.01]]);
    const feb = monthSummary(halves, "2024-02");
    expect(compareMonths(feb, jan).map((c) => [c.name, c.change])).toEqual([["Abo", -4.34], ["Kiosk", -1.01]]);
    expect(feb.balance).toBe(-11.34);
    expect(yearTotals(yearOverview(halves, 2024))).toEqual({ income: 2.69, expenses: 14.03 });
  });

  it("puts the month's limit first and the fullest budgets after it", () => {
    const lines = budgetStatus(monthSummary(index, "2024-02"), [["Miete", 1000], ["Lebensmittel", 250], ["Kino", 0]], 1000);
    expect(lines.map((l) => [l.name, l.state])).toEqual([["", "over"], ["Lebensmittel", "over"], ["Miete", "near"], ["Kino", "ok"]]);
  });

  it("finds the largest bookings and the change in spending", () => {
    const h = highlights(index, "2024-02");
    expect([h.largestExpense?.amount, h.largestIncome?.amount, h.bookings]).toEqual([800, 2000, 3]);
    expect(h.expenseChange).toBeCloseTo(0.375);
  });

  it("marks an expense far above what its category usually costs", () => {
    const usual = [tx("2024-05-03", 20, "out", "Tanken"), tx("2024-06-03", 25, "out", "Tanken"), tx("2024-07-03", 22, "out", "Tanken")];
    const july = [tx("2024-08-03", 24, "out", "Tanken"), tx("2024-08-09", 90, "out", "Tanken"), tx("2024-08-10", 500, "out", "Neu")];
    const found = unusualBookings(indexByMonth([...usual, ...july]), "2024-08");
    expect(found.map((u) => [u.tx.amount, u.typical])).toEqual([[90, 22]]);
  });
});
