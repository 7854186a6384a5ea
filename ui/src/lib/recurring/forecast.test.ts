import { describe, expect, it } from "vitest";
import type { Recurring } from "../api/records";
import { forecast, mergeDetected } from "./forecast";

let id = 0;
const rec = (over: Partial<Recurring>): Recurring => ({
  id: ++id, desc_pattern: "miete wohnung", category: "Miete", avg_amount: 800, type: "out", interval_days: 30,
  last_seen: "2024-03-01", next_expected: "2024-03-31", confidence: 0.9, active: true, account_id: 1, paused_until: null,
  ...over,
});

describe("recurring payment forecast", () => {
  it("lists every expected date in the window and sums both directions", () => {
    const f = forecast([rec({}), rec({ desc_pattern: "gehalt", type: "in", avg_amount: 2500, next_expected: "2024-03-28" })], "2024-03-20", 30);
    expect(f.items.map((i) => [i.date, i.recurring.desc_pattern])).toEqual([["2024-03-28", "gehalt"], ["2024-03-31", "miete wohnung"]]);
    expect([f.income, f.expenses, f.net]).toEqual([2500, 800, 1700]);
    expect(forecast([rec({})], "2024-03-20", 90).items.map((i) => i.date)).toEqual(["2024-03-31", "2024-04-30", "2024-05-31"]);
  });

  it("lists a weekly payment every week of the window", () => {
    const f = forecast([rec({ interval_days: 7, next_expected: "2026-12-18", avg_amount: 4.99 })], "2026-12-16", 90);
    expect(f.items.length).toBe(13);
    expect([f.items[0].date, f.items.at(-1)?.date]).toEqual(["2026-12-18", "2027-03-12"]);
  });

  it("sums the amounts as listed, to the cent", () => {
    const f = forecast([
      rec({ desc_pattern: "abo", interval_days: 7, next_expected: "2026-12-17", avg_amount: 4.334 }),
      rec({ desc_pattern: "strom", next_expected: "2026-12-20", avg_amount: 20.335 }),
      rec({ desc_pattern: "zeitung", next_expected: "2026-12-21", avg_amount: 10.3349 }),
      rec({ desc_pattern: "gehalt", type: "in", next_expected: "2026-12-28", avg_amount: 1412.755 }),
    ], "2026-12-16", 30);
    expect(f.items.map((i) => i.amount)).toEqual([4.33, 20.34, 10.33, 4.33, 1412.76, 4.33, 4.33, 4.33]);
    expect([f.income, f.expenses, f.net]).toEqual([1412.76, 52.32, 1360.44]);
  });

  it("moves a passed date on by whole intervals and skips a pause", () => {
    expect(forecast([rec({ next_expected: "2024-01-01" })], "2024-03-20", 30).items.map((i) => [i.date, i.overdueSince])).toEqual([
      ["2024-03-20", "2024-01-01"], ["2024-04-01", null]]);
    expect(forecast([rec({ paused_until: "2024-04-15" })], "2024-03-20", 60).items.map((i) => i.date)).toEqual(["2024-04-30"]);
  });

  it("leaves out switched-off payments and unreadable dates", () => {
    const off = [rec({ active: false }), rec({ active: false, next_expected: "2024-03-03" }), rec({ next_expected: "bald" })];
    expect(forecast(off, "2024-03-20", 90)).toEqual({ items: [], income: 0, expenses: 0, net: 0 });
  });

  // Rent expected on 3 December and not booked; today is 16 December.
  it.each([
    ["counted once, its next dates to come after it", rec({ next_expected: "2026-12-03" }), 30,
      [["2026-12-16", "2026-12-03"], ["2027-01-03", null]], 1600],
    ["the same in the 90 days", rec({ next_expected: "2026-12-03" }), 90,
      [["2026-12-16", "2026-12-03"], ["2027-01-03", null], ["2027-02-03", null], ["2027-03-03", null]], 3200],
    ["a weekly payment owed once, however many weeks passed", rec({ interval_days: 7, next_expected: "2026-11-29" }), 30,
      [["2026-12-16", "2026-11-29"], ["2026-12-20", null], ["2026-12-27", null], ["2027-01-03", null], ["2027-01-10", null]], 4000],
    ["owed beside the date due today", rec({ interval_days: 7, next_expected: "2026-12-09" }), 7,
      [["2026-12-16", "2026-12-09"], ["2026-12-16", null], ["2026-12-23", null]], 2400],
    ["one that comes once, owed", rec({ interval_days: 0, next_expected: "2026-12-03" }), 90, [["2026-12-16", "2026-12-03"]], 800],
    ["not owed when the date passed during a pause", rec({ next_expected: "2026-12-03", paused_until: "2026-12-20" }), 30,
      [["2027-01-03", null]], 800],
    ["owed when the pause had ended before the date", rec({ next_expected: "2026-12-03", paused_until: "2026-12-01" }), 30,
      [["2026-12-16", "2026-12-03"], ["2027-01-03", null]], 1600],
    ["not owed while switched off", rec({ next_expected: "2026-12-03", active: false }), 90, [], 0],
    ["owed from the first date after a pause that ended", rec({ next_expected: "2026-11-01", paused_until: "2026-11-20" }), 30,
      [["2026-12-16", "2026-12-01"], ["2027-01-01", null]], 1600],
    ["the same in the 90 days", rec({ next_expected: "2026-11-01", paused_until: "2026-11-20" }), 90,
      [["2026-12-16", "2026-12-01"], ["2027-01-01", null], ["2027-02-01", null], ["2027-03-01", null]], 3200],
    ["not owed while the pause runs", rec({ next_expected: "2026-11-01", paused_until: "2026-12-20" }), 30,
      [["2027-01-01", null]], 800],
    ["nothing owed on the day it is expected", rec({ next_expected: "2026-12-16" }), 31, [["2026-12-16", null], ["2027-01-16", null]], 1600],
  ])("a payment whose date passed: %s", (_, r, days, lines, expenses) => {
    const f = forecast([r], "2026-12-16", days);
    expect(f.items.map((i) => [i.date, i.overdueSince])).toEqual(lines);
    expect([f.income, f.expenses, f.net]).toEqual([0, expenses, 0 - expenses]);
  });

  it("lists what is owed first and sums it with the rest, to the cent", () => {
    const f = forecast([
      rec({ desc_pattern: "abo", interval_days: 7, next_expected: "2026-12-16", avg_amount: 4.335 }),
      rec({ desc_pattern: "fitness", next_expected: "2026-12-06", avg_amount: 29.995 }),
      rec({ desc_pattern: "gehalt", type: "in", next_expected: "2026-11-30", avg_amount: 1412.755 }),
    ], "2026-12-16", 30);
    expect(f.items.map((i) => [i.date, i.recurring.desc_pattern, i.amount])).toEqual([
      ["2026-12-16", "fitness", 30], ["2026-12-16", "gehalt", 1412.76], ["2026-12-16", "abo", 4.34], ["2026-12-23", "abo", 4.34],
      ["2026-12-30", "abo", 4.34], ["2026-12-30", "gehalt", 1412.76], ["2027-01-06", "abo", 4.34], ["2027-01-06", "fitness", 30],
      ["2027-01-13", "abo", 4.34],
    ]);
    expect([f.income, f.expenses, f.net]).toEqual([2825.52, 81.7, 2743.82]);
  });

  it("keeps the user's switch and category when detecting again, and hand-made payments", () => {
    const kept = rec({ active: false, category: "Wohnen", confidence: 0.8 });
    const manual = rec({ desc_pattern: "zeitung", confidence: 1 });
    const gone = rec({ desc_pattern: "alt", confidence: 0.5 });
    const merged = mergeDetected([kept, manual, gone], [rec({ id: 0, avg_amount: 810 }), rec({ id: 0, desc_pattern: "neu" })]);
    expect(merged.map((r) => [r.desc_pattern, r.active, r.category, r.avg_amount])).toEqual([
      ["miete wohnung", false, "Wohnen", 810],
      ["neu", true, "Miete", 800],
      ["zeitung", true, "Miete", 800],
    ]);
  });
});
