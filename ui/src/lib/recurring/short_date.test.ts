import { describe, expect, it } from "vitest";
import { formatShortDate } from "./short_date";

describe("a date near today", () => {
  it.each([
    ["2026-12-06", "de", "06.12."],
    ["2026-12-06", "en", "6 Dec"],
    ["2025-11-30", "de", "30.11.2025"],
    ["2025-11-30", "en", "30 Nov 2025"],
    ["bald", "de", "bald"],
  ] as const)("%s in %s", (iso, lang, text) => {
    expect(formatShortDate(iso, "2026-12-16", lang)).toBe(text);
  });
});
