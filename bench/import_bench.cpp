// Statement import: the text path on generated statements of growing length (the cost should
// grow linearly with the pages), and the PDF path on a 64-page statement set side by side with a
// bare program doing what `pdftotext -layout` does (poppler's text output device over every page,
// into memory). Counters give seconds per page; compare PdfParse and TextExtraction with
// PdftotextLayout, or read the ratio of PdfParseOverPdftotextLayout, which runs both in turn. With
// poppler's own `pdftotext` on PATH, that program is timed too, started once per iteration (its
// start-up included).
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
constexpr int kPdfPages = 64;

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

// The PDF of a 64-page statement (one line per booking, so that a page holds 40).
class PdfFixture : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    if (!path_.empty()) return;
    text_ = testing_statements::generated_statement(kPdfPages, kBookingsPerPage, false);
    pages_ = as_pages(text_);
    path_ = (dir_ / "statement.pdf").string();
    testing_support::write_file(path_, testing_pdf::pdf_document(pages_));
  }

 protected:
  // Seconds per page of the statement.
  void per_page(benchmark::State& state) {
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(state.iterations() * pages_.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }

  testing_support::TempDir dir_;
  std::string text_;
  std::vector<testing_pdf::PageLines> pages_;
  std::string path_;
};

void append_text(void* out, const char* text, int length) { static_cast<std::string*>(out)->append(text, length); }

// What `pdftotext -layout FILE -` does, with the text kept in memory instead of written out.
std::string pdftotext_layout(const std::string& path) {
  if (!globalParams) globalParams = std::make_unique<GlobalParams>();
  PDFDoc doc(std::make_unique<GooString>(path));
  std::string text;
  if (!doc.isOk()) return text;
  TextOutputDev device(&append_text, &text, /*physLayoutA=*/true, /*fixedPitchA=*/0, /*rawOrderA=*/false);
  doc.displayPages(&device, 1, doc.getNumPages(), 72, 72, 0, /*useMediaBox=*/true, /*crop=*/false, /*printing=*/false);
  return text;
}

BENCHMARK_DEFINE_F(PdfFixture, PdftotextLayout)(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = pdftotext_layout(path_);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
  per_page(state);
}
BENCHMARK_REGISTER_F(PdfFixture, PdftotextLayout)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(PdfFixture, TextExtraction)(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto text = import::extract_pdf_text(path_);
    bytes = text.ok() && *text ? (*text)->size() : 0;
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
  per_page(state);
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
  per_page(state);
}
BENCHMARK_REGISTER_F(PdfFixture, PdfParse)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(PdfFixture, PdfParseTextOfTheSameStatement)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(import::pdf_parse_text(text_));
  per_page(state);
}
BENCHMARK_REGISTER_F(PdfFixture, PdfParseTextOfTheSameStatement)->Unit(benchmark::kMillisecond);

// Both in turn in every iteration, the order alternating, so that the ratio holds while the
// machine's speed drifts: `ratio` is the time of pdf_parse over that of the bare program.
BENCHMARK_DEFINE_F(PdfFixture, PdfParseOverPdftotextLayout)(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration parse{}, bare{};
  bool parse_first = false;
  for (auto _ : state) {
    parse_first = !parse_first;
    for (int turn = 0; turn < 2; ++turn) {
      Clock::time_point start = Clock::now();
      if ((turn == 0) == parse_first) {
        benchmark::DoNotOptimize(import::parse_statement_pdf(path_));
        parse += Clock::now() - start;
      } else {
        benchmark::DoNotOptimize(pdftotext_layout(path_));
        bare += Clock::now() - start;
      }
    }
  }
  const double pages = static_cast<double>(state.iterations() * pages_.size());
  state.counters["pdf_parse_per_page"] = std::chrono::duration<double>(parse).count() / pages;
  state.counters["pdftotext_per_page"] = std::chrono::duration<double>(bare).count() / pages;
  state.counters["ratio"] = static_cast<double>(parse.count()) / static_cast<double>(bare.count());
}
BENCHMARK_REGISTER_F(PdfFixture, PdfParseOverPdftotextLayout)->Unit(benchmark::kMillisecond);

// The installed program itself, writing to the null device.
BENCHMARK_DEFINE_F(PdfFixture, PdftotextProgram)(benchmark::State& state) {
  const char* program = "pdftotext";
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
    state.SkipWithError("pdftotext is not installed");
    return;
  }
  for (auto _ : state) {
    pid_t child = fork();
    if (child == 0) {
      execlp(program, program, "-layout", path_.c_str(), "/dev/null", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("pdftotext failed");
  }
  per_page(state);
}
BENCHMARK_REGISTER_F(PdfFixture, PdftotextProgram)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
