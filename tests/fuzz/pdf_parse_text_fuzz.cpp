// Any bytes as the text of pdf_parse_text: the import must answer, and its reply must be written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import/statement/statement_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  morvane::Result<morvane::import::PdfParseResult> result = morvane::import::pdf_parse_text(text);
  if (!result.ok()) __builtin_trap();  // the command has no failure of its own
  std::string reply = morvane::import::serialize_parse_result(result.value());
  return reply.empty() ? -1 : 0;
}
