#include "import/statement/pdf_text.h"

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>

#include <memory>
#include <mutex>

namespace morvane::import {
namespace {

// Poppler reports damaged files on stderr; the import reports them through its own result.
void quiet(ErrorCategory, Goffset, const char*) {}

// Poppler keeps process-wide state (its global parameters, font caches) that it does not guard.
std::mutex& poppler_mutex() {
  static std::mutex mutex;
  return mutex;
}

// One text output device for every page of a document: it lays out each page when the page ends
// and hands the page's text to `page_text_`. It stops keeping characters once the page has drawn
// kPdfPageCharLimit of them or the document's text has passed kPdfTextLimitBytes; the abort check
// then ends the page's drawing at the next operator.
class LimitedTextDevice : public TextOutputDev {
 public:
  LimitedTextDevice()
      : TextOutputDev(&LimitedTextDevice::append, this, /*physLayoutA=*/true, /*fixedPitchA=*/0,
                      /*rawOrderA=*/false) {
    setTextPageBreaks(false);
  }

  bool over_limit() const { return over_limit_; }
  static bool abort_check(void* device) { return static_cast<LimitedTextDevice*>(device)->over_limit_; }

  void startPage(int page_number, GfxState* state, XRef* xref) override {
    page_chars_ = 0;
    page_text_.clear();
    TextOutputDev::startPage(page_number, state, xref);
  }

  // Past a limit a form is not drawn at all. The abort check alone would not stop it: each form's
  // content starts poppler's operator count again, so forms that draw forms would all be drawn.
  bool useDrawForm() override { return over_limit_; }
  void drawForm(Ref) override {}

  // A page past a limit is not laid out: its text is refused anyway.
  void endPage() override {
    if (!over_limit_) TextOutputDev::endPage();
  }

  void drawChar(GfxState* state, double x, double y, double dx, double dy, double origin_x, double origin_y,
                CharCode code, int bytes, const Unicode* u, int u_length) override {
    if (over_limit_) return;
    if (++page_chars_ > kPdfPageCharLimit) {
      over_limit_ = true;
      return;
    }
    TextOutputDev::drawChar(state, x, y, dx, dy, origin_x, origin_y, code, bytes, u, u_length);
  }

  // The page's text as the extractor gives it: without form feeds, ended by a line feed; empty
  // for a page without text.
  void finish_page_into(std::string& text) {
    size_t start = text.size();
    for (char c : page_text_)
      if (c != '\f') text += c;
    if (text.size() > start && text.back() != '\n') text += '\n';
    if (text.size() > kPdfTextLimitBytes) over_limit_ = true;
  }

 private:
  static void append(void* device, const char* text, int length) {
    auto* self = static_cast<LimitedTextDevice*>(device);
    if (self->over_limit_ || length <= 0) return;
    if (self->page_text_.size() + static_cast<size_t>(length) > kPdfTextLimitBytes) {
      self->over_limit_ = true;
      return;
    }
    self->page_text_.append(text, static_cast<size_t>(length));
  }

  std::string page_text_;
  size_t page_chars_ = 0;
  bool over_limit_ = false;
};

}  // namespace

std::optional<std::string> extract_pdf_text(const std::string& path) {
  Result<std::string> file = read_all(path, kPdfFileLimitBytes);
  if (!file.ok()) return std::nullopt;

  std::lock_guard<std::mutex> lock(poppler_mutex());
  if (!globalParams) {
    globalParams = std::make_unique<GlobalParams>();
    setErrorCallback(quiet);
  }
  // The stream reads the bytes in place; the document owns the stream, `file` outlives both.
  auto doc =
      std::make_unique<PDFDoc>(new MemStream(file->data(), 0, static_cast<Goffset>(file->size()), Object(objNull)));
  if (!doc->isOk()) return std::nullopt;

  LimitedTextDevice device;
  if (!device.isOk()) return std::nullopt;
  std::string text;
  const int pages = doc->getNumPages();
  for (int page = 1; page <= pages && !device.over_limit(); ++page) {
    if (!doc->getPage(page)) continue;
    doc->displayPage(&device, page, 72, 72, 0, /*useMediaBox=*/false, /*crop=*/true, /*printing=*/false,
                     &LimitedTextDevice::abort_check, &device);
    if (!device.over_limit()) device.finish_page_into(text);
  }
  if (device.over_limit()) return std::nullopt;
  return text;
}

}  // namespace morvane::import
