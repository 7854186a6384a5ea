import { describe, expect, it } from "vitest";
import { FakeBridge } from "../test/fake_bridge";
import { Client } from "./api/client";
import type { Account, Tx } from "./api/records";
import { chooseExportPath, parseJsonExportSummary, runExport, xlsxTable } from "./export";
import { bookingAccountId } from "./accounts";

const account = (id: number, name: string, is_default = false): Account => ({
  id, name, bank: "", account_type: "checking", iban: "", color: "", is_default, created_at: "",
});
const tx: Tx = { id: 1, date: "2024-03-01", desc: "Miete", category: "Wohnen", amount: 800, type: "out", account_id: 2, goal_id: 0 };

describe("exports", () => {
  it("writes expenses as negative amounts and names the account", () => {
    const table = xlsxTable([tx], [account(2, "Giro")], ["a", "b", "c", "d", "e", "f"]);
    expect(table.rows).toEqual([["2024-03-01", "Miete", "Wohnen", -800, "out", "Giro"]]);
    expect(table.widths).toHaveLength(table.headers.length);
  });

  it("reads the JSON export's summary", () => {
    expect(parseJsonExportSummary("12 Transaktionen, 2 Ziele, 7 Kategorien")).toEqual({ tx: 12, goals: 2, categories: 7 });
    expect(parseJsonExportSummary("something else")).toBeNull();
  });

  it("asks the save dialog for a path of the right kind", async () => {
    const bridge = new FakeBridge({ "plugin:dialog|save": () => null });
    expect(await chooseExportPath(new Client(bridge), "csv", "Speichern", "2024-03-01")).toBeNull();
    expect(bridge.calls[0].args).toEqual({
      options: { title: "Speichern", defaultPath: "Morvane-Export-2024-03-01.csv", filters: [{ name: "CSV", extensions: ["csv"] }] },
    });
  });

  it("hands the spreadsheet to export_xlsx with its sheet name", async () => {
    const bridge = new FakeBridge({
      get_all_tx: () => [tx],
      accounts_list: () => [account(2, "Giro")],
      export_xlsx: (args) => (args.rows as unknown[]).length,
    });
    const result = await runExport(new Client(bridge), "xlsx", "/tmp/x.xlsx", ["h1", "h2", "h3", "h4", "h5", "h6"], "Blatt");
    expect(result).toEqual({ kind: "xlsx", count: 1 });
    const call = bridge.calls.find((c) => c.cmd === "export_xlsx");
    expect(call?.args.sheet).toBe("Blatt");
    expect(call?.args.path).toBe("/tmp/x.xlsx");
  });
});

describe("account of a new booking", () => {
  const accounts = [account(1, "Giro"), account(2, "Haupt", true)];
  it.each([
    ["the filtered account", 1, accounts, 1],
    ["the main account without a filter", 0, accounts, 2],
    ["the main account when the filtered one is gone", 9, accounts, 2],
    ["the first without a main account", 0, [account(5, "A"), account(6, "B")], 5],
    ["none", 0, [], 0],
  ] as [string, number, Account[], number][])("%s", (_name, filter, list, expected) => {
    expect(bookingAccountId(filter, list)).toBe(expected);
  });
});
