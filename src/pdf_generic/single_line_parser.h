// single_line_parser.h: statements in which every booking is one line ending with its amount:
// a full date (and maybe a value date), an optional sign, the German amount, optionally "EUR"
// or "€" and "*". Descriptions come from the text before the date and the lines around it. Blocks
// of pending bookings («Vorgemerkte Umsätze» up to the next page header) are counted, not
// returned. Pure; never fails.
#pragma once

#include <string_view>

#include "pdf_generic/records.h"

namespace morvane::pdf_generic {

ParseCandidate parse_single_lines(std::string_view text);

}  // namespace morvane::pdf_generic
