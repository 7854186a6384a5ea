// Texts with a count, in the form the language's plural rules call for ("1 Buchung", "2 Buchungen").
import { formatNumber, locales } from "../format";
import { deCounts } from "./de_counts";
import { enCounts } from "./en_counts";
import { fillPlaceholders, type Lang, type Params } from "./messages";

// "other" is every language's fallback; a language fills the further categories it has.
export type CountForms = { one: string; other: string } & Partial<Record<Intl.LDMLPluralRule, string>>;
export type CountKey = keyof typeof deCounts;

const tables: Record<Lang, Record<CountKey, CountForms>> = { de: deCounts, en: enCounts };
const rules = new Map<Lang, Intl.PluralRules>();

function pluralRules(lang: Lang): Intl.PluralRules {
  let r = rules.get(lang);
  if (!r) {
    r = new Intl.PluralRules(locales[lang]);
    rules.set(lang, r);
  }
  return r;
}

export function translateCount(lang: Lang, key: CountKey, count: number, params?: Params): string {
  const forms = tables[lang][key];
  const text = forms[pluralRules(lang).select(count)] ?? forms.other;
  return fillPlaceholders(text, { ...params, count: formatNumber(count, lang) });
}
