// A savings goal's progress: what is saved (the amount entered plus the bookings linked to the
// goal), the share of the target, and what is left to save each month until the deadline.
import type { Goal, Tx } from "../api/records";
import { sumMoney } from "../money";

export const goalTypes = ["save", "debt"] as const;
export type GoalType = (typeof goalTypes)[number];

export interface GoalProgress {
  saved: number;
  linked: number; // of it, from linked bookings
  remaining: number;
  percent: number; // 0 to 100
  monthlyNeed: number | null; // null once the target is reached
  monthsLeft: number;
  overdue: boolean;
}

// Whole months from `today` to the deadline, counting a started month; at least 1.
export function monthsUntil(deadline: string, today: string): number {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(deadline);
  const t = /^(\d{4})-(\d{2})-(\d{2})$/.exec(today);
  if (!d || !t) return 1;
  let months = (Number(d[1]) - Number(t[1])) * 12 + (Number(d[2]) - Number(t[2]));
  if (Number(d[3]) > Number(t[3])) months++;
  return Math.max(1, months);
}

export function goalProgress(goal: Goal, linkedTx: readonly Tx[], today: string): GoalProgress {
  const linked = sumMoney(linkedTx.map((tx) => tx.amount));
  const saved = goal.current + linked;
  const remaining = Math.max(0, goal.target - saved);
  const percent = goal.target > 0 ? Math.min(100, Math.max(0, (saved / goal.target) * 100)) : saved > 0 ? 100 : 0;
  const overdue = /^\d{4}-\d{2}-\d{2}$/.test(goal.deadline) && goal.deadline < today && remaining > 0;
  const monthsLeft = overdue ? 1 : monthsUntil(goal.deadline, today);
  return { saved, linked, remaining, percent, monthlyNeed: remaining > 0 ? remaining / monthsLeft : null, monthsLeft, overdue };
}

// Milestones are stored as a JSON list of percentages of the target.
export function parseMilestones(text: string | null): number[] {
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return [];
    return [...new Set(value.filter((v): v is number => typeof v === "number" && v > 0 && v < 100))].sort((a, b) => a - b);
  } catch {
    return [];
  }
}

// "25, 50, 75" as typed in the form; null when any part is not a percentage between 0 and 100.
export function milestonesFromInput(text: string): number[] | null {
  const parts = text.replace(/%/g, " ").split(/[;\s]+|,\s+/).filter(Boolean);
  const values = parts.map((p) => Number(p.replace(",", ".")));
  if (values.some((v) => !Number.isFinite(v) || v <= 0 || v >= 100)) return null;
  return [...new Set(values)].sort((a, b) => a - b);
}

export function milestonesText(values: readonly number[]): string | null {
  return values.length ? JSON.stringify(values) : null;
}
