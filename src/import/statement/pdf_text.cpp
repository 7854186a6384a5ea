#include "import/statement/pdf_text.h"

#include "import/statement/poppler_text.h"

namespace morvane::import {

Result<std::optional<std::string>> extract_pdf_text(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::optional<std::string>();
  auto poppler = poppler_text();
  if (!poppler.ok()) return poppler.error();
  return (*poppler)->extract(path);
}

}  // namespace morvane::import
