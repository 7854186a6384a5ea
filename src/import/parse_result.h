// parse_result.h: the last step of an import of several accounts, and the reply text of every
// import command (the records' JSON form, json/value_writer.h).
#pragma once

#include <string>
#include <vector>

#include "import/records.h"

namespace morvane::import {

// The first section moves to the top level and every section is listed in `accounts`; without
// sections the result stays as it is.
PdfParseResult adopt_first_account(PdfParseResult result, std::vector<AccountSection> sections);

// The compact JSON text of a result, as the import commands reply it.
std::string serialize_parse_result(const PdfParseResult& result);

}  // namespace morvane::import
