// llm_answer.h: reading a language model's list of bookings (a JSON array of objects with `date`,
// `desc`, `amount`, `type`) into statement rows, and building the import result from them. Used
// by the assistant's import fallback. Pure; any thread may call.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "import/parse_result.h"

namespace morvane::import {

// The rows in array order; elements without a date of at least 10 bytes or a positive number as
// amount are dropped. Fails with "LLM-Antwort ist kein gültiges JSON: " and the reader's message
// when the text is not one JSON array.
Result<std::vector<ParsedRow>> parse_llm_answer(std::string_view answer);

// The result of the fallback: the rows reconciled against the statement text the user submitted,
// and that text's account key; no skipped counts, no accounts.
PdfParseResult finish_item_result(std::string_view statement_text, std::vector<ParsedRow> rows);

}  // namespace morvane::import
