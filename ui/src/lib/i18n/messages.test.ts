import { describe, expect, it } from "vitest";
import { de } from "./de";
import { deCounts } from "./de_counts";
import { en } from "./en";
import { enCounts } from "./en_counts";
import { translate, type MessageKey } from "./messages";

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe("message table", () => {
  const keys = Object.keys(de) as MessageKey[];

  it("every English text carries the placeholders of its German one", () => {
    const mismatched = keys.filter((k) => placeholders(de[k]).join() !== placeholders(en[k]).join());
    expect(mismatched).toEqual([]);
  });

  it("no text is empty", () => {
    expect(keys.filter((k) => !de[k].trim() || !en[k].trim())).toEqual([]);
  });

  it("fills placeholders and leaves unknown ones visible", () => {
    expect(translate("de", "tx.sums", { in: "3 €", out: "10 €" })).toBe("Einnahmen 3 € · Ausgaben 10 €");
    expect(translate("en", "tx.sums", { in: "€3" })).toBe("Income €3 · Expenses {out}");
  });

  it("names the button as the assistant describes it", () => {
    expect(translate("de", "tx.add")).toBe("+ Transaktion hinzufügen");
    expect(translate("en", "tx.add")).toBe("+ Add Transaction");
  });

  it("speaks of transactions in English, never of booking, where German says Buchung or buchen", () => {
    const pairs = [
      ...keys.map((k) => [k, de[k], en[k]]),
      ...(Object.keys(deCounts) as (keyof typeof deCounts)[]).flatMap((k) =>
        (["one", "other"] as const).map((form) => [`${k}.${form}`, deCounts[k][form], enCounts[k][form]])),
    ];
    const wrong = pairs.filter(([, german, english]) => (/buchung/i.test(german) && !/transaction/i.test(english)) || /\bbook/i.test(english));
    expect(wrong).toEqual([]);
  });
});
