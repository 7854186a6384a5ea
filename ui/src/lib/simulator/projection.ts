// The wealth simulator: today's balance from the real transactions, the typical month from the
// last complete months, changed by the sliders, plus one-time events, carried forward month by
// month. A scenario is this configuration, stored as JSON text of the front end's own.
import type { Tx } from "../api/records";
import { monthOf, shiftMonth } from "../dashboard/stats";
import { roundMoney, sumMoney, toCents } from "../money";

export const kMinMonths = 6;
export const kMaxMonths = 36;
export const kSliderLimit = 100; // percent either way

export interface OneTimeEvent {
  month: number; // 1 = the first simulated month
  amount: number; // positive
  type: "in" | "out";
  label: string;
}

export interface SimConfig {
  months: number;
  incomeChange: number; // percent, -100 to +100
  expenseChange: number;
  events: OneTimeEvent[];
}

export const defaultConfig: SimConfig = { months: 12, incomeChange: 0, expenseChange: 0, events: [] };

export interface Baseline {
  balance: number;
  monthlyIncome: number;
  monthlyExpenses: number;
  firstMonth: string; // the first simulated month, "YYYY-MM"
  basedOn: number; // how many months the averages come from
}

// The averages of the last `lookback` complete months before the current one that hold
// bookings; the current month is still running and would pull the averages down.
export function baseline(txs: readonly Tx[], today: string, lookback = 6): Baseline {
  const current = monthOf(today);
  let balanceCents = 0;
  const perMonth = new Map<string, { income: number; expenses: number }>();
  for (const tx of txs) {
    balanceCents += toCents(tx.type === "in" ? tx.amount : -tx.amount);
    const m = monthOf(tx.date);
    if (m >= current) continue;
    const e = perMonth.get(m) ?? { income: 0, expenses: 0 };
    // In cents, as the bookings are shown.
    if (tx.type === "in") e.income += toCents(tx.amount);
    else e.expenses += toCents(tx.amount);
    perMonth.set(m, e);
  }
  const months = [...perMonth.keys()].sort().reverse().slice(0, lookback);
  const sum = months.reduce(
    (s, m) => ({ income: s.income + perMonth.get(m)!.income, expenses: s.expenses + perMonth.get(m)!.expenses }),
    { income: 0, expenses: 0 },
  );
  const n = months.length || 1;
  return {
    balance: balanceCents / 100,
    monthlyIncome: sum.income / n / 100,
    monthlyExpenses: sum.expenses / n / 100,
    firstMonth: shiftMonth(current, 1),
    basedOn: months.length,
  };
}

export interface ProjectedMonth {
  month: string;
  income: number;
  expenses: number;
  balance: number; // at the month's end
}

export function clampConfig(config: SimConfig): SimConfig {
  const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Number.isFinite(v) ? v : 0));
  const months = Math.round(clamp(config.months, kMinMonths, kMaxMonths));
  return {
    months,
    incomeChange: clamp(config.incomeChange, -kSliderLimit, kSliderLimit),
    expenseChange: clamp(config.expenseChange, -kSliderLimit, kSliderLimit),
    events: config.events.filter((e) => e.amount > 0 && e.month >= 1 && e.month <= months),
  };
}

export function project(base: Baseline, input: SimConfig): ProjectedMonth[] {
  const config = clampConfig(input);
  // Whole cents, as money is booked.
  const income = roundMoney(base.monthlyIncome * (1 + config.incomeChange / 100));
  const expenses = roundMoney(base.monthlyExpenses * (1 + config.expenseChange / 100));
  const out: ProjectedMonth[] = [];
  let balance = base.balance;
  for (let i = 1; i <= config.months; i++) {
    const events = config.events.filter((e) => e.month === i);
    const inc = sumMoney([income, ...events.filter((e) => e.type === "in").map((e) => e.amount)]);
    const exp = sumMoney([expenses, ...events.filter((e) => e.type !== "in").map((e) => e.amount)]);
    balance = sumMoney([balance, inc, -exp]);
    out.push({ month: shiftMonth(base.firstMonth, i - 1), income: inc, expenses: exp, balance });
  }
  return out;
}

export function configText(config: SimConfig): string {
  return JSON.stringify(clampConfig(config));
}

// A stored scenario's configuration; anything unreadable falls back to the defaults.
export function parseConfig(text: string): SimConfig {
  try {
    const v = JSON.parse(text) as Partial<SimConfig>;
    const events = Array.isArray(v.events)
      ? v.events
          .filter((e): e is OneTimeEvent => !!e && typeof e === "object")
          .map((e) => ({
            month: Math.round(Number(e.month)),
            amount: Math.abs(Number(e.amount)),
            type: e.type === "in" ? ("in" as const) : ("out" as const),
            label: typeof e.label === "string" ? e.label : "",
          }))
      : [];
    return clampConfig({
      months: Number(v.months ?? defaultConfig.months),
      incomeChange: Number(v.incomeChange ?? 0),
      expenseChange: Number(v.expenseChange ?? 0),
      events,
    });
  } catch {
    return { ...defaultConfig, events: [] };
  }
}
