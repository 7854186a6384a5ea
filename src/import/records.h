// records.h: the records of the statement import. Each brings its field table
// (json/record_fields.h), which its JSON form follows.
#pragma once

#include <string>

#include "json/record_fields.h"

namespace morvane::import {

// One transaction line found in a statement, before the user reviews it.
struct ParsedRow {
  std::string date;
  std::string desc;
  double amount = 0;
  std::string type;
  std::string raw;
  bool operator==(const ParsedRow&) const = default;
};
constexpr auto json_fields(json::RecordTag<ParsedRow>) {
  using json::field;
  return json::fields<ParsedRow>("ParsedRow", field("date", &ParsedRow::date), field("desc", &ParsedRow::desc),
                                 field("amount", &ParsedRow::amount), field("type", &ParsedRow::type),
                                 field("raw", &ParsedRow::raw));
}

}  // namespace morvane::import
