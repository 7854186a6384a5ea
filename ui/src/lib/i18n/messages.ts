// The message table: one text per key and language, with {name} placeholders.
import { de } from "./de";
import { en } from "./en";

export type Lang = "de" | "en";
export type MessageKey = keyof typeof de;
export type Params = Record<string, string | number>;

export const languages: readonly Lang[] = ["de", "en"];
const tables: Record<Lang, Record<MessageKey, string>> = { de, en };

export function isLang(value: unknown): value is Lang {
  return value === "de" || value === "en";
}

export function fillPlaceholders(text: string, params?: Params): string {
  if (!params) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => (name in params ? String(params[name]) : whole));
}

export function translate(lang: Lang, key: MessageKey, params?: Params): string {
  return fillPlaceholders(tables[lang][key], params);
}
