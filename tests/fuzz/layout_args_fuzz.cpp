// Any JSON as the `pages` argument: the reader accepts or refuses it, and what it accepts runs
// through the whole layout import.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "import/statement_commands.h"
#include "pdf_layout/layout_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return -1;
  auto pages = morvane::pdf_layout::read_layout_pages(value);
  if (!pages.ok()) return pages.error().text.empty() ? -1 : 0;
  auto result = morvane::import::parse_statement_layout(std::move(pages).value());
  if (!result.ok()) __builtin_trap();  // the command has no failure of its own
  return morvane::import::parse_result_json(result.value()).empty() ? -1 : 0;
}
