import { describe, expect, it } from "vitest";
import { de } from "./de";
import { en } from "./en";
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
    expect(translate("de", "tx.count", { shown: 3, total: 10 })).toBe("3 von 10 Transaktionen");
    expect(translate("en", "tx.count", { shown: 3 })).toBe("3 of {total} transactions");
  });

  it("names the button as the assistant describes it", () => {
    expect(translate("de", "tx.add")).toBe("+ Transaktion hinzufügen");
    expect(translate("en", "tx.add")).toBe("+ Add Transaction");
  });
});
