import { describe, expect, it } from "vitest";
import { checkPassword, passwordAcceptable } from "./password_rules";

describe("password rules", () => {
  it.each([
    ["abc123", "bytes", { length: true, letter: true, digit: true }],
    ["abc12", "bytes", { length: false, letter: true, digit: true }],
    ["abcdef", "bytes", { length: true, letter: true, digit: false }],
    ["123456", "bytes", { length: true, letter: false, digit: true }],
    // five umlauts are ten bytes but five characters
    ["äöüäö", "bytes", { length: true, letter: true, digit: false }],
    ["äöüäö", "chars", { length: false, letter: true, digit: false }],
    // superscript two counts as a digit; a Roman numeral is letter and digit at once
    ["abcde²", "bytes", { length: true, letter: true, digit: true }],
    ["Ⅻxxxxx", "chars", { length: true, letter: true, digit: true }],
  ] as const)("%s counted in %s", (password, unit, expected) => {
    expect(checkPassword(password, unit)).toEqual(expected);
  });

  it("needs both entries to match", () => {
    expect(passwordAcceptable("abc123", "abc123")).toBe(true);
    expect(passwordAcceptable("abc123", "abc124")).toBe(false);
  });
});
