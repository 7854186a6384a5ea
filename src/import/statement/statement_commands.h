// statement_commands.h: the bodies of the three statement-import commands. Each takes its typed
// argument and returns the PdfParseResult (the reply is its serialize_parse_result text). They
// keep no state, take no lock of the store and touch no database: imports may run at once.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "import/parse_result.h"
#include "pdf_layout/layout_records.h"

namespace morvane::import {

// The failure text of pdf_parse: alone when no text could be extracted, followed by the
// extracted text when no parser found a booking (the front end may hand it on to the language
// model).
inline constexpr const char* kRegexFailed = "REGEX_FAILED|";

// pdf_parse_text: a plain text (such as OCR output); never split into accounts; never fails.
Result<PdfParseResult> pdf_parse_text(const std::string& text);
// pdf_parse: a PDF file by path.
Result<PdfParseResult> parse_statement_pdf(const std::string& path);
// pdf_parse_layout: the positioned text of the front end's renderer; never fails.
Result<PdfParseResult> parse_statement_layout(std::vector<pdf_layout::LayoutPage> pages);

}  // namespace morvane::import
