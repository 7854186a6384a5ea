// What the active recurring payments bring in the coming days: a payment still owed from a date
// that passed, due now, and every date within the window on which one is expected (see
// schedule.ts), with the amount as shown, to the cent; the figures are the sums of the amounts
// listed.
import type { Recurring } from "../api/records";
import { roundMoney, sumMoney } from "../money";
import { addDays, expectedDates, isoDay, overdueSince, parseDay } from "./schedule";

export interface ForecastItem {
  date: string; // the day it is due: today for a payment still owed
  overdueSince: string | null; // the date a payment still owed was expected on
  amount: number; // the payment's amount to the cent
  recurring: Recurring;
}

export interface Forecast {
  items: ForecastItem[];
  income: number;
  expenses: number;
  net: number;
}

// The day due, what is owed first on it, then the payments by name.
function byDueDate(a: ForecastItem, b: ForecastItem): number {
  if (a.date !== b.date) return a.date < b.date ? -1 : 1;
  if ((a.overdueSince === null) !== (b.overdueSince === null)) return a.overdueSince === null ? 1 : -1;
  return a.recurring.desc_pattern.localeCompare(b.recurring.desc_pattern);
}

export function forecast(recurrings: readonly Recurring[], today: string, days: number): Forecast {
  const start = parseDay(today);
  const items: ForecastItem[] = [];
  if (start === null) return { items, income: 0, expenses: 0, net: 0 };
  const end = isoDay(addDays(start, days)); // the window holds today and the next `days` days
  for (const r of recurrings) {
    if (!r.active) continue;
    const amount = roundMoney(r.avg_amount);
    // Owed once, however many of its dates passed; its dates to come follow as they would.
    const since = overdueSince(r, today);
    if (since !== null) items.push({ date: today, overdueSince: since, amount, recurring: r });
    for (const date of expectedDates(r, today, end)) items.push({ date, overdueSince: null, amount, recurring: r });
  }
  items.sort(byDueDate);
  const income = sumMoney(items.filter((i) => i.recurring.type === "in").map((i) => i.amount));
  const expenses = sumMoney(items.filter((i) => i.recurring.type !== "in").map((i) => i.amount));
  return { items, income, expenses, net: sumMoney([income, -expenses]) };
}

// After detecting again: the candidates replace the list, but a payment the user already keeps
// (same pattern and direction) keeps its switch, its pause and the changes made to it.
export function mergeDetected(existing: readonly Recurring[], detected: readonly Recurring[]): Recurring[] {
  const kept = new Map(existing.map((r) => [`${r.type}\u0000${r.desc_pattern}`, r]));
  const merged = detected.map((d) => {
    const old = kept.get(`${d.type}\u0000${d.desc_pattern}`);
    if (!old) return { ...d };
    kept.delete(`${d.type}\u0000${d.desc_pattern}`);
    return { ...d, category: old.category, active: old.active, paused_until: old.paused_until, account_id: old.account_id || d.account_id };
  });
  // Payments entered by hand (full confidence) stay even when detection no longer finds them.
  for (const r of kept.values()) if (r.confidence >= 1) merged.push({ ...r });
  return merged;
}
