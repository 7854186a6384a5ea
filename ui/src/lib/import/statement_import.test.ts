import { describe, expect, it } from "vitest";
import { FakeBridge } from "../../test/fake_bridge";
import { Client } from "../api/client";
import type { AccountSection, LayoutPage, PdfParseResult, Saldo } from "../api/records";
import { datePairs, debitCreditColumns } from "../../test/statement_readings";
import { importPdf, type ImportStep, type Renderer } from "./statement_import";

const row = { date: "2024-03-05", desc: "Miete", amount: 850, type: "out" as const, raw: "" };
const result = (items = [row]): PdfParseResult => ({ items, saldo: "ok", skipped: { pending: 0, zero: 0 }, accounts: [], account_key: "" });
const textPage: LayoutPage = { rows: [{ y: 0, h: 10, gap: false, cells: [{ t: "05.03.2024", x0: 0, x1: 40 }, { t: "Miete", x0: 60, x1: 90 }] }] };
const scannedPage: LayoutPage = { rows: [] };

// A renderer of a document whose pages are given, with the OCR engine's text for scanned ones.
function renderer(pages: LayoutPage[], ocrText: string[] = []) {
  const log: string[] = [];
  const r: Renderer = {
    async open(_bytes, onPage) {
      pages.forEach((_, i) => onPage(i + 1, pages.length));
      log.push("open");
      return { pages, scanned: pages.flatMap((p, i) => (p.rows.length ? [] : [i + 1])) };
    },
    async ocr(numbers, onStep) {
      numbers.forEach((_, i) => onStep(i + 1, numbers.length, 1));
      log.push(`ocr ${numbers.join(",")}`);
      return ocrText;
    },
    close: () => log.push("close"),
  };
  return { log, make: async () => r };
}

function bridge(handlers: Record<string, (a: Record<string, unknown>) => unknown>) {
  const b = new FakeBridge({ read_binary_file: () => [37, 80, 68, 70], ...handlers });
  return { b, client: new Client(b) };
}
const regexFailed = (text: string) => () => {
  throw `REGEX_FAILED|${text}`;
};

// Statements of several accounts, by the status of each section.
const section = (saldo: Saldo): AccountSection => ({ label: "Konto", key: "", items: [row], saldo, skipped: { pending: 0, zero: 0 } });
const sections = (...saldos: Saldo[]): PdfParseResult => ({ ...result(), saldo: saldos[0], accounts: saldos.map(section) });
const withSaldo = (r: PdfParseResult, saldo: Saldo): PdfParseResult => ({ ...r, saldo });

describe("the road of a PDF statement", () => {
  it("takes the native text parsers' rows when they add up and renders nothing", async () => {
    for (const read of [result(), sections("ok", "ok")]) {
      const { b, client } = bridge({ pdf_parse: () => read });
      const r = renderer([textPage]);
      expect(await importPdf(client, "/s.pdf", r.make, () => {})).toEqual({ kind: "result", result: read, via: "pdf" });
      expect(b.calls.map((c) => c.cmd)).toEqual(["pdf_parse"]);
      expect(r.log).toEqual([]);
    }
  });

  it("sends the laid-out pages when the text parsers find nothing", async () => {
    const { b, client } = bridge({ pdf_parse: regexFailed("text"), pdf_parse_layout: () => result() });
    const steps: ImportStep["stage"][] = [];
    const out = await importPdf(client, "/s.pdf", renderer([textPage]).make, (s) => steps.push(s.stage));
    expect(out).toMatchObject({ kind: "result", via: "layout" });
    expect(b.calls.find((c) => c.cmd === "pdf_parse_layout")?.args).toEqual({ pages: [textPage] });
    expect(steps).toEqual(["parse", "render", "evaluate"]);
  });

  it("reads scanned pages by OCR and keeps the page order with the text pages", async () => {
    const { b, client } = bridge({ pdf_parse: regexFailed(""), pdf_parse_layout: () => result([]), pdf_parse_text: () => result() });
    const r = renderer([textPage, scannedPage], ["06.03.2024 Strom -60,00"]);
    expect(await importPdf(client, "/s.pdf", r.make, () => {})).toMatchObject({ kind: "result", via: "ocr" });
    expect(b.calls.find((c) => c.cmd === "pdf_parse_text")?.args).toEqual({ text: "05.03.2024   Miete\n06.03.2024 Strom -60,00" });
    expect(r.log).toEqual(["open", "ocr 2", "close"]);
  });

  it("offers the language model the extracted text when nothing yields a booking", async () => {
    const { client } = bridge({ pdf_parse: regexFailed("Sehr geehrte Kundin"), pdf_parse_layout: () => result([]) });
    expect(await importPdf(client, "/s.pdf", renderer([textPage]).make, () => {})).toEqual({ kind: "needsModel", text: "Sehr geehrte Kundin" });
    const empty = bridge({ pdf_parse: regexFailed(""), pdf_parse_text: () => result([]) });
    expect(await importPdf(empty.client, "/s.pdf", renderer([scannedPage], ["  "]).make, () => {})).toEqual({ kind: "nothing" });
  });

  it("passes any other failure on and closes the renderer", async () => {
    const { client } = bridge({ pdf_parse: () => { throw "Datenbank ist gesperrt. Bitte zuerst entsperren."; } });
    await expect(importPdf(client, "/s.pdf", renderer([]).make, () => {})).rejects.toMatchObject({ text: "Datenbank ist gesperrt. Bitte zuerst entsperren." });
    const failing = bridge({ pdf_parse: regexFailed(""), pdf_parse_layout: () => { throw "kaputt"; } });
    const r = renderer([textPage]);
    await expect(importPdf(failing.client, "/s.pdf", r.make, () => {})).rejects.toMatchObject({ text: "kaputt" });
    expect(r.log).toEqual(["open", "close"]);
  });
});

describe("a text reading that does not add up", () => {
  const cases: { name: string; text: PdfParseResult; layout: PdfParseResult; shown: "text" | "layout" }[] = [
    { name: "unsigned debit and credit columns: a debit with an income word", ...debitCreditColumns, shown: "layout" },
    { name: "booking and value date pairs at the line start", ...datePairs, shown: "layout" },
    { name: "balances the text reading could not find", text: withSaldo(datePairs.text, "unknown"), layout: datePairs.layout, shown: "layout" },
    { name: "a layout reading that does not add up either", text: debitCreditColumns.text, layout: withSaldo(debitCreditColumns.layout, "mismatch"), shown: "text" },
    { name: "a layout reading without rows", text: datePairs.text, layout: result([]), shown: "text" },
    { name: "more accounts that add up", text: sections("ok", "mismatch"), layout: sections("ok", "ok"), shown: "layout" },
    { name: "as many accounts that add up", text: sections("ok", "mismatch"), layout: sections("mismatch", "ok"), shown: "text" },
    { name: "one account where the text reading saw several", text: sections("mismatch", "unknown"), layout: result(), shown: "layout" },
    { name: "one account that adds up where two of three do", text: sections("ok", "ok", "mismatch"), layout: result(), shown: "text" },
    { name: "all three accounts adding up where two do", text: sections("ok", "ok", "mismatch"), layout: sections("ok", "ok", "ok"), shown: "layout" },
    { name: "a statement without sections that adds up", text: withSaldo(result(), "mismatch"), layout: result(), shown: "layout" },
  ];
  it.each(cases)("$name: shows the $shown reading", async ({ text, layout, shown }) => {
    const { b, client } = bridge({ pdf_parse: () => text, pdf_parse_layout: () => layout });
    const r = renderer([textPage]);
    const steps: ImportStep["stage"][] = [];
    const out = await importPdf(client, "/s.pdf", r.make, (s) => steps.push(s.stage));
    expect(out).toEqual({ kind: "result", result: shown === "layout" ? layout : text, via: shown === "layout" ? "layout" : "pdf" });
    expect(b.calls.map((c) => c.cmd)).toEqual(["pdf_parse", "read_binary_file", "pdf_parse_layout"]);
    expect(steps).toEqual(["parse", "render", "evaluate"]);
    expect(r.log).toEqual(["open", "close"]);
  });

  it("keeps the text reading when the second reading fails, and tells why", async () => {
    const failures: { name: string; handlers: Record<string, () => unknown>; make: () => Promise<Renderer>; why: string }[] = [
      { name: "the layout parser", handlers: { pdf_parse_layout: () => { throw "kaputt"; } }, make: renderer([textPage]).make, why: "kaputt" },
      { name: "the file", handlers: { read_binary_file: () => { throw "Datei konnte nicht gelesen werden: weg"; } }, make: renderer([textPage]).make,
        why: "Datei konnte nicht gelesen werden: weg" },
      { name: "the renderer", handlers: {}, make: () => Promise.reject(new Error("no worker")), why: "no worker" },
    ];
    for (const f of failures) {
      const { client } = bridge({ pdf_parse: () => debitCreditColumns.text, ...f.handlers });
      const told: unknown[] = [];
      const out = await importPdf(client, "/s.pdf", f.make, () => {}, (err) => told.push(err));
      expect(out, f.name).toEqual({ kind: "result", result: debitCreditColumns.text, via: "pdf" });
      expect(told, f.name).toHaveLength(1);
      expect((told[0] as Error).message, f.name).toContain(f.why);
    }
  });

  it("keeps the text reading of a statement whose pages are all scanned", async () => {
    const { b, client } = bridge({ pdf_parse: () => datePairs.text });
    const r = renderer([scannedPage]);
    expect(await importPdf(client, "/s.pdf", r.make, () => {})).toEqual({ kind: "result", result: datePairs.text, via: "pdf" });
    expect(b.calls.map((c) => c.cmd)).toEqual(["pdf_parse", "read_binary_file"]);
    expect(r.log).toEqual(["open", "close"]);
  });
});
