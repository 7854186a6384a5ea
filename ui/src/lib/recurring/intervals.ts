// The intervals of recurring payments as people name them; any other number of days is said
// as such.
import { t, tn } from "../i18n/i18n.svelte";
import type { MessageKey } from "../i18n/messages";

export const intervalPresets: readonly number[] = [7, 14, 30, 60, 90, 365];
const names: Record<number, MessageKey> = {
  7: "rec.weekly",
  14: "rec.fortnightly",
  30: "rec.monthly",
  60: "rec.bimonthly",
  90: "rec.quarterly",
  365: "rec.yearly",
};

export function intervalText(days: number): string {
  const key = names[days];
  return key ? t(key) : tn("rec.everyDays", days);
}
