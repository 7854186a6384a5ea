// A date near today without its year, as a person says it: "06.12." / "6 Dec"; a date of
// another year keeps its year.
import { locales } from "../format";
import type { Lang } from "../i18n/messages";

const forms: Record<Lang, { thisYear: Intl.DateTimeFormatOptions; otherYear: Intl.DateTimeFormatOptions }> = {
  de: { thisYear: { day: "2-digit", month: "2-digit" }, otherYear: { day: "2-digit", month: "2-digit", year: "numeric" } },
  en: { thisYear: { day: "numeric", month: "short" }, otherYear: { day: "numeric", month: "short", year: "numeric" } },
};
const cache = new Map<string, Intl.DateTimeFormat>();

export function formatShortDate(iso: string, today: string, lang: Lang): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!m) return iso;
  const which = iso.slice(0, 4) === today.slice(0, 4) ? "thisYear" : "otherYear";
  const key = `${lang}:${which}`;
  let f = cache.get(key);
  if (!f) cache.set(key, (f = new Intl.DateTimeFormat(locales[lang], { ...forms[lang][which], timeZone: "UTC" })));
  return f.format(new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]))));
}
