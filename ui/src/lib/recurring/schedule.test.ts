import { describe, expect, it } from "vitest";
import { expectedDates, nextDate, overdueSince, stepOf } from "./schedule";

const timing = (next_expected: string, interval_days: number, paused_until: string | null = null, active = true) => ({
  next_expected, interval_days, paused_until, active,
});

describe("when a recurring payment is expected", () => {
  it.each([
    ["monthly on the 2nd stays on the 2nd", timing("2026-01-02", 30), "2026-01-01", "2026-04-30", ["2026-01-02", "2026-02-02", "2026-03-02", "2026-04-02"]],
    ["the 31st across February in a leap year", timing("2024-01-31", 30), "2024-01-01", "2024-05-31", ["2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"]],
    ["the 31st across February in another year", timing("2025-01-31", 31), "2025-01-01", "2025-03-31", ["2025-01-31", "2025-02-28", "2025-03-31"]],
    ["the 30th across February", timing("2026-01-30", 30), "2026-01-01", "2026-04-30", ["2026-01-30", "2026-02-28", "2026-03-30", "2026-04-30"]],
    ["a detected month of 28 days", timing("2026-01-15", 28), "2026-01-01", "2026-03-31", ["2026-01-15", "2026-02-15", "2026-03-15"]],
    ["quarterly from 31 January", timing("2026-01-31", 90), "2026-01-01", "2026-12-31", ["2026-01-31", "2026-04-30", "2026-07-31", "2026-10-31"]],
    ["a quarter of 92 days", timing("2026-02-10", 92), "2026-01-01", "2026-08-31", ["2026-02-10", "2026-05-10", "2026-08-10"]],
    ["yearly from 29 February", timing("2024-02-29", 365), "2024-01-01", "2028-12-31", ["2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"]],
    ["a year of 366 days", timing("2026-06-01", 366), "2026-01-01", "2027-12-31", ["2026-06-01", "2027-06-01"]],
    ["weekly in days", timing("2026-12-01", 7), "2026-12-01", "2026-12-31", ["2026-12-01", "2026-12-08", "2026-12-15", "2026-12-22", "2026-12-29"]],
    ["every two months in days", timing("2026-01-31", 60), "2026-01-01", "2026-06-30", ["2026-01-31", "2026-04-01", "2026-05-31"]],
    ["a passed monthly date catches up on its day", timing("2026-06-06", 30), "2026-12-16", "2027-02-28", ["2027-01-06", "2027-02-06"]],
    ["a passed 31st catches up on the month's last day", timing("2026-01-31", 30), "2026-11-01", "2026-12-31", ["2026-11-30", "2026-12-31"]],
    ["a passed weekly date catches up by weeks", timing("2026-11-30", 7), "2026-12-16", "2026-12-31", ["2026-12-21", "2026-12-28"]],
    ["paused until a date", timing("2026-01-02", 30, "2026-03-02"), "2026-01-01", "2026-05-31", ["2026-04-02", "2026-05-02"]],
    ["paused up to the day before", timing("2026-01-02", 30, "2026-03-01"), "2026-01-01", "2026-04-30", ["2026-03-02", "2026-04-02"]],
    ["an interval of no days comes once", timing("2026-03-05", 0), "2026-01-01", "2026-12-31", ["2026-03-05"]],
    ["an unreadable date comes never", timing("bald", 30), "2026-01-01", "2026-12-31", []],
  ])("%s", (_, r, from, to, dates) => {
    expect(expectedDates(r, from, to)).toEqual(dates);
  });

  it("steps months for a month, a quarter and a year, days otherwise", () => {
    expect([7, 14, 27, 28, 30, 31, 32, 60, 88, 89, 90, 92, 93, 364, 365, 366].map(stepOf)).toEqual([
      { days: 7 }, { days: 14 }, { days: 27 }, { months: 1 }, { months: 1 }, { months: 1 }, { days: 32 }, { days: 60 }, { days: 88 },
      { months: 3 }, { months: 3 }, { months: 3 }, { days: 93 }, { days: 364 }, { months: 12 }, { months: 12 },
    ]);
  });

  it.each([
    ["a date to come", timing("2026-12-20", 30), { next: "2026-12-20", overdueSince: null }],
    ["today", timing("2026-12-16", 30), { next: "2026-12-16", overdueSince: null }],
    ["a passed date is overdue, the next one on its day", timing("2026-12-06", 30), { next: "2027-01-06", overdueSince: "2026-12-06" }],
    ["a date passed during a pause is not overdue", timing("2026-12-06", 30, "2026-12-10"), { next: "2027-01-06", overdueSince: null }],
    ["a pause that ended before the date", timing("2026-12-06", 30, "2026-12-01"), { next: "2027-01-06", overdueSince: "2026-12-06" }],
    ["a pause still running", timing("2026-12-20", 30, "2027-02-01"), { next: "2027-02-20", overdueSince: null }],
    ["an interval of no days that passed", timing("2026-12-06", 0), { next: null, overdueSince: "2026-12-06" }],
    ["an unreadable date", timing("", 30), { next: null, overdueSince: null }],
    ["a switched-off payment owes nothing", timing("2026-12-06", 30, null, false), { next: "2027-01-06", overdueSince: null }],
    ["a pause that ended on the date", timing("2026-12-06", 30, "2026-12-06"), { next: "2027-01-06", overdueSince: null }],
    ["the first date after an ended pause, passed", timing("2026-11-01", 30, "2026-11-20"), { next: "2027-01-01", overdueSince: "2026-12-01" }],
    ["owed once from the first date after the pause", timing("2026-09-01", 30, "2026-09-10"), { next: "2027-01-01", overdueSince: "2026-10-01" }],
    ["the first week after an ended pause, passed", timing("2026-11-30", 7, "2026-12-05"), { next: "2026-12-21", overdueSince: "2026-12-07" }],
    ["the first date after the pause is today", timing("2026-11-16", 30, "2026-12-15"), { next: "2026-12-16", overdueSince: null }],
    ["a pause running over a passed date", timing("2026-11-01", 30, "2026-12-20"), { next: "2027-01-01", overdueSince: null }],
    ["a pause running through today", timing("2026-11-01", 30, "2026-12-16"), { next: "2027-01-01", overdueSince: null }],
    ["a single date inside an ended pause", timing("2026-12-06", 0, "2026-12-10"), { next: null, overdueSince: null }],
  ])("the next date and what is overdue: %s", (_, r, due) => {
    expect({ next: nextDate(r, "2026-12-16"), overdueSince: overdueSince(r, "2026-12-16") }).toEqual(due);
  });

  it("the next date is the first one the window expects", () => {
    for (const r of [timing("2026-12-06", 30), timing("2026-10-31", 91), timing("2026-12-01", 7, "2026-12-20"), timing("2025-02-28", 365)]) {
      expect(expectedDates(r, "2026-12-16", "2028-12-31")[0]).toBe(nextDate(r, "2026-12-16"));
    }
  });
});
