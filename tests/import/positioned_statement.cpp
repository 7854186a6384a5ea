/*
 * Turns rows of placed pieces into two matching inputs: a one-page PDF that positions each piece
 * with its own text matrix, and the JSON rows a renderer would report for that page. Both outputs
 * use left_edge and width, so a flush-right piece ends at its x in each. Row r has its baseline at
 * 780 − 16·r, measured up from the page bottom; the JSON measures down from the top at 842.
 */
#include "import/positioned_statement.h"

#include <cstdio>

#include "import/pdf_writer.h"

namespace morvane::testing_pdf {
namespace {

constexpr double kFontSize = 10;
constexpr double kLineStep = 16;
constexpr double kFirstBaseline = 780;

// Helvetica's advance widths in thousandths of the font size; what a statement's letters need is
// close enough with the width of a lower-case letter.
double advance(unsigned char c) {
  if (c >= '0' && c <= '9') return 556;
  switch (c) {
    case ' ':
    case ',':
    case '.':
    case '/':
      return 278;
    case '-':
      return 333;
    default:
      return c >= 'A' && c <= 'Z' ? 667 : 556;
  }
}

double width(const std::string& win_ansi) {
  double thousandths = 0;
  for (char c : win_ansi) thousandths += advance(static_cast<unsigned char>(c));
  // Example: "1,00" is 556+278+556+556 = 1946 thousandths, which is 19.46 points at size 10.
  return thousandths * kFontSize / 1000;
}

// Example: "1,00" flush right at 566 starts at 566 − 19.46 = 546.54.
double left_edge(const Piece& piece) { return piece.flush_right ? piece.x - width(to_win_ansi(piece.text)) : piece.x; }

}  // namespace

std::string positioned_pdf(const std::vector<PieceRow>& rows) {
  std::string content;
  char place[96];
  for (size_t r = 0; r < rows.size(); ++r) {
    // A blank row emits nothing but still advances r, so the rows below keep their baselines.
    if (rows[r].empty()) continue;
    content += "BT /F1 10 Tf";
    for (const Piece& piece : rows[r]) {
      std::snprintf(place, sizeof place, " 1 0 0 1 %.2f %.2f Tm ", left_edge(piece),
                    kFirstBaseline - kLineStep * static_cast<double>(r));
      content += place + pdf_string(to_win_ansi(piece.text)) + " Tj";
    }
    content += " ET\n";
  }
  // assemble_pdf numbers the objects from 1 in this order, and the "2 0 R", "3 0 R", "4 0 R" and
  // "5 0 R" references depend on that order.
  return assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  });
}

nlohmann::json positioned_layout_pages(const std::vector<PieceRow>& rows) {
  nlohmann::json out_rows = nlohmann::json::array();
  bool after_blank = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].empty()) {
      // Blank rows before the first row with text set no gap, because out_rows is still empty
      // then.
      after_blank = !out_rows.empty();
      continue;
    }
    nlohmann::json cells = nlohmann::json::array();
    for (const Piece& piece : rows[r]) {
      double x0 = left_edge(piece);
      cells.push_back({{"t", piece.text}, {"x0", x0}, {"x1", x0 + width(to_win_ansi(piece.text))}});
    }
    // This is the top of the glyph box, 10 points above the baseline. For row 0 that is 842 − 780
    // − 10 = 52, and for row 1 it is 68.
    double top = 842 - kFirstBaseline + kLineStep * static_cast<double>(r) - kFontSize;
    out_rows.push_back({{"y", top}, {"h", kFontSize}, {"gap", after_blank}, {"cells", cells}});
    after_blank = false;
  }
  return nlohmann::json::array({{{"rows", out_rows}}});
}

}  // namespace morvane::testing_pdf
