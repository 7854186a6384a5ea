// pdf_text.h: the text of a PDF file through poppler, with the physical layout kept: one line per
// printed line, each ended by a line feed, pages in order, columns apart by runs of spaces. Page
// ends carry no form feed. Safe to call from several threads (documents are read one at a time).
#pragma once

#include <optional>
#include <string>

#include "base/result.h"

namespace morvane::import {

// None when the file cannot be read, is no PDF, is damaged, or is encrypted with a password; an
// error when the part of the program that reads PDF files cannot be loaded.
Result<std::optional<std::string>> extract_pdf_text(const std::string& path);

}  // namespace morvane::import
