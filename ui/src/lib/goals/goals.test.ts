import { describe, expect, it } from "vitest";
import type { Goal, Tx } from "../api/records";
import { goalProgress, milestonesFromInput, monthsUntil, parseMilestones } from "./goals";

const goal = (over: Partial<Goal> = {}): Goal => ({
  id: 1, name: "Urlaub", target: 1200, current: 200, deadline: "2024-12-31", category: null, skip_months: null,
  goal_type: "save", milestones: null, ...over,
});
const linked = (amount: number): Tx => ({ id: 1, date: "2024-03-01", desc: "Sparen", category: "Sparen", amount, type: "out", account_id: 1, goal_id: 1 });

describe("savings goals", () => {
  it.each([["2024-12-31", "2024-03-15", 10], ["2024-03-31", "2024-03-15", 1], ["2024-04-10", "2024-03-15", 1], ["2024-04-20", "2024-03-15", 2], ["2023-01-01", "2024-03-15", 1]])(
    "counts the months from %s back to %s", (deadline, today, n) => expect(monthsUntil(deadline, today)).toBe(n));

  it("counts linked bookings as saved and spreads the rest over the months left", () => {
    const p = goalProgress(goal(), [linked(100)], "2024-03-15");
    expect([p.saved, p.linked, p.remaining, p.percent, p.monthsLeft]).toEqual([300, 100, 900, 25, 10]);
    expect(p.monthlyNeed).toBe(90);
  });

  it("needs nothing more once reached and everything now once overdue", () => {
    expect(goalProgress(goal({ current: 1500 }), [], "2024-03-15")).toMatchObject({ percent: 100, remaining: 0, monthlyNeed: null });
    expect(goalProgress(goal({ deadline: "2024-01-01" }), [], "2024-03-15")).toMatchObject({ overdue: true, monthlyNeed: 1000 });
  });

  it("reads milestones as percentages", () => {
    expect(parseMilestones("[75,25,25,150,\"x\"]")).toEqual([25, 75]);
    expect(parseMilestones("nonsense")).toEqual([]);
    expect(milestonesFromInput("50, 25 %")).toEqual([25, 50]);
    expect(milestonesFromInput("50, 120")).toBeNull();
  });
});
