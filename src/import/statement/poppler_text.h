// poppler_text.h: the text extraction through poppler, which the module that links poppler
// (import/statement/module/poppler_module.cpp) hands out; loaded with the first PDF file read
// (base/module.h). Its C++ interface leaves no single functions to hand out one by one, so the
// module holds the whole extraction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::import {

struct PopplerText {
  // As extract_pdf_text (pdf_text.h), for the bytes of the file already read.
  std::optional<std::string> (*extract)(std::string_view pdf);
};

// Loaded once; fails when the module cannot be loaded.
Result<const PopplerText*> poppler_text();

}  // namespace morvane::import
