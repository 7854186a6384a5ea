// The module that links poppler: the text of a PDF file with its physical layout kept.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>
#include <mutex>

#include "base/module.h"
#include "import/statement/poppler_text.h"

namespace {

// Poppler reports damaged files on stderr; the import reports them through its own result.
void quiet(const std::string&, void*) {}

// Poppler keeps process-wide state that its documentation does not promise to guard.
std::mutex& poppler_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string> extract(const std::string& path) {
  std::lock_guard<std::mutex> lock(poppler_mutex());
  static const bool silenced = (poppler::set_debug_error_function(quiet, nullptr), true);
  (void)silenced;

  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  if (!doc || doc->is_locked()) return std::nullopt;
  std::string text;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    poppler::byte_array bytes = page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
    std::string page_text;
    page_text.reserve(bytes.size());
    for (char c : bytes)
      if (c != '\f') page_text += c;
    if (page_text.empty()) continue;
    if (page_text.back() != '\n') page_text += '\n';
    text += page_text;
  }
  return text;
}

const morvane::import::PopplerText kPopplerText{&extract};

}  // namespace

MORVANE_MODULE_EXPORT(kPopplerText)
