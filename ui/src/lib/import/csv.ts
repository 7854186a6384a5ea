// A bank's CSV export as statement rows for the same review as a PDF: the separator is found
// from the header line, columns by their names (German or English), amounts in German or
// English form; a negative amount, or a debit column, is an expense.
import type { ParsedRow, PdfParseResult } from "../api/records";

const dateNames = ["buchungstag", "buchungsdatum", "datum", "date", "valuta", "wertstellung", "booking date"];
const descNames = ["verwendungszweck", "beschreibung", "buchungstext", "description", "text", "empfänger", "auftraggeber", "payee", "name", "zahlungsempfänger"];
const amountNames = ["betrag", "amount", "umsatz", "betrag (eur)", "betrag in eur"];
const debitNames = ["soll", "debit", "ausgang", "lastschrift"];
const creditNames = ["haben", "credit", "eingang", "gutschrift"];

function splitLine(line: string, sep: string): string[] {
  const cells: string[] = [];
  let cell = "";
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const ch = line[i];
    if (quoted) {
      if (ch === '"' && line[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === sep) {
      cells.push(cell.trim());
      cell = "";
    } else cell += ch;
  }
  cells.push(cell.trim());
  return cells;
}

function findColumn(header: string[], names: readonly string[]): number {
  const lower = header.map((h) => h.toLocaleLowerCase().trim());
  for (const name of names) {
    const at = lower.indexOf(name);
    if (at >= 0) return at;
  }
  return lower.findIndex((h) => names.some((n) => h.startsWith(n)));
}

// "1.234,56", "-12,50", "1,234.56", "12.5", "12,50 €" as a signed number; null when unreadable.
export function parseCsvAmount(text: string): number | null {
  let t = text.replace(/\s|€|EUR/gi, "").replace(/−/g, "-");
  if (!t) return null;
  let sign = 1;
  if (t.endsWith("-")) {
    sign = -1;
    t = t.slice(0, -1);
  }
  if (t.startsWith("-")) {
    sign = -sign;
    t = t.slice(1);
  } else if (t.startsWith("+")) t = t.slice(1);
  const lastComma = t.lastIndexOf(",");
  const lastDot = t.lastIndexOf(".");
  if (lastComma > lastDot) t = t.replace(/\./g, "").replace(",", ".");
  else if (lastDot > lastComma && lastComma >= 0) t = t.replace(/,/g, "");
  else if (lastDot >= 0 && /^\d{1,3}(\.\d{3})+$/.test(t)) t = t.replace(/\./g, "");
  if (!/^\d+(\.\d+)?$/.test(t)) return null;
  return sign * Number(t);
}

// "31.12.2024", "31.12.24", "2024-12-31" or "12/31/2024" as "2024-12-31"; null when unreadable.
export function parseCsvDate(text: string): string | null {
  const t = text.trim();
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(t);
  if (m) return `${m[1]}-${m[2].padStart(2, "0")}-${m[3].padStart(2, "0")}`;
  m = /^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})$/.exec(t);
  if (m) {
    const year = m[3].length === 2 ? `20${m[3]}` : m[3];
    return `${year}-${m[2].padStart(2, "0")}-${m[1].padStart(2, "0")}`;
  }
  m = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(t);
  if (m) return `${m[3]}-${m[1].padStart(2, "0")}-${m[2].padStart(2, "0")}`;
  return null;
}

export type CsvImport = { ok: true; result: PdfParseResult; unreadable: number } | { ok: false; error: "header" | "empty" };

export function parseStatementCsv(text: string): CsvImport {
  const lines = text.replace(/^\uFEFF/, "").split(/\r?\n/).filter((l) => l.trim());
  // Bank exports often put a few lines of account details above the table: the header is the
  // first line that names a date and an amount (or debit and credit) column.
  for (let h = 0; h < Math.min(lines.length, 20); h++) {
    const sep = [";", "\t", ","].find((s) => lines[h].includes(s)) ?? ";";
    const header = splitLine(lines[h], sep);
    const date = findColumn(header, dateNames);
    const desc = findColumn(header, descNames);
    const amount = findColumn(header, amountNames);
    const debit = findColumn(header, debitNames);
    const credit = findColumn(header, creditNames);
    if (date < 0 || (amount < 0 && (debit < 0 || credit < 0))) continue;
    const items: ParsedRow[] = [];
    let unreadable = 0;
    for (const line of lines.slice(h + 1)) {
      const cells = splitLine(line, sep);
      const day = parseCsvDate(cells[date] ?? "");
      let value: number | null;
      if (amount >= 0) value = parseCsvAmount(cells[amount] ?? "");
      else {
        const out = parseCsvAmount(cells[debit] ?? "");
        const inc = parseCsvAmount(cells[credit] ?? "");
        value = inc ? Math.abs(inc) : out ? -Math.abs(out) : null;
      }
      if (!day || value === null || value === 0) {
        unreadable++;
        continue;
      }
      const text = (desc >= 0 ? cells[desc] : "") || cells.filter((_, i) => i !== date && i !== amount).join(" ");
      items.push({ date: day, desc: text.replace(/\s+/g, " ").trim(), amount: Math.abs(value), type: value > 0 ? "in" : "out", raw: line });
    }
    if (!items.length) return { ok: false, error: "empty" };
    return {
      ok: true,
      unreadable,
      result: { items, saldo: "unknown", skipped: { pending: 0, zero: 0 }, accounts: [], account_key: "" },
    };
  }
  return { ok: false, error: "header" };
}
