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

  it("gives each category one colour: its own, else one of the ring's that no other category has", () => {
    const colors = categoryColors([
      { name: "Miete", color: "" }, { name: "Lebensmittel", color: "#f59e0b" }, { name: "Freizeit", color: "" },
      { name: "Gehalt", color: ring[3].toUpperCase() },
    ]);
    expect([...colors.keys()]).toEqual(["Miete", "Lebensmittel", "Freizeit", "Gehalt"]);
    expect(colors.get("Lebensmittel")).toBe("#f59e0b");
    expect(colors.get("Gehalt")).toBe(ring[3].toUpperCase());
    const fromRing = [colors.get("Miete"), colors.get("Freizeit")];
    expect(fromRing.every((c) => ring.includes(c!) && c !== ring[3])).toBe(true);
    expect(new Set(fromRing).size).toBe(2);
    expect(categoryColor("Freizeit", colors)).toBe(colors.get("Freizeit"));
    // One the list does not hold yet keeps a colour of the ring, the same each time.
    expect(ring).toContain(categoryColor("Neu", colors));
    expect(categoryColor("Neu", colors)).toBe(categoryColor("Neu", new Map()));
  });

  // The list puts the most booked first: a booking that moves a category up or down the list
  // leaves every colour as it was.
  it("keeps each category's colour whatever the order of the list", () => {
    const names = ["Lebensmittel", "Freizeit", "Gehalt", "Miete", "Nebenkosten", "Sonstiges", "Versicherungen"];
    const colorsOf = (order: string[]) => Object.fromEntries(categoryColors(order.map((name) => ({ name, color: "" }))));
    const first = colorsOf(names);
    expect(colorsOf([...names].reverse())).toEqual(first);
    expect(colorsOf(["Sonstiges", ...names.filter((n) => n !== "Sonstiges")])).toEqual(first);
    expect(new Set(Object.values(first)).size).toBe(names.length);
  });

  it("gives the first categories colours of their own", () => {
    const names = Array.from({ length: ring.length }, (_, i) => ({ name: `K${i}`, color: "" }));
    expect(new Set(categoryColors(names).values()).size).toBe(ring.length);
  });
});
