// OCR of one scanned A4 page at 300 dpi: through the application's path (the PDF renderer draws
// the page, the OCR engine reads it) and through the OCR engine alone on the same picture drawn
// straight onto a canvas. The engine is started once, before either is timed.
const render = await import(CHUNKS.render);
const ocr = await import(CHUNKS.ocr);
const lines = ["Kontoauszug Nr. 3/2024", ...Array.from({ length: 40 }, (_, i) =>
  `${String((i % 28) + 1).padStart(2, "0")}.03.2024 Lastschrift Beispielhandel ${i + 1} -${(i * 7.31 + 3).toFixed(2).replace(".", ",")}`)];
const pdf = await pdfFixtures.scannedPdf(lines, 300);
let t = performance.now();
const worker = await ocr.startOcr(() => {});
const start_ms = performance.now() - t;

t = performance.now();
const doc = await render.openDocument(pdf.slice()); // the renderer takes its bytes over
const appText = await ocr.readImage(worker, await render.renderForOcr(doc, 1));
const app_ms = performance.now() - t;

// The same picture, decoded by the webview and drawn at the page's pixel size.
const jpegStart = pdf.findIndex((b, i) => b === 0xff && pdf[i + 1] === 0xd8 && pdf[i + 2] === 0xff);
const bitmap = await createImageBitmap(new Blob([pdf.slice(jpegStart)], { type: "image/jpeg" }));
t = performance.now();
const canvas = document.createElement("canvas");
canvas.width = bitmap.width;
canvas.height = bitmap.height;
canvas.getContext("2d").drawImage(bitmap, 0, 0);
const libText = await ocr.readImage(worker, canvas);
const lib_ms = performance.now() - t;
await worker.terminate();
return { app_ms, lib_ms, start_ms, app_chars: appText.length, lib_chars: libText.length };
