// The monthly report as a PDF: the month's figures, its spending by category, budget status
// and unusual bookings as tables. The PDF writer is loaded only when a report is made.

export interface ReportTexts {
  title: string;
  generated: string;
  figures: [string, string][]; // label, value
  categoryHead: [string, string, string];
  categories: [string, string, string][];
  budgetHead: [string, string, string];
  budgets: [string, string, string][];
  unusualHead: [string, string, string];
  unusual: [string, string, string][];
  empty: string;
}

export async function reportPdf(texts: ReportTexts): Promise<Uint8Array> {
  const [{ jsPDF }, { autoTable }] = await Promise.all([import("jspdf"), import("jspdf-autotable")]);
  const doc = new jsPDF({ unit: "pt", format: "a4" });
  const navy: [number, number, number] = [30, 58, 95];
  doc.setFont("helvetica", "bold");
  doc.setFontSize(20);
  doc.setTextColor(...navy);
  doc.text(texts.title, 40, 56);
  doc.setFont("helvetica", "normal");
  doc.setFontSize(9);
  doc.setTextColor(110);
  doc.text(texts.generated, 40, 74);
  let y = 92;
  const table = (head: string[] | null, body: string[][], numeric: number[]) => {
    const width = head?.length ?? 2;
    autoTable(doc, {
      startY: y,
      head: head ? [head] : undefined,
      showHead: head ? "everyPage" : "never",
      body: body.length ? body : [[texts.empty, ...Array.from({ length: width - 1 }, () => "")]],
      theme: "striped",
      headStyles: { fillColor: navy },
      styles: { fontSize: 9, cellPadding: 4 },
      // Amounts stand right, their headings too.
      didParseCell: (cell) => {
        if (numeric.includes(cell.column.index)) cell.cell.styles.halign = "right";
      },
      margin: { left: 40, right: 40 },
    });
    y = (doc as unknown as { lastAutoTable: { finalY: number } }).lastAutoTable.finalY + 18;
  };
  table(null, texts.figures, [1]);
  table(texts.categoryHead, texts.categories, [1, 2]);
  table(texts.budgetHead, texts.budgets, [1, 2]);
  table(texts.unusualHead, texts.unusual, [2]);
  return new Uint8Array(doc.output("arraybuffer"));
}

