// The chosen language as reactive state: markup that calls t() updates when it changes.
import { isLang, translate, type Lang, type MessageKey, type Params } from "./messages";
import { translateCount, type CountKey } from "./plural";

export const kLangStorageKey = "finanz.lang";

function storedLang(): Lang {
  try {
    const value = localStorage.getItem(kLangStorageKey);
    if (isLang(value)) return value;
  } catch {
    // storage unavailable: the default applies
  }
  return "de";
}

let current = $state<Lang>(storedLang());
// Told of each change, for what keeps text written in the language before.
const changeListeners: ((value: Lang) => void)[] = [];

export function lang(): Lang {
  return current;
}

export function onLangChange(listener: (value: Lang) => void): void {
  changeListeners.push(listener);
}

export function setLang(value: Lang): void {
  const changed = value !== current;
  current = value;
  document.documentElement.lang = value;
  try {
    localStorage.setItem(kLangStorageKey, value);
  } catch {
    // the setting in the database still carries the choice
  }
  if (changed) for (const listener of changeListeners) listener(value);
}

export function t(key: MessageKey, params?: Params): string {
  return translate(current, key, params);
}

// A text with a count, in the plural form the count calls for.
export function tn(key: CountKey, count: number, params?: Params): string {
  return translateCount(current, key, count, params);
}
