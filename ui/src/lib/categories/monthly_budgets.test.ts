import { afterEach, describe, expect, it } from "vitest";
import { FakeBridge } from "../../test/fake_bridge";
import { Client } from "../api/client";
import type { MonthlyBudget } from "../api/records";
import { ScreenLoad } from "../screen_load.svelte";
import { api, useClient } from "../services.svelte";
import { monthlyListShown } from "./monthly_budgets";

const march: MonthlyBudget = { month: "2026-03", limit: 1800, notes: "" };

describe("the monthly budgets' list", () => {
  afterEach(() => useClient(new Client(undefined)));

  // The list as the screen loads it: each answer from `replies` in turn, a string as a failure.
  function listLoad(replies: (readonly MonthlyBudget[] | string)[]) {
    let budgets: MonthlyBudget[] = [];
    const bridge = new FakeBridge({
      monthly_budget_list: () => {
        const reply = replies.shift();
        if (typeof reply === "string") throw reply;
        return reply;
      },
      log_frontend: () => null,
    });
    useClient(new Client(bridge));
    const load = new ScreenLoad("monthly_budget_list", async () => {
      budgets = await api().call("monthly_budget_list");
    });
    return { load, shown: () => monthlyListShown(load, budgets.length) };
  }

  it.each([
    ["an empty list", "none", [[]]],
    ["a list", "rows", [[march]]],
    ["a list that could not be loaded", "failed", ["Datenbank ist gesperrt. Bitte zuerst entsperren."]],
    ["a list that could not be loaded again", "failed", [[march], "database is locked"]],
    ["a list loaded again after a failure", "none", ["database is locked", []]],
  ] as const)("%s shows %s", async (_, shown, replies) => {
    const list = listLoad([...replies]);
    expect(list.shown()).toBe("busy");
    for (let i = 0; i < replies.length; i++) await list.load.run();
    expect(list.shown()).toBe(shown);
  });
});
