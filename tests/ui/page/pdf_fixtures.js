// Small PDF files made in the page for the import runs: statements with real text (one text
// object per printed line, or one per column, amounts set flush right as office suites set table
// columns) and a scanned statement that is only a JPEG image.
const pdfFixtures = (() => {
  const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  const escape = (t) => t.replace(/[\\()]/g, (c) => "\\" + c);

  // Objects as byte arrays; writes the cross-reference table with their offsets.
  function assemble(objects) {
    const parts = [latin1("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")];
    let offset = parts[0].length;
    const offsets = [];
    objects.forEach((body, i) => {
      offsets.push(offset);
      const head = latin1(`${i + 1} 0 obj\n`);
      const tail = latin1("\nendobj\n");
      parts.push(head, body, tail);
      offset += head.length + body.length + tail.length;
    });
    const xref = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n` +
      offsets.map((o) => String(o).padStart(10, "0") + " 00000 n \n").join("") +
      `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${offset}\n%%EOF\n`;
    parts.push(latin1(xref));
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  function stream(dict, bytes) {
    const head = latin1(`<< ${dict} /Length ${bytes.length} >>\nstream\n`);
    const tail = latin1("\nendstream");
    const out = new Uint8Array(head.length + bytes.length + tail.length);
    out.set(head, 0);
    out.set(bytes, head.length);
    out.set(tail, head.length + bytes.length);
    return out;
  }

  // Helvetica's advance widths (thousandths of the font size) of what amounts are written with;
  // other characters are taken as wide as a digit.
  const kHelveticaWidths = { " ": 278, ",": 278, ".": 278, "-": 333, "+": 584 };
  const widthAt10pt = (t) => [...t].reduce((w, c) => w + (kHelveticaWidths[c] ?? 556), 0) / 100;

  // pages: a list of pages, each a list of rows, each a list of [x, text] pieces; a piece
  // [x, text, "right"] ends at x.
  function textPdf(pages) {
    const objects = [];
    const pageIds = pages.map((_, i) => 3 + i * 2);
    objects.push(latin1("<< /Type /Catalog /Pages 2 0 R >>"));
    objects.push(latin1(`<< /Type /Pages /Kids [${pageIds.map((id) => id + " 0 R").join(" ")}] /Count ${pages.length} >>`));
    const font = 3 + pages.length * 2;
    pages.forEach((rows, p) => {
      let content = "";
      rows.forEach((pieces, r) => {
        const y = 780 - r * 16;
        const left = (x, t, align) => (align === "right" ? (x - widthAt10pt(t)).toFixed(2) : x);
        content += "BT /F1 10 Tf " + pieces.map(([x, t, align]) => `1 0 0 1 ${left(x, t, align)} ${y} Tm (${escape(t)}) Tj`).join(" ") + " ET\n";
      });
      objects.push(latin1(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${pageIds[p] + 1} 0 R >>`));
      objects.push(stream("", latin1(content)));
    });
    objects.push(latin1("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    return assemble(objects);
  }

  // A page that is one JPEG picture of printed lines, as a scanner makes it.
  async function scannedPdf(lines, dpi = 150) {
    const w = Math.round(8.27 * dpi);
    const h = Math.round(11.69 * dpi);
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    const g = canvas.getContext("2d");
    g.fillStyle = "#fff";
    g.fillRect(0, 0, w, h);
    g.fillStyle = "#111";
    g.font = `${Math.round(dpi * 0.19)}px "DejaVu Sans", sans-serif`;
    lines.forEach((line, i) => g.fillText(line, dpi * 0.8, dpi * (1.2 + i * 0.38)));
    const blob = await new Promise((r) => canvas.toBlob(r, "image/jpeg", 0.92));
    const jpeg = new Uint8Array(await blob.arrayBuffer());
    return assemble([
      latin1("<< /Type /Catalog /Pages 2 0 R >>"),
      latin1("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
      latin1("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>"),
      stream("", latin1("q 595 0 0 842 0 0 cm /Im0 Do Q")),
      stream(`/Type /XObject /Subtype /Image /Width ${w} /Height ${h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode`, jpeg),
    ]);
  }

  return { textPdf, scannedPdf };
})();

async function writeFile(path, bytes) {
  await window.__MORVANE__.invoke("write_binary_file", { path, data: Array.from(bytes) });
  return path;
}
