#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace morvane::import
