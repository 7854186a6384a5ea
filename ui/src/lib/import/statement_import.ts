// The road of a PDF statement: the native text parsers first; when they find no booking, or
// their bookings do not add up to the statement's balances, the positioned text of the rendered
// pages; for pages that are only images, the OCR engine's text; and when nothing yields a
// booking, the text is offered to the local language model.
import type { Client } from "../api/client";
import { CommandFailure } from "../api/client";
import type { LayoutPage, PdfParseResult } from "../api/records";
import { layoutText } from "./layout";
import { addsUpBetter, hasRows, reconciles } from "./reading_choice";

export const kRegexFailed = "REGEX_FAILED|";

export type ImportStep =
  | { stage: "parse" }
  | { stage: "render"; page: number; pages: number }
  | { stage: "ocr"; page: number; pages: number; share: number }
  | { stage: "evaluate" };

export type ImportVia = "pdf" | "layout" | "ocr" | "csv" | "llm";

export type ImportOutcome =
  | { kind: "result"; result: PdfParseResult; via: ImportVia }
  | { kind: "needsModel"; text: string }
  | { kind: "nothing" };

// What the renderer and the OCR engine do, handed in so that the road can be tested alone.
export interface Renderer {
  open(bytes: Uint8Array, onPage: (page: number, pages: number) => void): Promise<{ pages: LayoutPage[]; scanned: number[] }>;
  // The text of the scanned pages, page by page in the order given.
  ocr(pageNumbers: number[], onStep: (page: number, pages: number, share: number) => void): Promise<string[]>;
  close(): void;
}

export async function importPdf(
  client: Client,
  path: string,
  renderer: () => Promise<Renderer>,
  onStep: (step: ImportStep) => void,
  // A failing second reading leaves the first one shown; the caller may still want to know why.
  onLayoutFailure: (error: unknown) => void = () => {},
): Promise<ImportOutcome> {
  onStep({ stage: "parse" });
  let text: PdfParseResult;
  try {
    text = await client.call("pdf_parse", { path });
  } catch (err) {
    if (!(err instanceof CommandFailure) || !err.text.startsWith(kRegexFailed)) throw err;
    return readWithoutTextBookings(client, path, renderer, onStep, err.text.slice(kRegexFailed.length));
  }
  if (reconciles(text)) return { kind: "result", result: text, via: "pdf" };
  // Unsigned debit and credit columns, or dates the text parsers do not know, make the text
  // reading miss where the positioned text still tells each column and date apart.
  const layout = await layoutReading(client, path, renderer, onStep).catch((err: unknown) => {
    onLayoutFailure(err);
    return null;
  });
  return layout && addsUpBetter(layout, text)
    ? { kind: "result", result: layout, via: "layout" }
    : { kind: "result", result: text, via: "pdf" };
}

// The road of a statement whose text holds no booking the text parsers find: the layout, then
// OCR for the scanned pages, then the language model.
async function readWithoutTextBookings(
  client: Client,
  path: string,
  renderer: () => Promise<Renderer>,
  onStep: (step: ImportStep) => void,
  extracted: string,
): Promise<ImportOutcome> {
  const r = await renderer();
  try {
    const { pages, scanned } = await renderPages(client, path, r, onStep);
    if (pages.length > scanned.length) {
      onStep({ stage: "evaluate" });
      const result = await client.call("pdf_parse_layout", { pages });
      if (hasRows(result)) return { kind: "result", result, via: "layout" };
    }
    let text = extracted.trim() ? extracted : layoutText(pages);
    if (scanned.length > 0) {
      const read = await r.ocr(scanned, (page, total, share) => onStep({ stage: "ocr", page, pages: total, share }));
      // Text pages keep their laid-out lines; scanned ones take the OCR engine's text, in page order.
      const byPage = new Map(scanned.map((n, i) => [n, read[i] ?? ""]));
      text = pages.map((p, i) => byPage.get(i + 1) ?? layoutText([p])).join("\n");
      onStep({ stage: "evaluate" });
      const result = await client.call("pdf_parse_text", { text });
      if (hasRows(result)) return { kind: "result", result, via: "ocr" };
    }
    return text.trim() ? { kind: "needsModel", text } : { kind: "nothing" };
  } finally {
    r.close();
  }
}

function renderPages(client: Client, path: string, r: Renderer, onStep: (step: ImportStep) => void) {
  return client
    .call("read_binary_file", { path })
    .then((bytes) => r.open(new Uint8Array(bytes), (page, total) => onStep({ stage: "render", page, pages: total })));
}

// The layout parser's reading of the pages that hold text; null when no page does.
async function layoutReading(
  client: Client,
  path: string,
  renderer: () => Promise<Renderer>,
  onStep: (step: ImportStep) => void,
): Promise<PdfParseResult | null> {
  const r = await renderer();
  try {
    const { pages, scanned } = await renderPages(client, path, r, onStep);
    if (pages.length === scanned.length) return null;
    onStep({ stage: "evaluate" });
    return await client.call("pdf_parse_layout", { pages });
  } finally {
    r.close();
  }
}

// The renderer and OCR engine of the webview, both loaded on first use.
export async function webRenderer(): Promise<Renderer> {
  const render = await import("./pdf_render");
  let doc: Awaited<ReturnType<typeof render.openStatement>>["doc"] | null = null;
  return {
    async open(bytes, onPage) {
      const opened = await render.openStatement(bytes, onPage);
      doc = opened.doc;
      return opened;
    },
    async ocr(pageNumbers, onStep) {
      if (!doc) return [];
      const ocr = await import("./ocr");
      let current = 0;
      const worker = await ocr.startOcr((share) => onStep(current, pageNumbers.length, share));
      try {
        const texts: string[] = [];
        for (const [i, n] of pageNumbers.entries()) {
          current = i + 1;
          onStep(current, pageNumbers.length, 0);
          texts.push(await ocr.readImage(worker, await render.renderForOcr(doc, n)));
        }
        return texts;
      } finally {
        await worker.terminate();
      }
    },
    close() {
      void doc?.destroy();
      doc = null;
    },
  };
}
