// What the active recurring payments bring in the coming days: every expected date within the
// window, from the next expected date on in steps of the payment's interval. A date that has
// already passed without a booking moves on by whole intervals; a paused payment skips the dates
// up to the end of its pause.
import type { Recurring } from "../api/records";

export interface ForecastItem {
  date: string;
  recurring: Recurring;
}

export interface Forecast {
  items: ForecastItem[];
  income: number;
  expenses: number;
  net: number;
}

const dayMs = 86_400_000;
const parse = (iso: string) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
};
const iso = (ms: number) => new Date(ms).toISOString().slice(0, 10);

export function forecast(recurrings: readonly Recurring[], today: string, days: number): Forecast {
  const start = parse(today);
  const items: ForecastItem[] = [];
  if (start === null) return { items, income: 0, expenses: 0, net: 0 };
  const end = start + days * dayMs; // the window holds today and the next `days` days
  for (const r of recurrings) {
    if (!r.active) continue;
    let at = parse(r.next_expected);
    if (at === null) continue;
    const step = r.interval_days * dayMs;
    const pausedUntil = r.paused_until ? parse(r.paused_until) : null;
    if (step > 0) {
      if (at < start) at += Math.ceil((start - at) / step) * step;
      if (pausedUntil !== null && at <= pausedUntil) at += (Math.floor((pausedUntil - at) / step) + 1) * step;
    } else if (at < start || (pausedUntil !== null && at <= pausedUntil)) continue;
    for (; at <= end; at += step) {
      items.push({ date: iso(at), recurring: r });
      if (step <= 0) break;
    }
  }
  items.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.recurring.desc_pattern.localeCompare(b.recurring.desc_pattern)));
  let income = 0;
  let expenses = 0;
  for (const { recurring } of items) {
    if (recurring.type === "in") income += recurring.avg_amount;
    else expenses += recurring.avg_amount;
  }
  return { items, income, expenses, net: income - expenses };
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
