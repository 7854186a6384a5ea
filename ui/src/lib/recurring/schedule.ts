// When a recurring payment is expected: from its next expected date on, in steps of its interval.
// A payment of a month, a quarter or a year comes on the same day of the month each time (the
// month's last day where the month is shorter), so that rent paid on the 2nd stays on the 2nd;
// any other interval counts days. A date that passed without a booking is overdue; a paused
// payment skips the dates up to the end of its pause, and owes the first one after it once that
// has passed.
import type { Recurring } from "../api/records";

export type Step = { months: number } | { days: number };

// The intervals people mean as months: a month is 28 to 31 days long, three of them 89 to 92.
export function stepOf(intervalDays: number): Step {
  if (intervalDays >= 28 && intervalDays <= 31) return { months: 1 };
  if (intervalDays >= 89 && intervalDays <= 92) return { months: 3 };
  if (intervalDays === 365 || intervalDays === 366) return { months: 12 };
  return { days: intervalDays };
}

const dayMs = 86_400_000;

// A stored date "YYYY-MM-DD" as a day number (UTC milliseconds), or null.
export function parseDay(iso: string | null | undefined): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso ?? "");
  if (!m) return null;
  const day = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  // 2024-02-30 is no date.
  return new Date(day).getUTCDate() === Number(m[3]) ? day : null;
}

export const isoDay = (day: number) => new Date(day).toISOString().slice(0, 10);
export const addDays = (day: number, days: number) => day + days * dayMs;

function addMonths(anchor: number, months: number): number {
  const a = new Date(anchor);
  const total = a.getUTCFullYear() * 12 + a.getUTCMonth() + months;
  const year = Math.floor(total / 12);
  const month = total - year * 12;
  const last = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return Date.UTC(year, month, Math.min(a.getUTCDate(), last));
}

// The k-th date from the anchor (the 0th is the anchor itself); always counted from the anchor,
// never from the date before, so that 31 Jan gives 29 Feb and then 31 Mar.
function nth(anchor: number, step: Step, k: number): number {
  return "months" in step ? addMonths(anchor, k * step.months) : addDays(anchor, k * step.days);
}

// The first k whose date is `from` or later.
function firstFrom(anchor: number, step: Step, from: number): number {
  if (from <= anchor) return 0;
  let k: number;
  if ("months" in step) {
    const a = new Date(anchor);
    const f = new Date(from);
    const months = (f.getUTCFullYear() - a.getUTCFullYear()) * 12 + f.getUTCMonth() - a.getUTCMonth();
    k = Math.max(0, Math.floor((months - 1) / step.months));
  } else {
    k = Math.ceil((from - anchor) / (step.days * dayMs));
  }
  while (nth(anchor, step, k) < from) k++;
  return k;
}

type Timing = Pick<Recurring, "next_expected" | "interval_days" | "paused_until">;

// The dates from `from` to `to` (both days included) on which the payment is expected.
export function expectedDates(r: Timing, from: string, to: string): string[] {
  const anchor = parseDay(r.next_expected);
  const start = parseDay(from);
  const end = parseDay(to);
  if (anchor === null || start === null || end === null) return [];
  const paused = parseDay(r.paused_until);
  const first = paused === null ? start : Math.max(start, addDays(paused, 1));
  if (r.interval_days <= 0) return anchor >= first && anchor <= end ? [isoDay(anchor)] : [];
  const step = stepOf(r.interval_days);
  const dates: string[] = [];
  for (let k = firstFrom(anchor, step, first); ; k++) {
    const day = nth(anchor, step, k);
    if (day > end) break;
    dates.push(isoDay(day));
  }
  return dates;
}

// The first expected date on `from` or later that no pause holds back; null when none comes.
function firstDateFrom(r: Timing, from: number): number | null {
  const anchor = parseDay(r.next_expected);
  if (anchor === null) return null;
  const paused = parseDay(r.paused_until);
  const first = paused === null ? from : Math.max(from, addDays(paused, 1));
  if (r.interval_days <= 0) return anchor >= first ? anchor : null;
  const step = stepOf(r.interval_days);
  return nth(anchor, step, firstFrom(anchor, step, first));
}

// The next date from today on, after the pause; null when none comes.
export function nextDate(r: Timing, today: string): string | null {
  const now = parseDay(today);
  const next = now === null ? null : firstDateFrom(r, now);
  return next === null ? null : isoDay(next);
}

// The first expected date that passed without a booking while the payment was followed: the
// expected date itself, or, when a pause held that back, the first date after the pause once it
// has passed. Dates inside a pause are never owed; null when nothing is owed.
export function overdueSince(r: Timing & Pick<Recurring, "active">, today: string): string | null {
  const anchor = parseDay(r.next_expected);
  const now = parseDay(today);
  if (!r.active || anchor === null || now === null || anchor >= now) return null;
  const owed = firstDateFrom(r, anchor);
  return owed !== null && owed < now ? isoDay(owed) : null;
}
