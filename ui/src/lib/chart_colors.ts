// Colours for charts: a category's own colour where it has one, else one from a fixed ring,
// and the theme's text and line colours read from the page's custom properties.
export const ring = ["#4f7cff", "#f59e0b", "#16a34a", "#e11d48", "#8b5cf6", "#0891b2", "#ea580c", "#65a30d", "#db2777", "#64748b"];

export function categoryColor(name: string, own: ReadonlyMap<string, string>, position: number): string {
  return own.get(name) || ring[position % ring.length];
}

export function themeColor(property: string, fallback: string): string {
  if (typeof document === "undefined") return fallback;
  return getComputedStyle(document.documentElement).getPropertyValue(property).trim() || fallback;
}
