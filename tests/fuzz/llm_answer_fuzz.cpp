// Any bytes as a language model's answer: read into rows or refused with the JSON error, and the
// rows built into a result against the same text as the statement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/statement/llm_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view answer(reinterpret_cast<const char*>(data), size);
  auto rows = morvane::import::parse_llm_answer(answer);
  if (!rows.ok()) return rows.error().text.empty() ? -1 : 0;
  auto result = morvane::import::finish_item_result(answer, std::move(rows).value());
  return morvane::import::serialize_parse_result(result).empty() ? -1 : 0;
}
