import { describe, expect, it } from "vitest";
import { dateOrder, parseDateInput, parseTimeInput } from "./date_input";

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
  ] as const)("%s %j reads as %j", (lang, text, stored) => {
    expect(parseDateInput(text, lang)).toBe(stored);
  });

  it.each([["29.02.2023"], ["31.04.2024"], ["00.01.2024"], ["05.13.2024"], ["05.03"], ["5.3.202"], ["heute"], ["2024-02-30"]])(
    "refuses %j",
    (text) => {
      expect(parseDateInput(text, "de")).toBeNull();
    },
  );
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
