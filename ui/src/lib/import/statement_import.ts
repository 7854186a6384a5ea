// The road of a PDF statement: the native text parsers first; when they find no booking, the
// positioned text of the rendered pages; for pages that are only images, the OCR engine's text;
// and when nothing yields a booking, the text is offered to the local language model.
import type { Client } from "../api/client";
import { CommandFailure } from "../api/client";
import type { LayoutPage, PdfParseResult } from "../api/records";
import { layoutText } from "./layout";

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

export function hasRows(result: PdfParseResult): boolean {
  return result.items.length > 0 || result.accounts.some((a) => a.items.length > 0);
}

export async function importPdf(
  client: Client,
  path: string,
  renderer: () => Promise<Renderer>,
  onStep: (step: ImportStep) => void,
): Promise<ImportOutcome> {
  onStep({ stage: "parse" });
  let extracted: string;
  try {
    const result = await client.call("pdf_parse", { path });
    return { kind: "result", result, via: "pdf" };
  } catch (err) {
    if (!(err instanceof CommandFailure) || !err.text.startsWith(kRegexFailed)) throw err;
    extracted = err.text.slice(kRegexFailed.length);
  }

  const bytes = new Uint8Array(await client.call("read_binary_file", { path }));
  const r = await renderer();
  try {
    const { pages, scanned } = await r.open(bytes, (page, total) => onStep({ stage: "render", page, pages: total }));
    const textPages = pages.length - scanned.length;
    if (textPages > 0) {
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
