import { describe, expect, it } from "vitest";
import { dateOrder, parseDateInput, parseTimeInput } from "./date_input";
import { formatDate } from "./format";

describe("dates typed in the language's form", () => {
  it("knows the order of each language", () => {
    expect(dateOrder("de")).toEqual(["day", "month", "year"]);
    expect(dateOrder("en")).toEqual(["day", "month", "year"]);
  });

  it.each([
    ["de", "05.03.2024", "2024-03-05"],
    ["de", "5.3.2024", "2024-03-05"],
    ["de", "5.3.24", "2024-03-05"],
    ["de", " 05. 03. 2024 ", "2024-03-05"],
    ["en", "05/03/2024", "2024-03-05"],
    ["en", "5-3-2024", "2024-03-05"],
    ["de", "2024-03-05", "2024-03-05"],
    ["de", "29.02.2024", "2024-02-29"],
    ["de", "", ""],
    ["de", "   ", ""],
    ["en", "5 Mar 2024", "2024-03-05"],
    ["en", "05 march 2024", "2024-03-05"],
    ["en", "6 Sept 2026", "2026-09-06"],
    ["en", "6 Sep. 2026", "2026-09-06"],
    ["en", " 29 Feb 2024 ", "2024-02-29"],
    ["en", "5 Ma 2024", null],
    ["en", "5 Mart 2024", null],
    ["en", "31 Apr 2024", null],
    ["en", "Mar 2024", null],
    ["en", "5 Mar 24", null],
    ["en", "5 März 2024", null],
  ] as const)("%s %j reads as %j", (lang, text, stored) => {
    expect(parseDateInput(text, lang)).toBe(stored);
  });

  it.each([["29.02.2023"], ["31.04.2024"], ["00.01.2024"], ["05.13.2024"], ["05.03"], ["5.3.202"], ["heute"], ["2024-02-30"]])(
    "refuses %j",
    (text) => {
      expect(parseDateInput(text, "de")).toBeNull();
    },
  );

  // What a date field shows once a date is set must read back as that date, in every month.
  it.each(["de", "en"] as const)("%s: a date field reads back the dates it shows", (lang) => {
    const firsts = Array.from({ length: 12 }, (_, i) => `2026-${String(i + 1).padStart(2, "0")}-01`);
    expect(firsts.map((iso) => parseDateInput(formatDate(iso, lang), lang))).toEqual(firsts);
  });
});

describe("times typed in 24 hours", () => {
  it.each([
    ["14:30", "14:30"],
    ["9:05", "09:05"],
    ["14.30", "14:30"],
    ["0930", "09:30"],
    [" 23:59 ", "23:59"],
    ["", ""],
    ["24:00", null],
    ["12:60", null],
    ["7", null],
    ["2:3", null],
    ["halb drei", null],
  ] as const)("%j reads as %j", (text, stored) => {
    expect(parseTimeInput(text)).toBe(stored);
  });
});
