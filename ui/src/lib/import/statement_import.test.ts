import { describe, expect, it } from "vitest";
import { FakeBridge } from "../../test/fake_bridge";
import { Client } from "../api/client";
import type { LayoutPage, PdfParseResult } from "../api/records";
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

describe("the road of a PDF statement", () => {
  it("takes the native text parsers' rows and renders nothing", async () => {
    const { b, client } = bridge({ pdf_parse: () => result() });
    const r = renderer([textPage]);
    expect(await importPdf(client, "/s.pdf", r.make, () => {})).toEqual({ kind: "result", result: result(), via: "pdf" });
    expect(b.calls.map((c) => c.cmd)).toEqual(["pdf_parse"]);
    expect(r.log).toEqual([]);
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
