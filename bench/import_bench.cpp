// Statement import: the text path on generated statements of growing length (the cost should
// grow linearly with the pages), and the PDF path on the same statement, with poppler's text
// extraction measured apart.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "import/pdf_writer.h"
#include "import/statement/pdf_text.h"
#include "import/statement/statement_commands.h"
#include "import/statement_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace morvane;

constexpr int kBookingsPerPage = 40;

// The statement's lines, a new PDF page at every page heading.
std::vector<testing_pdf::PageLines> as_pages(const std::string& text) {
  std::vector<testing_pdf::PageLines> pages(1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    if (line.find("Seite") != std::string::npos && !pages.back().empty() && pages.size() > 1) pages.emplace_back();
    if (line.find("Seite 1") != std::string::npos && pages.size() == 1) pages.emplace_back();
    pages.back().push_back(line);
    start = end + 1;
  }
  return pages;
}

void BM_PdfParseText(benchmark::State& state) {
  const std::string text = testing_statements::generated_statement(static_cast<int>(state.range(0)), kBookingsPerPage);
  size_t rows = 0;
  for (auto _ : state) {
    auto result = import::pdf_parse_text(text);
    rows = result->items.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PdfParseText)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfParseText)->RangeMultiplier(2)->Range(1, 64)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The PDF of the same 20-page statement (one line per booking, so that a page holds 40).
class PdfFixture : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    if (!path_.empty()) return;
    text_ = testing_statements::generated_statement(20, kBookingsPerPage, false);
    path_ = (dir_ / "statement.pdf").string();
    testing_support::write_file(path_, testing_pdf::pdf_document(as_pages(text_)));
  }

 protected:
  testing_support::TempDir dir_;
  std::string text_;
  std::string path_;
};

BENCHMARK_DEFINE_F(PdfFixture, TextExtraction)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(import::extract_pdf_text(path_));
}
BENCHMARK_REGISTER_F(PdfFixture, TextExtraction)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(PdfFixture, PdfParse)(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) {
    auto result = import::parse_statement_pdf(path_);
    rows = result.ok() ? result->items.size() : 0;
    benchmark::DoNotOptimize(result);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_REGISTER_F(PdfFixture, PdfParse)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(PdfFixture, PdfParseTextOfTheSameStatement)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(import::pdf_parse_text(text_));
}
BENCHMARK_REGISTER_F(PdfFixture, PdfParseTextOfTheSameStatement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
