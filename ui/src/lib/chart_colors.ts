// Colours for charts. A series is drawn in one of the theme's own colours or in a colour of the
// ring, each of which stands out from the panel behind the chart in every theme (a contrast of
// 3:1 at least). A category has one colour everywhere, in the charts, the table and its dialog:
// the one the user picked, else the ring's colour it was given when it first came.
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

// The places of the ring that no colour of `taken` holds.
function freeSlots(taken: Iterable<string>): Set<number> {
  const free = new Set(ring.keys());
  for (const color of taken) free.delete(ring.indexOf(color.toLowerCase()));
  return free;
}

// The ring's place for a name: the one its name points to, or the next free one after it; once
// every place is taken, names share colours again.
function slotFor(name: string, free: ReadonlySet<number>): number {
  const slot = ringSlot(name);
  return Array.from({ length: ring.length }, (_, k) => (slot + k) % ring.length).find((i) => free.has(i)) ?? slot;
}

// Every category's colour, from the list the native side gives (the same list on every screen)
// and the colours given before (`given`, by name, kept by the caller): the colour the user picked,
// else the one it was given. Each one without either takes the ring's colour its name points to,
// or the next one no other category has, so that no colour moves from one category to another
// as categories come and go. Names are served in the order of their letters, whatever the
// language: the same names get the same colours, also in the order the list comes in (the most
// booked first).
export function categoryColors(
  categories: readonly ColoredCategory[],
  given: ReadonlyMap<string, string> = new Map(),
): Map<string, string> {
  const shown = new Map<string, string>();
  for (const c of categories) {
    const color = c.color || given.get(c.name);
    if (color) shown.set(c.name, color);
  }
  const free = freeSlots(shown.values());
  const names = categories.filter((c) => !shown.has(c.name)).map((c) => c.name).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  for (const name of names) {
    const slot = slotFor(name, free);
    free.delete(slot);
    shown.set(name, ring[slot]);
  }
  return new Map(categories.map((c) => [c.name, shown.get(c.name)!]));
}

// A name the list does not know yet (booked since it was read) is drawn in the colour it will
// be given once the list holds it: the first free one from the place its name points to.
export function categoryColor(name: string, colors: ReadonlyMap<string, string>): string {
  return colors.get(name) ?? ring[slotFor(name, freeSlots(colors.values()))];
}
