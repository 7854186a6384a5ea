// pdf_writer.h: a small PDF 1.4 writer for test fixtures: Helvetica with WinAnsiEncoding, one
// page per list of lines, lines top to bottom. A run of two or more blanks in a line starts a new
// piece of text placed further right by the characters it skips, so printed columns stay apart.
#pragma once

#include <string>
#include <vector>

namespace morvane::testing_pdf {

using PageLines = std::vector<std::string>;  // UTF-8 lines of one page

struct PdfOptions {
  // A standard security handler whose user password is not empty: readers cannot open it.
  bool password_protected = false;
};

std::string pdf_document(const std::vector<PageLines>& pages, const PdfOptions& options = {});

// A whole file of the given objects, numbered from 1 in order: header, objects, cross-reference
// table and trailer (object 1 is the catalog; `trailer_extra` goes into the trailer dictionary).
std::string assemble_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra = "");

// A PDF string literal of WinAnsi bytes, with its delimiters and backslashes escaped.
std::string pdf_string(const std::string& win_ansi);

// The UTF-8 text in WinAnsi (Windows-1252) bytes; characters it lacks become '?'.
std::string to_win_ansi(const std::string& utf8);

}  // namespace morvane::testing_pdf
