import { afterEach, describe, expect, it } from "vitest";
import { FakeBridge } from "../../test/fake_bridge";
import { Client } from "../api/client";
import type { MonthlyBudget, Tx } from "../api/records";
import { useClient } from "../services.svelte";
import { AnalysisData } from "./analysis_data.svelte";

const rent: Tx = { id: 1, date: "2026-03-01", desc: "Miete", category: "Wohnen", amount: 950, type: "out", account_id: 1, goal_id: 0 };

// A command's answer held back until the test lets it go.
function heldBack<T>() {
  let release!: (value: T) => void;
  const answer = new Promise<T>((r) => (release = r));
  return { answer, release };
}

describe("the analysis' data", () => {
  afterEach(() => useClient(new Client(undefined)));

  // A profile whose bookings fail to load first; the month's limit of each load is held back.
  function profile() {
    let bookingsFail = true;
    const limits: { release: (budget: MonthlyBudget | null) => void }[] = [];
    useClient(new Client(new FakeBridge({
      get_all_tx: () => {
        if (bookingsFail) throw "Datenbank ist gesperrt. Bitte zuerst entsperren.";
        return [rent];
      },
      categories_get_budgets: () => [],
      get_all_goals: () => [],
      recurrings_get_all: () => [],
      monthly_budget_get: () => {
        const limit = heldBack<MonthlyBudget | null>();
        limits.push(limit);
        return limit.answer;
      },
      get_setting: () => "false",
      log_frontend: () => null,
    })));
    return { limits, loadBookings: () => (bookingsFail = false) };
  }

  // Lets the page's pending answers come, as far as they are not held back.
  const answered = () => new Promise((r) => setTimeout(r, 0));

  it("is incomplete again during a retry, until what follows the insights has come", async () => {
    const p = profile();
    const data = new AnalysisData("2026-03");
    const first = data.run();
    await answered();
    expect([data.loaded, data.error !== "", data.complete]).toEqual([true, true, false]);
    p.limits[0].release(null);
    await first;
    expect(data.complete).toBe(true);

    p.loadBookings();
    const retry = data.run();
    expect(data.complete).toBe(false);
    await answered();
    expect([data.error, data.txs, data.complete]).toEqual(["", [rent], false]);
    p.limits[1].release({ month: "2026-03", limit: 800, notes: "" });
    await retry;
    expect([data.monthLimit, data.assistantOn, data.complete]).toEqual([800, false, true]);
  });
});
