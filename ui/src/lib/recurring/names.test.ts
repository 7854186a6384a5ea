import { describe, expect, it } from "vitest";
import type { Recurring, Tx } from "../api/records";
import { descPattern, latestByPattern, readableName } from "./names";

describe("the pattern of a description, as detection forms it", () => {
  it.each([
    ["Miete Wohnung 12/2024", "miete wohnung"],
    ["KfW-Darlehen Nr. 55", "kfw darlehen"],
    ["Gehalt März 2024", "gehalt märz"],
    ["12345", ""],
    ["STROM ABSCHLAG 04/24 Stadtwerke", "strom abschlag"],
    // Two letters, one of them outside ASCII, make three bytes and count as a word.
    ["Öl am Ende", "öl ende"],
    ["  Netflix\tAbo  ", "netflix abo"],
  ])("%j gives %j", (desc, pattern) => {
    expect(descPattern(desc)).toBe(pattern);
  });
});

describe("readable names of recurring payments", () => {
  const rec = (id: number, desc_pattern: string, type: "in" | "out" = "out"): Recurring => ({
    id, desc_pattern, category: "", avg_amount: 1, type, interval_days: 30, last_seen: "", next_expected: "",
    confidence: 0.9, active: true, account_id: 1, paused_until: null,
  });
  const tx = (id: number, date: string, desc: string, type: "in" | "out" = "out"): Tx => ({
    id, date, desc, category: "", amount: 1, type, account_id: 1, goal_id: 0,
  });

  it("takes the latest matching booking of the same direction, else the pattern", () => {
    const latest = latestByPattern([
      tx(10, "2024-01-03", "Miete Wohnung 01/24"),
      tx(11, "2024-03-03", "MIETE WOHNUNG 03/24"),
      tx(12, "2024-02-03", "Miete Wohnung 02/24"),
      tx(13, "2024-04-01", "Gehalt Muster GmbH", "in"),
      tx(14, "2024-05-01", "Gehalt Muster GmbH Korrektur"),
      tx(15, "2024-03-05", "Netflix Abo 03"),
    ]);
    const payments = [rec(1, "miete wohnung"), rec(2, "gehalt muster", "in"), rec(3, "zeitung abo"), rec(4, "Netflix Abo")];
    expect(payments.map((r) => readableName(r, latest))).toEqual(["MIETE WOHNUNG 03/24", "Gehalt Muster GmbH", "zeitung abo", "Netflix Abo 03"]);
  });
});
