// The PDF renderer for the layout import, loaded only when a statement needs it. Its worker is
// one of the application's own files; it fetches nothing, compiles no script, and renders a
// scanned page to a canvas at 300 dpi for the OCR engine.
import { getDocument, GlobalWorkerOptions, type PDFDocumentProxy, type PDFPageProxy } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import type { LayoutPage } from "../api/records";
import { layoutStatement, pageHasText, type RenderedPage, type TextItem } from "./layout";

GlobalWorkerOptions.workerSrc = workerUrl;

export const kOcrDpi = 300;

export interface RenderedStatement {
  pages: LayoutPage[]; // one per page; a scanned page has no rows
  scanned: number[]; // page numbers (from 1) without text
  doc: PDFDocumentProxy;
}

// The document, parsed in the renderer's worker; nothing compiled, no font loaded into the page.
export function openDocument(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  return getDocument({ data: bytes, isEvalSupported: false, useSystemFonts: false, disableFontFace: true, stopAtErrors: false })
    .promise;
}

export async function openStatement(
  bytes: Uint8Array,
  onPage: (page: number, pages: number) => void,
): Promise<RenderedStatement> {
  const doc = await openDocument(bytes);
  const read: RenderedPage[] = [];
  const scanned: number[] = [];
  for (let n = 1; n <= doc.numPages; n++) {
    onPage(n, doc.numPages);
    const page = await doc.getPage(n);
    const items = await textItems(page);
    if (!pageHasText(items)) scanned.push(n);
    read.push({ items, height: page.getViewport({ scale: 1 }).height });
    page.cleanup();
  }
  return { pages: layoutStatement(read), scanned, doc };
}

// The page's text items, read from the renderer's stream by hand: its own getTextContent
// iterates the stream with for-await, which the window's engine does not offer on streams.
export async function textItems(page: PDFPageProxy): Promise<TextItem[]> {
  const reader = page.streamTextContent().getReader();
  const items: TextItem[] = [];
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    for (const item of (value as { items: unknown[] }).items) {
      if (item && typeof item === "object" && "str" in item) items.push(item as TextItem);
    }
  }
  return items;
}

// The page as pixels for the OCR engine.
export async function renderForOcr(doc: PDFDocumentProxy, pageNumber: number): Promise<HTMLCanvasElement> {
  const page = await doc.getPage(pageNumber);
  const viewport = page.getViewport({ scale: kOcrDpi / 72 });
  const canvas = document.createElement("canvas");
  canvas.width = Math.ceil(viewport.width);
  canvas.height = Math.ceil(viewport.height);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2D canvas for the OCR page");
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({ canvas, canvasContext: context, viewport }).promise;
  page.cleanup();
  return canvas;
}
