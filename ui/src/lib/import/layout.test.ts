import { describe, expect, it } from "vitest";
import type { LayoutPage } from "../api/records";
import { amountsAreEnglish, layoutPage, layoutStatement, layoutText, pageHasText, statementText, type TextItem } from "./layout";

// A text item as the renderer reports it: baseline at (x, y) from the bottom-left corner.
const item = (str: string, x: number, y: number, width: number, height = 10): TextItem => ({
  str, transform: [height, 0, 0, height, x, y], width, height,
});
const pageHeight = 842;

describe("layout pages from renderer text items", () => {
  it("groups items into rows top to bottom and cells left to right", () => {
    const page = layoutPage(
      [
        item("850,00", 480, 700, 30),
        item("03.01.", 40, 700, 26),
        item("Miete", 100, 700.6, 25),
        item("Kontostand", 40, 760, 50),
      ],
      pageHeight,
    );
    expect(page.rows.map((r) => r.cells.map((c) => c.t))).toEqual([["Kontostand"], ["03.01.", "Miete", "850,00"]]);
    const amount = page.rows[1].cells[2];
    expect(amount.x0).toBe(480);
    expect(amount.x1).toBe(510);
  });

  it("joins pieces a word space apart and keeps columns apart", () => {
    const page = layoutPage(
      [item("Kartenzahlung", 100, 500, 60), item("REWE", 162.5, 500, 22), item("1.234", 300, 500, 22), item(",56", 322, 500, 12)],
      pageHeight,
    );
    expect(page.rows[0].cells).toEqual([
      { t: "Kartenzahlung REWE", x0: 100, x1: 184.5 },
      { t: "1.234,56", x0: 300, x1: 334 },
    ]);
  });

  it("marks a row that follows a vertical gap, and only those", () => {
    const page = layoutPage(
      [item("a", 40, 800, 5), item("b", 40, 788, 5), item("c", 40, 740, 5)],
      pageHeight,
    );
    expect(page.rows.map((r) => r.gap)).toEqual([false, false, true]);
    expect(page.rows[0].y).toBeCloseTo(32);
    expect(page.rows[0].h).toBe(10);
  });

  it("drops blank items and tells a page without text", () => {
    const blank = [item("  ", 40, 700, 5), item("", 60, 700, 0)];
    expect(layoutPage(blank, pageHeight).rows).toEqual([]);
    expect(pageHasText(blank)).toBe(false);
    expect(pageHasText([...blank, item("x", 1, 1, 1)])).toBe(true);
  });

  it("gives the rows as text with cells three blanks apart", () => {
    const page = layoutPage([item("03.01.", 40, 700, 26), item("850,00", 480, 700, 30)], pageHeight);
    expect(layoutText([page, page])).toBe("03.01.   850,00\n03.01.   850,00");
  });

  // As the native readers decide it: at least three English amounts, more than twice as many as German ones.
  it.each([
    ["two English are too few", "a 1,234.56 b 12.50", false],
    ["three English without German", "a 1,234.56 b 12.50 c 3.00", true],
    ["amounts one blank apart count every other", "1.00 2.00 3.00", false],
    ["twice the German is not enough", "a 1.00 b 2.00 c 3.00 d 4.00 e 1,00 f 2,00", false],
    ["more than twice the German", "a 1.00 b 2.00 c 3.00 d 4.00 e 5.00 f 1,00 g 2,00", true],
    ["dates are no amounts", "01.02.2024 02.03.2024 03.04.2024", false],
    ["apostrophe groups", "a 1'234.50 b 2’000.00 c 12.00", true],
    ["a German statement's days and months", "Kartenzahlung 14.10   12,50\nKartenzahlung 15.10   3,20\nBus 16.10   2,00", false],
  ])("takes a statement's amounts as English: %s", (_, text, english) => {
    expect(amountsAreEnglish(text)).toBe(english);
  });

  it("gives a booking date the renderer ran into the booking text a cell of its own", () => {
    const firstCells = (str: string, english = false) =>
      layoutPage([item(str, 58, 700, 200), item("70,00", 380, 700, 28)], pageHeight, english).rows[0].cells.map((c) => c.t);
    const cases: [string, string[]][] = [
      ["15.10.2024 Gehalt Oktober", ["15.10.2024", "Gehalt Oktober", "70,00"]],
      ["16.12./16.12. Lastschrift Stadtwerke", ["16.12./16.12.", "Lastschrift Stadtwerke", "70,00"]],
      ["16.12. Lastschrift", ["16.12.", "Lastschrift", "70,00"]],
      // A value date after a blank opens the text cell, where the native side leaves it out of the description.
      ["15.12. 16.12. Lastschrift", ["15.12.", "16.12. Lastschrift", "70,00"]],
      ["15.12. 16.12.", ["15.12.", "16.12.", "70,00"]],
      // One run that ends in its amount, as a statement prints a booking on one line, stays whole.
      ["01.02.2024 Miete 12,50", ["01.02.2024 Miete 12,50", "70,00"]],
      // In a German statement a text ending in a day and month ends in no amount.
      ["15.10.2024 Kartenzahlung REWE 14.10", ["15.10.2024", "Kartenzahlung REWE 14.10", "70,00"]],
      ["Miete 01.02.2024", ["Miete 01.02.2024", "70,00"]],
      ["01.02.2024", ["01.02.2024", "70,00"]],
    ];
    for (const [str, cells] of cases) expect(firstCells(str), str).toEqual(cells);
    // In a statement of English amounts, which the native side converts and reads, one ending in
    // an English amount stays whole too; one ending in a German amount still does.
    const english: [string, string[]][] = [
      ["15.10.2024 Kartenzahlung USD 45.00", ["15.10.2024 Kartenzahlung USD 45.00", "70,00"]],
      ["15.10.2024 Rent 1,234.56", ["15.10.2024 Rent 1,234.56", "70,00"]],
      ["15.10.2024 Miete 1'234.50 CHF", ["15.10.2024 Miete 1'234.50 CHF", "70,00"]],
      ["01.02.2024 Miete 12,50", ["01.02.2024 Miete 12,50", "70,00"]],
      ["15.10.2024 Rechnung 12.5", ["15.10.2024", "Rechnung 12.5", "70,00"]],
      ["15.10.2024 Gehalt Oktober", ["15.10.2024", "Gehalt Oktober", "70,00"]],
    ];
    for (const [str, cells] of english) expect(firstCells(str, true), str).toEqual(cells);
    expect(firstCells("15.10.2024 Kartenzahlung USD 45.00")).toEqual(["15.10.2024", "Kartenzahlung USD 45.00", "70,00"]);
    const [date, text] = layoutPage([item("15.10.2024 Gehalt", 58, 700, 85)], pageHeight).rows[0].cells;
    expect(date).toEqual({ t: "15.10.2024", x0: 58, x1: 108 });
    expect(text).toEqual({ t: "Gehalt", x0: 108, x1: 143 });
  });

  it("gives the statement's text as the native layout reading builds it", () => {
    const cells = (...ts: string[]) => ts.map((t, i) => ({ t, x0: i * 100, x1: i * 100 + 50 }));
    const row = (gap: boolean, ...ts: string[]) => ({ y: 0, h: 10, gap, cells: cells(...ts) });
    const pages: LayoutPage[] = [
      { rows: [row(true, "A"), row(false, "Miete  ", "850,00 "), row(false, "Saldo", "1,00\u00a0")] },
      { rows: [row(false, "B")] },
    ];
    expect(statementText(pages)).toBe("\nA\nMiete     850,00\nSaldo   1,00\n\nB\n");
    expect(statementText([])).toBe("");
  });

  // An amount counts with the characters around it: whether an amount that ends a line and one
  // that opens the next both count depends on the blank line between them and on the end of the
  // first line.
  type Line = [y: number, pieces: [x: number, str: string][]];
  const kaffee = (y: number, amount = "41.23"): Line => [y, [[100, "Kaffee"], [380, amount]]];
  const tee = (y: number): Line => [y, [[58, "12.50"], [100, "Tee"]]];
  it.each<[string, Line[][], boolean]>([
    ["a page end between them", [[kaffee(700)], [tee(800)]], true],
    ["a gap between them", [[kaffee(700), tee(600)]], true],
    ["one right under the other", [[kaffee(700), tee(688)]], false],
    ["blanks after the first", [[kaffee(700, "41.23 "), tee(688)]], false],
  ])("decides the statement's number form on the text the native side reads: %s", (_, pages, english) => {
    // The booking whose first cell ends in an English amount stays whole only in an English statement.
    const booking = item("15.10.2024 Kartenzahlung USD 45.00", 58, 720, 200);
    const rendered = pages.map((lines, p) => ({
      height: pageHeight,
      items: [...(p === 0 ? [booking] : []), ...lines.flatMap(([y, pieces]) => pieces.map(([x, str]) => item(str, x, y, 25)))],
    }));
    const first = layoutStatement(rendered)[0].rows[0].cells.map((c) => c.t);
    expect(first).toEqual(english ? ["15.10.2024 Kartenzahlung USD 45.00"] : ["15.10.2024", "Kartenzahlung USD 45.00"]);
  });
});
