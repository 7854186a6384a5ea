// The category templates: typical categories for four ways of living, named in the chosen language.
import type { Lang } from "../i18n/messages";

export const templateIds = ["household", "single", "family", "student"] as const;
export type TemplateId = (typeof templateIds)[number];

const names: Record<TemplateId, Record<Lang, string[]>> = {
  household: {
    de: ["Lebensmittel", "Miete", "Nebenkosten", "Strom", "Internet & Telefon", "Versicherungen", "Haushalt",
      "Mobilität", "Freizeit", "Gesundheit", "Gehalt", "Sonstiges"],
    en: ["Groceries", "Rent", "Utilities", "Electricity", "Internet & phone", "Insurance", "Household",
      "Transport", "Leisure", "Health", "Salary", "Other"],
  },
  single: {
    de: ["Lebensmittel", "Miete", "Restaurant", "Freizeit", "Kleidung", "Mobilität", "Abos", "Reisen", "Sparen",
      "Gehalt", "Sonstiges"],
    en: ["Groceries", "Rent", "Restaurants", "Leisure", "Clothing", "Transport", "Subscriptions", "Travel",
      "Savings", "Salary", "Other"],
  },
  family: {
    de: ["Lebensmittel", "Miete", "Kinder", "Kita & Schule", "Kindergeld", "Versicherungen", "Mobilität",
      "Gesundheit", "Urlaub", "Gehalt", "Sonstiges"],
    en: ["Groceries", "Rent", "Children", "Childcare & school", "Child benefit", "Insurance", "Transport", "Health",
      "Holidays", "Salary", "Other"],
  },
  student: {
    de: ["Lebensmittel", "Miete", "Studium", "Bücher", "BAföG", "Nebenjob", "Mobilität", "Handy", "Freizeit",
      "Sonstiges"],
    en: ["Groceries", "Rent", "Studies", "Books", "Student grant", "Side job", "Transport", "Phone", "Leisure",
      "Other"],
  },
};

// The names of a template that are not categories yet, in template order.
export function missingTemplateNames(id: TemplateId, lang: Lang, existing: Iterable<string>): string[] {
  const have = new Set(existing);
  return names[id][lang].filter((name) => !have.has(name));
}
