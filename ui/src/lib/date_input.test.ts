import { describe, expect, it } from "vitest";
import { dateOrder, parseDateInput, parseTimeInput } from "./date_input";
import { formatDate } from "./format";
import { translate } from "./i18n/messages";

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

// What a date hint names, as a pattern: a run of a part's letter stands for that part (day D or
// T, month M, year Y or J): one letter for one or two digits, more for as many digits, a month of
// three letters or more for its short name; every other character for itself.
function hintShape(hint: string): RegExp {
  const part = (run: string) => {
    if (/^[DT]$/.test(run)) return "\\d{1,2}";
    if (/^M{3,}$/.test(run)) return "\\p{L}{3,4}";
    return `\\d{${run.length}}`;
  };
  const shape = hint.replace(/([DTMYJ])\1*|[^DTMYJ]/g, (m) => (/[DTMYJ]/.test(m) ? part(m) : m.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&")));
  return new RegExp(`^${shape}$`, "u");
}

describe("the date fields' hint", () => {
  // A field holding a date shows it as the screens write it; an empty one shows the hint instead.
  it.each(["de", "en"] as const)("%s: names the form in which the fields show a date", (lang) => {
    const shape = hintShape(translate(lang, "date.format"));
    const days = Array.from({ length: 366 }, (_, i) => new Date(Date.UTC(2024, 0, 1 + i)).toISOString().slice(0, 10));
    expect(days.map((iso) => formatDate(iso, lang)).filter((shown) => !shape.test(shown))).toEqual([]);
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
