// Numbers, euro amounts and dates for the chosen language, all through Intl.
import type { Lang } from "./i18n/messages";
import type { TxType } from "./api/records";

export const locales: Record<Lang, string> = { de: "de-DE", en: "en-GB" };

const cache = new Map<string, Intl.NumberFormat | Intl.DateTimeFormat>();
function cached<T extends Intl.NumberFormat | Intl.DateTimeFormat>(key: string, make: () => T): T {
  let f = cache.get(key);
  if (!f) {
    f = make();
    cache.set(key, f);
  }
  return f as T;
}

// Every amount comes through here, so that each carries the minus sign of its language's
// number format and no other.
function money(lang: Lang, signDisplay: "auto" | "always" | "exceptZero"): Intl.NumberFormat {
  return cached(`money:${lang}:${signDisplay}`, () =>
    new Intl.NumberFormat(locales[lang], { style: "currency", currency: "EUR", signDisplay }),
  );
}

export function formatMoney(amount: number, lang: Lang): string {
  return money(lang, "auto").format(amount);
}

// An amount with its direction: a plus for income, a minus for an expense.
export function formatSignedMoney(amount: number, type: TxType, lang: Lang): string {
  return money(lang, "always").format(type === "in" ? Math.abs(amount) : -Math.abs(amount));
}

// A change of an amount: a plus for a rise, a minus for a fall, no sign for none.
export function formatMoneyChange(change: number, lang: Lang): string {
  return money(lang, "exceptZero").format(change);
}

export function formatNumber(value: number, lang: Lang): string {
  return cached(`number:${lang}`, () => new Intl.NumberFormat(locales[lang])).format(value);
}

export function formatBytes(bytes: number, lang: Lang): string {
  const units = ["B", "KB", "MB", "GB"];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  const digits = unit === 0 ? 0 : 1;
  return `${new Intl.NumberFormat(locales[lang], { maximumFractionDigits: digits }).format(value)} ${units[unit]}`;
}

// A stored date "YYYY-MM-DD" as a UTC day, or null for other text.
function storedDate(iso: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  return m ? new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]))) : null;
}

// The one form in which each language writes a date, so that no two screens differ: "16.12.2026"
// / "16 Dec 2026"; near today without its year ("16.12." / "16 Dec"), with a time after it
// ("16.12.2026, 18:04" / "16 Dec 2026, 18:04").
const dateForms: Record<Lang, Intl.DateTimeFormatOptions> = {
  de: { day: "2-digit", month: "2-digit" },
  en: { day: "numeric", month: "short" },
};
type DateForm = "full" | "short" | "time";
// A stored day is read as a UTC day, so that no time zone moves it to the day before; a moment
// is shown in local time.
const dateFormExtras: Record<DateForm, Intl.DateTimeFormatOptions> = {
  full: { year: "numeric", timeZone: "UTC" },
  short: { timeZone: "UTC" },
  time: { year: "numeric", hour: "2-digit", minute: "2-digit", hourCycle: "h23" },
};
function dateFormat(form: DateForm, lang: Lang): Intl.DateTimeFormat {
  return cached(`date:${form}:${lang}`, () => new Intl.DateTimeFormat(locales[lang], { ...dateForms[lang], ...dateFormExtras[form] }));
}

// A stored date "YYYY-MM-DD" as the language writes it; other text is shown as it is.
export function formatDate(iso: string, lang: Lang): string {
  const date = storedDate(iso);
  return date ? dateFormat("full", lang).format(date) : iso;
}

// A date near today without its year, as a person says it: "06.12." / "6 Dec"; a date of
// another year keeps its year ("30.11.2025" / "30 Nov 2025"). Other text is shown as it is.
export function formatShortDate(iso: string, today: string, lang: Lang): string {
  const date = storedDate(iso);
  if (!date) return iso;
  if (iso.slice(0, 4) !== today.slice(0, 4)) return formatDate(iso, lang);
  return dateFormat("short", lang).format(date);
}

// A month key "YYYY-MM" as "März 2024" / "March 2024".
export function formatMonth(month: string, lang: Lang): string {
  const m = /^(\d{4})-(\d{2})$/.exec(month);
  if (!m) return month;
  const date = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, 1));
  return cached(`month:${lang}`, () =>
    new Intl.DateTimeFormat(locales[lang], { month: "long", year: "numeric", timeZone: "UTC" }),
  ).format(date);
}

// The name of a month (1 to 12) alone: "März" / "March".
export function monthName(month: number, lang: Lang): string {
  return cached(`monthName:${lang}`, () =>
    new Intl.DateTimeFormat(locales[lang], { month: "long", timeZone: "UTC" }),
  ).format(new Date(Date.UTC(2024, month - 1, 1)));
}

// Seconds since 1970 as local date and time.
export function formatTimestamp(seconds: number, lang: Lang): string {
  return dateFormat("time", lang).format(new Date(seconds * 1000));
}

// An RFC 3339 time as local date and time; unreadable text is shown as it is.
export function formatIsoTime(text: string, lang: Lang): string {
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? text : formatTimestamp(ms / 1000, lang);
}

// Today as "YYYY-MM-DD" in local time, the form transactions store.
export function todayIso(now: Date = new Date()): string {
  const y = now.getFullYear();
  const m = String(now.getMonth() + 1).padStart(2, "0");
  const d = String(now.getDate()).padStart(2, "0");
  return `${y}-${m}-${d}`;
}

// A share (0.25) as a percentage ("25 %" / "25%"), without decimals below ten percent points.
export function formatPercent(share: number, lang: Lang): string {
  return cached(`percent:${lang}`, () =>
    new Intl.NumberFormat(locales[lang], { style: "percent", maximumFractionDigits: 1 }),
  ).format(share);
}

// A change in percentage points (10 for ten percent) as the language writes a percentage, with
// a plus for a rise and no sign for none: "+10 %" / "+10%", "-20 %" / "-20%", "0 %" / "0%".
export function formatPercentChange(points: number, lang: Lang): string {
  return cached(`percentChange:${lang}`, () =>
    new Intl.NumberFormat(locales[lang], { style: "percent", maximumFractionDigits: 1, signDisplay: "exceptZero" }),
  ).format(points / 100);
}

// An amount for an input field: always two decimals, no currency sign ("23,90" / "23.90").
export function formatAmountInput(amount: number, lang: Lang): string {
  return cached(`amount:${lang}`, () =>
    new Intl.NumberFormat(locales[lang], { minimumFractionDigits: 2, maximumFractionDigits: 2 }),
  ).format(amount);
}
