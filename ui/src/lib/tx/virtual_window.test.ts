import { describe, expect, it } from "vitest";
import { rowWindow } from "./virtual_window";

describe("rows rendered for a scroll position", () => {
  it.each([
    ["top of a long list", 0, 440, 100000, { start: 0, end: 19, padTop: 0, padBottom: (100000 - 19) * 44 }],
    ["middle", 44 * 5000, 440, 100000, { start: 4992, end: 5019, padTop: 4992 * 44, padBottom: (100000 - 5019) * 44 }],
    ["scrolled past the end", 44 * 200000, 440, 100000, { start: 100000, end: 100000, padTop: 100000 * 44, padBottom: 0 }],
    ["shorter than the viewport", 0, 440, 3, { start: 0, end: 3, padTop: 0, padBottom: 0 }],
    ["empty", 0, 440, 0, { start: 0, end: 0, padTop: 0, padBottom: 0 }],
  ])("%s", (_name, scrollTop, height, count, expected) => {
    expect(rowWindow(scrollTop, height, 44, count)).toEqual(expected);
  });

  it("renders a bounded number of rows whatever the length", () => {
    const w = rowWindow(123456, 900, 44, 100000);
    expect(w.end - w.start).toBeLessThan(50);
    expect(w.padTop + (w.end - w.start) * 44 + w.padBottom).toBe(100000 * 44);
  });
});
