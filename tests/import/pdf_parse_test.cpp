#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "import/pdf_flood.h"
#include "import/pdf_writer.h"
#include "import/statement/statement_commands.h"
#include "import/statement_fixtures.h"
#include "support/temp_dir.h"

namespace morvane::import {
namespace {

using testing_pdf::PageLines;
using testing_support::TempDir;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

class PdfParse : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path path = dir_ / name;
    testing_support::write_file(path, content);
    return path.string();
  }
  std::string pdf(const std::vector<PageLines>& pages, testing_pdf::PdfOptions options = {}) {
    return write("statement" + std::to_string(++count_) + ".pdf", testing_pdf::pdf_document(pages, options));
  }

  TempDir dir_;
  int count_ = 0;
};

TEST_F(PdfParse, FilesWithoutTextFailWithTheBarePrefix) {
  std::string valid = testing_pdf::pdf_document({{"Alter Kontostand 1,00"}});
  const std::string cases[] = {
      (dir_ / "missing.pdf").string(),
      write("notes.pdf", "Dies ist keine PDF-Datei.\n02.01. Miete 850,00 S\n"),
      write("empty.pdf", ""),
      write("truncated.pdf", valid.substr(0, valid.size() / 2)),
      pdf({{}}),
      pdf({{"02.01. Miete 850,00 S"}}, {.password_protected = true}),
      dir_.path().string(),
      "/dev/zero",
  };
  for (const std::string& path : cases) {
    Result<PdfParseResult> r = parse_statement_pdf(path);
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().text, "REGEX_FAILED|") << path;
  }
}

TEST_F(PdfParse, TextWithoutBookingsComesBackAsPrinted) {
  Result<PdfParseResult> r = parse_statement_pdf(pdf({{"Kontoinformation", "Saldo 1,234.56", "Limit 2,000.00 3.00"}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text.rfind("REGEX_FAILED|Kontoinformation\n", 0), 0u) << r.error().text;
  EXPECT_NE(r.error().text.find("1,234.56"), std::string::npos);
}

TEST_F(PdfParse, OneAccountStatementOverTwoPages) {
  PageLines first = {"Musterbank AG",
                     "IBAN DE89 3704 0044 0532 0130 00",
                     "Kontoauszug 01.12.2023 – 31.01.2024",
                     "Alter Kontostand      1.000,00 H",
                     "Buchungstag   Text               Betrag",
                     "28.12.   Lastschrift Miete         850,00 S",
                     "         EREF: 2023-12-MIETE",
                     "30.12.   Gutschrift · Gehalt     2.000,00 H"};
  PageLines second = {"Seite 2 von 2", "03.01.   Kartenzahlung €           50,00 S", "",
                      "Neuer Kontostand      2.100,00 H"};
  Result<PdfParseResult> r = parse_statement_pdf(pdf({first, second}));
  ASSERT_TRUE(r.ok()) << r.error().text;
  ASSERT_EQ(r->items.size(), 3u);
  EXPECT_EQ(r->items[0].date, "2023-12-28");
  EXPECT_EQ(r->items[0].desc, "Lastschrift Miete");
  EXPECT_EQ(r->items[1].desc, "Gutschrift · Gehalt");
  EXPECT_EQ(r->items[2].date, "2024-01-03");
  EXPECT_EQ(r->items[2].desc, "Kartenzahlung €");
  EXPECT_EQ(r->saldo, "ok");
  EXPECT_EQ(r->account_key, "DE89370400440532013000");
  EXPECT_TRUE(r->accounts.empty());
}

TEST_F(PdfParse, TwoAccountStatementIsSplit) {
  Result<PdfParseResult> r = parse_statement_pdf(pdf({lines_of(testing_statements::kTwoAccounts)}));
  ASSERT_TRUE(r.ok()) << r.error().text;
  ASSERT_EQ(r->accounts.size(), 2u);
  EXPECT_EQ(r->items, r->accounts[0].items);
  EXPECT_EQ(r->saldo, "ok");
  EXPECT_EQ(r->account_key, "DE89370400440532013000");
  EXPECT_EQ(r->accounts[1].key, "DE02120300000000202051");
  EXPECT_EQ(r->accounts[1].saldo, "ok");
}

TEST_F(PdfParse, EnglishStatementPdf) {
  Result<PdfParseResult> r =
      parse_statement_pdf(pdf({{"Statement", "Alter Kontostand   1,000.00", "Rent   03.04.2024   -850.00",
                                "Salary   05.04.2024   +2,500.00", "Neuer Kontostand   2,650.00"}}));
  ASSERT_TRUE(r.ok()) << r.error().text;
  ASSERT_EQ(r->items.size(), 2u);
  EXPECT_EQ(r->items[1].amount, 2500.0);
  EXPECT_EQ(r->saldo, "ok");
}

// What parse_statement_pdf gives in a child process: its error text (or "ok"), how far the peak of
// its resident memory rose above the size at the start, and whether the child ended by itself
// within the watchdog's time (a parse that waits on a pipe never would).
struct ChildParse {
  std::string reply;
  long grown_kib = -1;
  bool ended = false;
};

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

ChildParse parse_in_child(const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::alarm(60);  // a watchdog only: a parse that blocks is ended here and reported as such
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak starts again from the present size
    const long before = status_kib("VmRSS:");
    Result<PdfParseResult> r = parse_statement_pdf(path);
    const std::string out =
        std::to_string(status_kib("VmHWM:") - before) + "\n" + (r.ok() ? std::string("ok") : r.error().text);
    ssize_t written = ::write(fds[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ChildParse result;
  result.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (size_t feed = text.find('\n'); feed != std::string::npos) {
    result.grown_kib = std::stol(text.substr(0, feed));
    result.reply = text.substr(feed + 1);
  }
  return result;
}

TEST_F(PdfParse, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = (dir_ / "statement.pdf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ChildParse r = parse_in_child(fifo);
  ASSERT_TRUE(r.ended) << "the parse waited on the pipe";
  EXPECT_EQ(r.reply, "REGEX_FAILED|");
}

// A flood of text is refused as a failed extraction once a limit is passed, long before the whole
// flood is laid out. The bound checked: the peak resident memory of the parse grows by less than
// 128 MiB (the whole text would take gigabytes in poppler's text device). Under AddressSanitizer
// every allocation carries red zones and freed memory stays in its quarantine, so the peak says
// nothing about the parse there and only the reply is checked.
constexpr long kFloodMemoryBoundKib = 128 * 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakIsMeaningful = false;
#else
constexpr bool kPeakIsMeaningful = true;
#endif

struct FloodCase {
  const char* name;
  std::string (*pdf)();
};
const FloodCase kFloodCases[] = {
    {"stream_inflating_to_100_mb", [] { return testing_pdf::inflating_pdf(size_t{100} << 20); }},
    {"forms_drawing_forms_100_mb", [] { return testing_pdf::nested_forms_pdf(4, 32); }},
};

class PdfFlood : public PdfParse, public testing::WithParamInterface<FloodCase> {};

TEST_P(PdfFlood, IsRefusedWithBoundedMemory) {
  const std::string file = GetParam().pdf();
  EXPECT_LT(file.size(), size_t{1} << 20);  // a small file
  ChildParse r = parse_in_child(write("flood.pdf", file));
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.reply, "REGEX_FAILED|");
  EXPECT_GE(r.grown_kib, 0);
  if (kPeakIsMeaningful) {
    EXPECT_LT(r.grown_kib, kFloodMemoryBoundKib);
  }
  RecordProperty("peak_growth_kib", std::to_string(r.grown_kib));
}

INSTANTIATE_TEST_SUITE_P(All, PdfFlood, testing::ValuesIn(kFloodCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::import
