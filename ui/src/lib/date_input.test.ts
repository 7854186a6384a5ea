import { describe, expect, it } from "vitest";
import { dateOrder, parseDateInput } from "./date_input";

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
