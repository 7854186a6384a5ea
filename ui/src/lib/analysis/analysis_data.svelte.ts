// What the analysis screen loads: the bookings and category budgets its insights stand on, then
// what only adds to them (the month's limit changes them still) and to the assistant's context,
// and the assistant's setting, which decides whether its part (controls of its own) is shown.
//
// `loaded`: the first load has answered, with the insights' data or `error`. `complete`: what
// follows the insights has come too. Every load, a retry as well, starts incomplete, so that the
// insights say they are busy until all that changes them has come.
import type { Goal, Recurring, Tx } from "../api/records";
import { api, describe } from "../services.svelte";
import { settingKeys } from "../session.svelte";

export class AnalysisData {
  txs = $state.raw<Tx[]>([]);
  budgets = $state.raw<[string, number][]>([]);
  goals = $state.raw<Goal[]>([]);
  recurrings = $state.raw<Recurring[]>([]);
  monthLimit = $state<number | null>(null);
  assistantOn = $state<boolean | null>(null);
  error = $state("");
  loaded = $state(false);
  complete = $state(false);

  // month: "YYYY-MM", whose limit the insights weigh.
  constructor(private readonly month: string) {}

  // A bound function: it stands as a retry button's handler.
  readonly run = async (): Promise<void> => {
    const client = api();
    this.complete = false;
    try {
      [this.txs, this.budgets] = await Promise.all([client.call("get_all_tx"), client.call("categories_get_budgets")]);
      this.error = "";
    } catch (err) {
      this.error = describe(err, "analysis");
    } finally {
      this.loaded = true;
    }
    // What only adds to the context must not keep the insights away.
    this.goals = await client.call("get_all_goals").catch(() => []);
    this.recurrings = await client.call("recurrings_get_all").catch(() => []);
    this.monthLimit = await client.call("monthly_budget_get", { month: this.month }).then((b) => (b ? b.limit : null), () => null);
    this.assistantOn = await client.call("get_setting", { key: settingKeys.assistant }).then((v) => v === "true", () => false);
    this.complete = true;
  };
}
