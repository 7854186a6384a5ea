// candidate.h: the import records the parsers hand on (import/records.h), by their short names.
#pragma once

#include "import/records.h"

namespace morvane::pdf_generic {

using import::ParseCandidate;
using import::ParsedRow;
using import::SkipCounts;

}  // namespace morvane::pdf_generic
