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

  describe("a colour once given", () => {
    const uncolored = (names: string[]) => names.map((name) => ({ name, color: "" }));
    const four = ["Freizeit", "Gesundheit", "Lebensmittel", "Nebenkosten"];
    const before = categoryColors(uncolored(four));
    const student = ["Lebensmittel", "Miete", "Studium", "Bücher", "BAföG", "Nebenjob", "Mobilität", "Handy", "Freizeit", "Sonstiges"];

    // Each change lists the names after it; the colours given before are handed in again.
    it.each([
      ["a template", [...new Set([...four, ...student])]],
      ["one added by the form", [...four, "Handy"]],
      ["a booking under a new name, first in the list", ["BAföG", ...four]],
      ["another one deleted", four.filter((n) => n !== "Gesundheit")],
      ["another one renamed", [...four.filter((n) => n !== "Freizeit"), "Ausgehen"]],
    ])("stays after %s", (_change, names) => {
      const after = categoryColors(uncolored(names), before);
      const kept = names.filter((n) => before.has(n));
      expect(Object.fromEntries(kept.map((n) => [n, after.get(n)]))).toEqual(Object.fromEntries(kept.map((n) => [n, before.get(n)])));
      // While the ring has room, a new one takes a colour no other category has.
      const added = names.filter((n) => !before.has(n)).map((n) => after.get(n)!);
      const free = ring.filter((c) => !kept.some((n) => after.get(n) === c));
      expect(added.slice(0, free.length).every((c) => free.includes(c))).toBe(true);
      expect(new Set(added.slice(0, free.length)).size).toBe(Math.min(added.length, free.length));
    });

    it("gives way to the colour the user picks, which frees it for the next category", () => {
      const picked = categoryColors([{ name: "Gesundheit", color: "#123456" }, ...uncolored(["Freizeit", "Lebensmittel", "Nebenkosten", "Handy"])], before);
      expect(picked.get("Gesundheit")).toBe("#123456");
      expect(picked.get("Handy")).toBe(before.get("Gesundheit"));
    });

    // The dashboard draws a category booked since the list was read before the list knows it.
    it.each([
      ["while the ring has room", four],
      ["once every colour is taken", Array.from({ length: ring.length }, (_, i) => `K${i}`)],
    ])("is the one a name not listed yet is drawn in, %s", (_when, names) => {
      const colors = categoryColors(uncolored(names));
      for (const name of ["Handy", "BAföG", "Urlaub"]) {
        expect(categoryColor(name, colors)).toBe(categoryColors(uncolored([...names, name]), colors).get(name));
      }
    });
  });
});
