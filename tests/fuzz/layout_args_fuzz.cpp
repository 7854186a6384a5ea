// Any JSON as the `pages` argument: the reader accepts or refuses it, and what it accepts runs
// through the whole layout import.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "import/statement/statement_commands.h"
#include "json/value_readers.h"
#include "pdf_layout/layout_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return -1;
  auto pages = morvane::json::read_as<std::vector<morvane::pdf_layout::LayoutPage>>(value);
  if (!pages.ok()) return pages.error().text.empty() ? -1 : 0;
  auto result = morvane::import::parse_statement_layout(std::move(pages).value());
  if (!result.ok()) __builtin_trap();  // the command has no failure of its own
  return morvane::import::serialize_parse_result(result.value()).empty() ? -1 : 0;
}
