// Exports: the user picks the file in the native save dialog, the native side writes it.
import type { Client } from "./api/client";
import type { Account, Tx } from "./api/records";

export type ExportKind = "csv" | "json" | "xlsx";

export interface XlsxTable {
  headers: string[];
  rows: (string | number)[][];
  widths: number[];
}

// The spreadsheet: one row per transaction, expenses as negative amounts so that sums work.
export function xlsxTable(txs: readonly Tx[], accounts: readonly Account[], headers: string[]): XlsxTable {
  const accountName = new Map(accounts.map((a) => [a.id, a.name]));
  return {
    headers,
    rows: txs.map((tx) => [
      tx.date,
      tx.desc,
      tx.category,
      tx.type === "in" ? tx.amount : -tx.amount,
      tx.type,
      accountName.get(tx.account_id) ?? "",
    ]),
    widths: [12, 42, 22, 14, 8, 22],
  };
}

// The reply of the JSON export, "{n} Transaktionen, {m} Ziele, {k} Kategorien", as numbers.
export function parseJsonExportSummary(text: string): { tx: number; goals: number; categories: number } | null {
  const m = /^(\d+) Transaktionen, (\d+) Ziele, (\d+) Kategorien$/.exec(text);
  return m ? { tx: Number(m[1]), goals: Number(m[2]), categories: Number(m[3]) } : null;
}

export function defaultExportName(kind: ExportKind, today: string): string {
  return `Morvane-Export-${today}.${kind}`;
}

const filterNames: Record<ExportKind, string> = { csv: "CSV", json: "JSON", xlsx: "Excel" };

// Asks for the target path; null when the user cancels the dialog.
export async function chooseExportPath(client: Client, kind: ExportKind, title: string, today: string) {
  return client.plugin("plugin:dialog|save", {
    options: {
      title,
      defaultPath: defaultExportName(kind, today),
      filters: [{ name: filterNames[kind], extensions: [kind] }],
    },
  });
}

export type ExportResult =
  | { kind: "csv" | "xlsx"; count: number }
  | { kind: "json"; summary: { tx: number; goals: number; categories: number } | null; text: string };

export async function runExport(
  client: Client,
  kind: ExportKind,
  path: string,
  headers: string[],
  sheet: string,
): Promise<ExportResult> {
  if (kind === "csv") return { kind, count: await client.call("export_csv", { path }) };
  if (kind === "json") {
    const text = await client.call("export_json", { path });
    return { kind, text, summary: parseJsonExportSummary(text) };
  }
  const [txs, accounts] = await Promise.all([client.call("get_all_tx"), client.call("accounts_list")]);
  const table = xlsxTable(txs, accounts, headers);
  return { kind, count: await client.call("export_xlsx", { path, sheet, ...table }) };
}
