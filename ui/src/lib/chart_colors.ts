// Colours for charts. A series is drawn in one of the theme's own colours or in a colour of the
// ring, each of which stands out from the panel behind the chart in every theme (a contrast of
// 3:1 at least). A category has one colour everywhere, in the charts, the table and its dialog:
// its own where it has one, else a colour of the ring that goes by its name.
import { palettes, type Palette } from "./theme";

// Mid tones: dark enough for the white panel, light enough for the dark ones.
export const ring = ["#4f7cff", "#d97706", "#16a34a", "#e11d48", "#8b5cf6", "#0891b2", "#ea580c", "#65a30d", "#db2777", "#64748b"];

// The theme colours a series may be drawn in ("muted" for the month before and for the rest).
export const seriesKeys = ["accent", "income", "expense", "muted"] as const satisfies readonly (keyof Palette)[];
export type SeriesKey = (typeof seriesKeys)[number];

export function themeColor(property: string, fallback: string): string {
  if (typeof document === "undefined") return fallback;
  return getComputedStyle(document.documentElement).getPropertyValue(property).trim() || fallback;
}

export function seriesColor(key: SeriesKey): string {
  return themeColor(`--${key}`, palettes.ivory[key]);
}

export interface ColoredCategory {
  name: string;
  color: string;
}

// The ring's place a name points to.
function ringSlot(name: string): number {
  let hash = 0;
  for (const ch of name) hash = (hash * 31 + ch.codePointAt(0)!) >>> 0;
  return hash % ring.length;
}

// Every category's colour, from the list the native side gives (the same list on every screen).
// The list comes with the most booked first, so a colour for a place in it would pass to another
// category as bookings come and go. Each category without a colour of its own takes the ring's
// colour its name points to, or the next one no other category has; names are served in the
// order of their letters, whatever the language, so the same names always get the same colours.
export function categoryColors(categories: readonly ColoredCategory[]): Map<string, string> {
  const free = new Set(ring.keys());
  for (const c of categories) free.delete(ring.indexOf(c.color.toLowerCase()));
  const fromRing = new Map<string, string>();
  const names = categories.filter((c) => !c.color).map((c) => c.name).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  for (const name of names) {
    const slot = ringSlot(name);
    const next = Array.from({ length: ring.length }, (_, k) => (slot + k) % ring.length).find((i) => free.has(i));
    if (next !== undefined) free.delete(next);
    fromRing.set(name, ring[next ?? slot]);
  }
  return new Map(categories.map((c) => [c.name, c.color || fromRing.get(c.name)!]));
}

// A name the list does not know yet (booked since it was read) still keeps one colour.
export function categoryColor(name: string, colors: ReadonlyMap<string, string>): string {
  return colors.get(name) ?? ring[ringSlot(name)];
}
