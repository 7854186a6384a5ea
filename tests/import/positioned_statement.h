// positioned_statement.h: a statement drawn as an office suite draws a table: every cell a piece
// of text at its own place on the line, amounts flush right in their column. The same pieces give
// the PDF file (the text reading's input) and the positioned text the window's renderer reports
// for it (the layout reading's input), so that both readings of one statement can be compared.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane::testing_pdf {

struct Piece {
  double x;          // the left edge, or the right edge of a piece set flush right
  std::string text;  // UTF-8
  bool flush_right = false;
};
using PieceRow = std::vector<Piece>;  // an empty row leaves a line blank

// One A4 page of Helvetica at 10 points, a line every 16 points from the top.
std::string positioned_pdf(const std::vector<PieceRow>& rows);

// The page as the window sends it to pdf_parse_layout: one row per line with text, a gap before
// a row under a blank line, and each piece a cell as wide as Helvetica sets it.
nlohmann::json positioned_layout_pages(const std::vector<PieceRow>& rows);

}  // namespace morvane::testing_pdf
