// Dates reach the user only through the functions of format.ts, so that every screen writes them
// in its language's one form. This reads the front end's sources for the other ways to write one.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const src = join(import.meta.dirname, "..");

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(ts|svelte)$/.test(entry.name) && !entry.name.endsWith(".test.ts") ? [path] : [];
  });
}

// format.ts writes dates; date_input.ts reads typed ones and asks Intl only for the order of
// day, month and year.
const ownersOfIntl = new Set(["lib/format.ts", "lib/date_input.ts"]);

const otherWays: [string, RegExp][] = [
  ["the browser's date texts", /\.to(Locale(Date|Time)?|UTC|GMT|Date|Time)String\(/],
  ["a date format of its own", /Intl\.DateTimeFormat/],
  ["day, month and year put together", /\$\{[^}]+\}\s*[./]\s*\$\{[^}]+\}\s*[./]\s*\$\{/],
  ["a stored date turned round", /\.split\(\s*["'`]-["'`]\s*\)\s*\.reverse\(\)/],
];

function findings(path: string, text: string): string[] {
  const name = relative(src, path).split("\\").join("/");
  return otherWays
    .filter(([what, pattern]) => pattern.test(text) && !(what === "a date format of its own" && ownersOfIntl.has(name)))
    .map(([what]) => `${name}: ${what}`);
}

describe("dates are written only through format.ts", () => {
  it("no screen, component or library writes a date by other means", () => {
    const files = sources(src);
    expect(files.length).toBeGreaterThan(50);
    expect(files.flatMap((path) => findings(path, readFileSync(path, "utf8")))).toEqual([]);
  });

  // The patterns themselves, on lines as they would be written.
  it.each([
    ["x.svelte", "{new Date(b.modified * 1000).toLocaleDateString()}", true],
    ["x.svelte", "{d.toLocaleString(\"en-GB\")}", true],
    ["x.ts", "new Intl.DateTimeFormat(\"en-GB\").format(d)", true],
    ["lib/format.ts", "new Intl.DateTimeFormat(\"en-GB\").format(d)", false],
    ["x.ts", "`${d}/${m}/${y}`", true],
    ["x.ts", "`${day}.${month}.${year}`", true],
    ["x.ts", "iso.split(\"-\").reverse().join(\".\")", true],
    ["x.ts", "`${y}-${m}-${d}`", false],
    ["x.ts", "new Date(day).toISOString().slice(0, 10)", false],
    ["x.ts", "desc.toLocaleLowerCase()", false],
  ] as const)("%s: %s", (name, line, found) => {
    expect(findings(join(src, name), line).length > 0).toBe(found);
  });
});
