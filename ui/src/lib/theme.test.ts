import { describe, expect, it } from "vitest";
import { palettes, themeNames } from "./theme";

function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe("theme colours are readable", () => {
  it.each(themeNames)("%s", (name) => {
    const p = palettes[name];
    const pairs: [string, string, string][] = [];
    for (const ground of ["bg", "surface", "surface2"] as const) {
      for (const ink of ["text", "muted", "income", "expense", "danger"] as const) {
        pairs.push([`${ink} on ${ground}`, p[ink], p[ground]]);
      }
    }
    pairs.push(["button text on accent", p.accentText, p.accent]);
    const weak = pairs.filter(([, ink, ground]) => contrast(ink, ground) < 4.5).map(([label]) => label);
    expect(weak).toEqual([]);
  });
});
