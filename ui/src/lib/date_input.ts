// Dates typed by the user in the chosen language's form ("05.03.2024", "05/03/2024"), or as the
// language writes them ("5 Mar 2024"), read back into the stored form "YYYY-MM-DD". The webview's
// own date field follows the system's locale, not the language chosen in Morvane, so date fields
// are text fields read here.
import { locales, monthName } from "./format";
import type { Lang } from "./i18n/messages";

type Part = "day" | "month" | "year";

// The order of day, month and year in the language's numeric dates.
export function dateOrder(lang: Lang): Part[] {
  return new Intl.DateTimeFormat(locales[lang], { day: "2-digit", month: "2-digit", year: "numeric" })
    .formatToParts(new Date(2024, 2, 5))
    .map((p) => p.type)
    .filter((t): t is Part => t === "day" || t === "month" || t === "year");
}

function iso(year: number, month: number, day: number): string | null {
  const d = new Date(Date.UTC(year, month - 1, day));
  if (d.getUTCFullYear() !== year || d.getUTCMonth() !== month - 1 || d.getUTCDate() !== day) return null;
  return `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

// The month (1 to 12) a word names in the language: its name or the start of it, at least three
// letters ("Sep", "Sept", "September"), with or without a closing dot; 0 for any other word.
function namedMonth(word: string, lang: Lang): number {
  const typed = word.replace(/\.$/, "").toLocaleLowerCase(locales[lang]);
  if ([...typed].length < 3) return 0;
  for (let month = 1; month <= 12; month++) {
    if (monthName(month, lang).toLocaleLowerCase(locales[lang]).startsWith(typed)) return month;
  }
  return 0;
}

// A date written with its month's name, day first as the date fields show it: "5 Mar 2024".
function parseWrittenDate(text: string, lang: Lang): string | null {
  const m = /^(\d{1,2})\.?\s*(\p{L}+\.?)\s*(\d{4})$/u.exec(text);
  const month = m ? namedMonth(m[2], lang) : 0;
  return m && month ? iso(Number(m[3]), month, Number(m[1])) : null;
}

// "" for an empty field, the stored form for a real date, null for anything else. Takes the
// language's order with any of . / - or blanks between the numbers, a two-digit year as 20xx,
// the form in which the language writes a date, and the stored form itself.
export function parseDateInput(text: string, lang: Lang): string | null {
  const trimmed = text.trim();
  if (!trimmed) return "";
  const stored = /^(\d{4})-(\d{2})-(\d{2})$/.exec(trimmed);
  if (stored) return iso(Number(stored[1]), Number(stored[2]), Number(stored[3]));
  if (/\p{L}/u.test(trimmed)) return parseWrittenDate(trimmed, lang);
  const numbers = /^(\d{1,4})\s*[./\-\s]\s*(\d{1,2}|\d{4})\s*[./\-\s]\s*(\d{1,4})$/.exec(trimmed);
  if (!numbers) return null;
  const parts: Record<Part, string> = { day: "", month: "", year: "" };
  dateOrder(lang).forEach((part, i) => (parts[part] = numbers[i + 1]));
  if (parts.day.length > 2 || parts.month.length > 2 || (parts.year.length !== 2 && parts.year.length !== 4)) return null;
  const year = Number(parts.year) + (parts.year.length === 2 ? 2000 : 0);
  return iso(year, Number(parts.month), Number(parts.day));
}

// "" for an empty field, "HH:MM" (24 hours, as both languages write the time) for a time of day,
// null for anything else. Takes ":" or "." between hours and minutes, or four digits alone.
export function parseTimeInput(text: string): string | null {
  const trimmed = text.trim();
  if (!trimmed) return "";
  const m = /^(\d{1,2})\s*[:.]\s*(\d{2})$/.exec(trimmed) ?? /^(\d{2})(\d{2})$/.exec(trimmed);
  if (!m) return null;
  const hours = Number(m[1]);
  const minutes = Number(m[2]);
  if (hours > 23 || minutes > 59) return null;
  return `${String(hours).padStart(2, "0")}:${m[2]}`;
}
