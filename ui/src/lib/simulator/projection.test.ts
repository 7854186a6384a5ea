import { describe, expect, it } from "vitest";
import type { Tx } from "../api/records";
import { baseline, clampConfig, configText, parseConfig, project } from "./projection";

let id = 0;
const tx = (date: string, amount: number, type: "in" | "out"): Tx => ({ id: ++id, date, desc: "x", category: "x", amount, type, account_id: 1, goal_id: 0 });

describe("wealth simulator", () => {
  const txs = [
    tx("2024-01-05", 3000, "in"), tx("2024-01-10", 2000, "out"),
    tx("2024-02-05", 3000, "in"), tx("2024-02-10", 2400, "out"),
    tx("2024-03-02", 5000, "in"), // the running month: in the balance, not in the averages
  ];

  it("starts from today's balance with the averages of the last complete months", () => {
    expect(baseline(txs, "2024-03-15")).toEqual({ balance: 6600, monthlyIncome: 3000, monthlyExpenses: 2200, firstMonth: "2024-04", basedOn: 2 });
    expect(baseline(txs, "2024-03-15", 1)).toMatchObject({ monthlyExpenses: 2400, basedOn: 1 });
    expect(baseline([], "2024-03-15")).toMatchObject({ balance: 0, monthlyIncome: 0, basedOn: 0 });
  });

  it("carries the month forward with the sliders and one-time events", () => {
    const months = project(baseline(txs, "2024-03-15"), {
      months: 6, incomeChange: 10, expenseChange: -50,
      events: [{ month: 2, amount: 1000, type: "out", label: "Auto" }, { month: 9, amount: 1, type: "in", label: "later" }],
    });
    expect(months.map((m) => m.month)).toEqual(["2024-04", "2024-05", "2024-06", "2024-07", "2024-08", "2024-09"]);
    expect(months[0]).toEqual({ month: "2024-04", income: 3300, expenses: 1100, balance: 8800 });
    expect(months[1].expenses).toBe(2100);
    expect(months[5].balance).toBe(6600 + 6 * 2200 - 1000);
  });

  it("counts today's balance and the change in cents as the figures show them", () => {
    const halves = [tx("2024-01-05", 1.005, "in"), tx("2024-01-06", 2.675, "in"), tx("2024-01-07", 0.005, "out"), tx("2024-02-01", 1.015, "in")];
    const base = baseline(halves, "2024-03-15");
    // Shown: 1,01 + 2,68 - 0,01 + 1,02.
    expect(base.balance).toBe(4.7);
    const months = project(base, { months: 6, incomeChange: 0, expenseChange: 0, events: [{ month: 1, amount: 0.125, type: "in", label: "" }] });
    // Averaged (3,69 and 1,02 in, 0,01 and nothing out), to the cent, with the event's 0,13.
    expect([months[0].income, months[0].expenses, months[0].balance]).toEqual([2.49, 0.01, 7.18]);
  });

  it("keeps the horizon between 6 and 36 months and the sliders within bounds", () => {
    expect(clampConfig({ months: 2, incomeChange: 500, expenseChange: -500, events: [] })).toMatchObject({ months: 6, incomeChange: 100, expenseChange: -100 });
    expect(project(baseline(txs, "2024-03-15"), { months: 99, incomeChange: 0, expenseChange: 0, events: [] })).toHaveLength(36);
  });

  it("stores a scenario as text and reads it back, and falls back on unreadable text", () => {
    const config = { months: 24, incomeChange: 5, expenseChange: 0, events: [{ month: 3, amount: 500, type: "in" as const, label: "Bonus" }] };
    expect(parseConfig(configText(config))).toEqual(config);
    expect(parseConfig("{broken")).toEqual({ months: 12, incomeChange: 0, expenseChange: 0, events: [] });
    expect(parseConfig('{"months":"x","events":[{"month":2,"amount":-40,"type":"?"}]}')).toEqual({
      months: 6, incomeChange: 0, expenseChange: 0, events: [{ month: 2, amount: 40, type: "out", label: "" }],
    });
  });
});
