// The layout path of a 20-page statement: the application's reading (the PDF renderer's text of
// every page grouped into rows and cells) against the renderer alone reading the same text.
const render = await import(CHUNKS.render);
const pages = Array.from({ length: 20 }, (_, p) => [
  [[50, `Kontoauszug Seite ${p + 1}`]],
  [[50, "Datum"], [130, "Vorgang"], [400, "Soll"], [480, "Haben"]],
  ...Array.from({ length: 42 }, (_, r) => [[50, `${String((r % 28) + 1).padStart(2, "0")}.03.2024`], [130, `Kartenzahlung Markt ${p}-${r}`],
    [r % 5 ? 400 : 480, `${(r * 13.7 + 1).toFixed(2).replace(".", ",")}`]]),
]);
const pdf = pdfFixtures.textPdf(pages);
const runs = 5;
let app_ms = 0;
let lib_ms = 0;
let rows = 0;
for (let i = 0; i < runs; i++) {
  let t = performance.now();
  const opened = await render.openStatement(pdf.slice(), () => {});
  app_ms += performance.now() - t;
  rows = opened.pages.reduce((n, p) => n + p.rows.length, 0);
  await opened.doc.destroy();
  t = performance.now();
  const doc = await render.openDocument(pdf.slice());
  for (let n = 1; n <= doc.numPages; n++) await render.textItems(await doc.getPage(n));
  lib_ms += performance.now() - t;
  await doc.destroy();
}
return { app_ms: app_ms / runs, lib_ms: lib_ms / runs, rows };
