// Colours for charts. A series is drawn in one of the theme's own colours or in a colour of the
// ring, each of which stands out from the panel behind the chart in every theme (a contrast of
// 3:1 at least). A category has one colour everywhere, in the charts, the table and its dialog:
// its own where it has one, else the ring's colour for its place in the list of categories.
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

// Every category's colour, from the list the native side gives (the same list on every screen).
export function categoryColors(categories: readonly ColoredCategory[]): Map<string, string> {
  return new Map(categories.map((c, i) => [c.name, c.color || ring[i % ring.length]]));
}

// A name the list does not know yet (booked since it was read) still keeps one colour.
export function categoryColor(name: string, colors: ReadonlyMap<string, string>): string {
  const known = colors.get(name);
  if (known) return known;
  let hash = 0;
  for (const ch of name) hash = (hash * 31 + ch.codePointAt(0)!) >>> 0;
  return ring[hash % ring.length];
}
