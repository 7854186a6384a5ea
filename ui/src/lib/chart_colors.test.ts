import { describe, expect, it } from "vitest";
import { categoryColor, categoryColors, ring, seriesKeys } from "./chart_colors";
import { palettes, themeNames } from "./theme";

// WCAG 2 relative luminance and contrast of two "#rrggbb" colours.
function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a: string, b: string) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};

describe("chart colours", () => {
  // Charts stand on a panel, whose background is the theme's surface.
  it.each(themeNames)("every series stands out from the chart's background in %s", (name) => {
    const p = palettes[name];
    const series = [...seriesKeys.map((k) => [k, p[k]] as const), ...ring.map((c) => [c, c] as const)];
    const weak = series.filter(([, color]) => contrast(color, p.surface) < 3).map(([label, color]) => `${label} ${contrast(color, p.surface).toFixed(2)}`);
    expect(weak).toEqual([]);
  });

  it("gives each category one colour: its own, else the ring's for its place", () => {
    const colors = categoryColors([
      { name: "Miete", color: "" }, { name: "Lebensmittel", color: "#f59e0b" }, { name: "Freizeit", color: "" },
    ]);
    expect([...colors]).toEqual([["Miete", ring[0]], ["Lebensmittel", "#f59e0b"], ["Freizeit", ring[2]]]);
    expect(categoryColor("Freizeit", colors)).toBe(ring[2]);
    // One the list does not hold yet keeps a colour of the ring, the same each time.
    expect(ring).toContain(categoryColor("Neu", colors));
    expect(categoryColor("Neu", colors)).toBe(categoryColor("Neu", new Map()));
  });

  it("gives the first categories colours of their own", () => {
    const names = Array.from({ length: ring.length }, (_, i) => ({ name: `K${i}`, color: "" }));
    expect(new Set(categoryColors(names).values()).size).toBe(ring.length);
  });
});
