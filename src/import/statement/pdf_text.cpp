#include "import/statement/pdf_text.h"

#include "import/statement/poppler_text.h"

namespace morvane::import {

Result<std::optional<std::string>> extract_pdf_text(const std::string& path) {
  Result<std::string> file = read_all(path, kPdfFileLimitBytes);
  if (!file.ok()) return std::optional<std::string>();
  auto poppler = poppler_text();
  if (!poppler.ok()) return poppler.error();
  return (*poppler)->extract(*file);
}

}  // namespace morvane::import
