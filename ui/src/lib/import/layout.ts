// Positioned statement text for the layout import: the text items of one rendered PDF page
// (as the PDF renderer reports them) grouped into rows from top to bottom, and each row into
// cells from left to right. Pieces that follow each other closer than a word space join into
// one cell, so that "1.234,56" or "Miete Mai" stay whole while columns stay apart.
import type { LayoutCell, LayoutPage, LayoutRow } from "../api/records";

// The part of a renderer text item that the grouping needs: transform[4] and [5] are the
// baseline's x and y in page units (y grows upwards), height the font size.
export interface TextItem {
  str: string;
  transform: number[];
  width: number;
  height: number;
}

interface Piece {
  t: string;
  x0: number;
  x1: number;
  top: number; // distance of the baseline from the page's top edge
  h: number;
}

// Baselines closer than this share a row: a fraction of the font size, at least one unit.
const kSameRowFraction = 0.45;
// A horizontal distance below this fraction of the font size is a word space, not a column.
const kWordSpaceFraction = 0.35;
// A vertical distance larger than this many row heights is a gap between blocks.
const kGapRows = 1.8;

function pieces(items: readonly TextItem[], pageHeight: number): Piece[] {
  const out: Piece[] = [];
  for (const item of items) {
    if (!item.str || !item.str.trim() || item.transform.length < 6) continue;
    const h = Math.abs(item.height) || Math.abs(item.transform[3]) || 1;
    const x0 = item.transform[4];
    out.push({ t: item.str, x0, x1: x0 + Math.max(0, item.width), top: pageHeight - item.transform[5], h });
  }
  return out;
}

function rowsOf(list: Piece[]): Piece[][] {
  const sorted = [...list].sort((a, b) => a.top - b.top || a.x0 - b.x0);
  const rows: Piece[][] = [];
  let current: Piece[] = [];
  let rowTop = 0;
  let rowH = 0;
  for (const p of sorted) {
    const tolerance = Math.max(1, kSameRowFraction * Math.max(rowH, p.h));
    if (current.length && Math.abs(p.top - rowTop) <= tolerance) {
      current.push(p);
      rowH = Math.max(rowH, p.h);
    } else {
      if (current.length) rows.push(current);
      current = [p];
      rowTop = p.top;
      rowH = p.h;
    }
  }
  if (current.length) rows.push(current);
  return rows;
}

function cellsOf(row: Piece[]): LayoutCell[] {
  const sorted = [...row].sort((a, b) => a.x0 - b.x0);
  const cells: LayoutCell[] = [];
  let last: (LayoutCell & { h: number }) | null = null;
  for (const p of sorted) {
    const space = p.x0 - (last?.x1 ?? 0);
    if (last && space <= kWordSpaceFraction * Math.max(last.h, p.h)) {
      // Pieces that touch join without a blank; a word space becomes one blank.
      const joiner = space > 0.08 * p.h && !last.t.endsWith(" ") && !p.t.startsWith(" ") ? " " : "";
      last.t += joiner + p.t;
      last.x1 = Math.max(last.x1, p.x1);
      last.h = Math.max(last.h, p.h);
    } else {
      last = { t: p.t, x0: p.x0, x1: p.x1, h: p.h };
      cells.push(last);
    }
  }
  return cells.map(({ t, x0, x1 }) => ({ t, x0, x1 }));
}

// A booking date at the start of a text, with an optional value date after a slash, as the native
// layout parser reads it, and the text after it.
const kLeadingDate = /^(\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})?(?:\s*\/\s*\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})?)?)\s+(\S.*)$/s;
// The amount forms the native readers accept: German (1.234,56) always, and English (1,234.56,
// 1'234.56, 12.50) in a statement whose amounts are English, which they rewrite into German.
const kGermanAmount = String.raw`(?:\d{1,3}(?:\.\d{3})+|\d+),\d{2}`;
const kEnglishAmount = String.raw`(?:\d{1,3}(?:['’,]\d{3})+|\d+)\.\d{2}`;
const trailingAmount = (forms: string) =>
  new RegExp(String.raw`(?:^|\s)[-+−]?\s?(?:${forms})\s*(?:S|H|-|\+)?\s*(?:EUR|€|CHF)?\s*\*?$`);
const kTrailingGermanAmount = trailingAmount(kGermanAmount);
const kTrailingAmountEitherForm = trailingAmount(`${kGermanAmount}|${kEnglishAmount}`);

// The amounts of a statement's text as the native readers count them: with the character before
// and after each, so that the parts of a date ("15.10.2024") are no amount.
const kGermanAmountInText = new RegExp(String.raw`(?:^|[^\d.,])[-+−]?${kGermanAmount}(?:[^\d,]|$)`, "g");
const kEnglishAmountInText = new RegExp(String.raw`(?:^|[^\d.,'’])[-+−]?${kEnglishAmount}(?:[^\d.]|$)`, "g");

// True when the native readers take the statement's amounts as English: at least three English
// amounts, and more than twice as many as German ones. `text`: the statement's text as they read
// it (statementText).
export function amountsAreEnglish(text: string): boolean {
  const english = text.match(kEnglishAmountInText)?.length ?? 0;
  return english >= 3 && english > 2 * (text.match(kGermanAmountInText)?.length ?? 0);
}

// Where a narrow date column meets the booking text, the renderer hands both over as one piece;
// the text goes to a cell of its own, placed by its share of the characters, as the columns stood.
// A cell that ends in an amount stays whole, as the statement printed it on one run (the native
// side takes the words after its date as the booking's text): in a German statement
// "Kartenzahlung 14.12" ends in no amount.
function splitLeadingDate(cells: LayoutCell[], trailingAmount: RegExp): LayoutCell[] {
  const [first, ...rest] = cells;
  const found = first ? kLeadingDate.exec(first.t.trim()) : null;
  if (!first || !found || trailingAmount.test(found[2])) return cells;
  const [, date, text] = found;
  const split = first.x0 + ((first.x1 - first.x0) * date.length) / first.t.trim().length;
  return [{ t: date, x0: first.x0, x1: split }, { t: text, x0: split, x1: first.x1 }, ...rest];
}

// `englishAmounts`: the statement's amounts are English (see amountsAreEnglish).
export function layoutPage(items: readonly TextItem[], pageHeight: number, englishAmounts = false): LayoutPage {
  const trailingAmount = englishAmounts ? kTrailingAmountEitherForm : kTrailingGermanAmount;
  const rows: LayoutRow[] = [];
  let previous: { y: number; h: number } | null = null;
  for (const row of rowsOf(pieces(items, pageHeight))) {
    const h = Math.max(...row.map((p) => p.h));
    const baseline = Math.min(...row.map((p) => p.top));
    const y = baseline - h; // the row's top edge
    const gap = previous !== null && y - (previous.y + previous.h) > (kGapRows - 1) * Math.max(h, previous.h);
    rows.push({ y, h, gap, cells: splitLeadingDate(cellsOf(row), trailingAmount) });
    previous = { y, h };
  }
  return { rows };
}

// One rendered page: its text items and its height in page units.
export interface RenderedPage {
  items: readonly TextItem[];
  height: number;
}

// The statement's pages. Which amount form ends a first cell depends on the whole statement's
// text, as the native readers decide it.
export function layoutStatement(rendered: readonly RenderedPage[]): LayoutPage[] {
  const layOut = (english: boolean) => rendered.map((p) => layoutPage(p.items, p.height, english));
  const german = layOut(false);
  return amountsAreEnglish(statementText(german)) ? layOut(true) : german;
}

// A page without any text is a scanned image: the OCR engine has to read it.
export function pageHasText(items: readonly TextItem[]): boolean {
  return items.some((item) => item.str.trim().length > 0);
}

// The statement's text as the native layout reading builds it from the pages and decides its
// number form on: cells three blanks apart, each row's end trimmed, and a blank line before a row
// after a gap and after every page. An amount counts with the characters around it, so the line
// ends and blank lines decide which of two amounts on adjacent lines count.
const kTrailingWhiteSpace = /\p{White_Space}+$/u;
export function statementText(pages: readonly LayoutPage[]): string {
  const lines: string[] = [];
  for (const page of pages) {
    for (const row of page.rows) {
      if (row.gap) lines.push("");
      lines.push(row.cells.map((c) => c.t).join("   ").replace(kTrailingWhiteSpace, ""));
    }
    lines.push("");
  }
  return lines.join("\n");
}

// The page's rows as plain lines, cells joined by three blanks as the native side joins them.
export function layoutText(pages: readonly LayoutPage[]): string {
  return pages.map((p) => p.rows.map((r) => r.cells.map((c) => c.t).join("   ")).join("\n")).join("\n");
}
