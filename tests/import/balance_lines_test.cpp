// A statement's own opening and closing lines never become a booking or part of one: every phrase
// of both balance lists, with and without a date, in statements marked with S/H and with signs,
// after the last booking and between two bookings, on the text path and on a layout page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/statement/statement_commands.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/unicode_text.h"
#include "pdf_layout/layout_fixture.h"
#include "pdf_layout/layout_parser.h"
#include "pdf_layout/layout_pipeline.h"

namespace morvane::import {
namespace {

using namespace pdf_layout::testing_layout;

// How the statement prints its bookings.
enum class Form {
  kDebitCredit,     // «01.03.2026 01.03.2026 Miete Wohnung 850,00 S»
  kSignedBookings,  // «01.03.2026 01.03.2026 Miete Wohnung -850,00»
  kSignedSingle,    // «Miete Wohnung 01.03.2026 -850,00»
};
// Where the line under test stands: the opening line on top and the closing line right after the
// last booking, or between the two bookings (with the balance after the first one).
enum class Place { kNatural, kBetween };

struct BalanceLineCase {
  std::string name;
  std::string phrase;  // as printed, e.g. «Dein neuer Kontostand»
  bool opening = false;
  std::string date;  // "", " per 31.03.2026" or " am 31.03.2026"
  Form form = Form::kDebitCredit;
  Place place = Place::kNatural;
};

std::string capitalised(std::string_view phrase) {
  std::string out(phrase);
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string amount(Form form, const char* value, bool credit) {
  if (form == Form::kDebitCredit) return std::string(value) + (credit ? " H" : " S");
  return credit ? std::string(value) : "-" + std::string(value);
}

std::string booking_line(Form form, const char* day, const char* text, const char* value, bool credit) {
  const std::string date = std::string(day) + ".03.2026";
  if (form == Form::kSignedSingle) return std::string(text) + " " + date + " " + amount(form, value, credit);
  return date + " " + date + " " + text + " " + amount(form, value, credit);
}

// Opening 1.000,00, Miete 850,00 out, Gehalt 650,00 in, closing 800,00: it reconciles. The other
// balance line is one that has always counted as a balance line («Saldo alt», «Saldo neu»).
std::string statement_text(const BalanceLineCase& c) {
  const std::string tested = c.phrase + c.date + " ";
  const bool in_place = c.place == Place::kNatural;
  std::string text = "Musterbank Kontoauszug\n";
  text += (c.opening && in_place ? tested : "Saldo alt ") + amount(c.form, "1.000,00", true) + "\n";
  text += booking_line(c.form, "01", "Miete Wohnung", "850,00", false) + "\n";
  if (!in_place) text += tested + amount(c.form, "150,00", true) + "\n";
  text += booking_line(c.form, "15", "Gehalt Firma", "650,00", true) + "\n";
  text += (!c.opening && in_place ? tested : "Saldo neu ") + amount(c.form, "800,00", true) + "\n";
  return text;
}

// The same statement as a layout page; the date of a balance line stands in a cell of its own.
std::vector<pdf_layout::LayoutPage> statement_page(const BalanceLineCase& c) {
  auto balance_row = [&](const std::string& phrase, const std::string& date, const char* value) {
    std::vector<nlohmann::json> cells = {cell(phrase, 200, 160)};
    if (!date.empty()) cells.push_back(cell(date.substr(1), 300, 90));
    cells.push_back(cell(amount(c.form, value, true), 500));
    return row(cells);
  };
  auto booking_row = [&](const char* day, const char* text, const char* value, bool credit) {
    return row(
        {cell(std::string(day) + ".03.2026", 60), cell(text, 250, 180), cell(amount(c.form, value, credit), 500)});
  };
  std::vector<nlohmann::json> rows = {row({cell("Musterbank Kontoauszug", 200, 160)})};
  rows.push_back(c.opening && c.place == Place::kNatural ? balance_row(c.phrase, c.date, "1.000,00")
                                                         : balance_row("Saldo alt", "", "1.000,00"));
  rows.push_back(booking_row("01", "Miete Wohnung", "850,00", false));
  if (c.place == Place::kBetween) rows.push_back(balance_row(c.phrase, c.date, "150,00"));
  rows.push_back(booking_row("15", "Gehalt Firma", "650,00", true));
  rows.push_back(!c.opening && c.place == Place::kNatural ? balance_row(c.phrase, c.date, "800,00")
                                                          : balance_row("Saldo neu", "", "800,00"));
  return one_page(rows);
}

std::vector<BalanceLineCase> all_cases(bool layout) {
  struct FormName {
    Form form;
    const char* name;
  };
  std::vector<FormName> forms = {{Form::kDebitCredit, "debit_credit"}, {Form::kSignedBookings, "signed"}};
  if (!layout) forms.push_back({Form::kSignedSingle, "signed_single_lines"});
  const std::pair<const char*, const char*> dates[] = {
      {"", "undated"}, {" per 31.03.2026", "per"}, {" am 31.03.2026", "am"}};
  const std::pair<Place, const char*> places[] = {{Place::kNatural, "in_place"}, {Place::kBetween, "between_bookings"}};
  std::vector<BalanceLineCase> cases;
  for (bool opening : {true, false}) {
    const auto& phrases = opening ? pdf_generic::opening_balance_words() : pdf_generic::closing_balance_words();
    for (std::string_view phrase : phrases)
      for (const FormName& form : forms)
        for (const auto& [date, date_name] : dates)
          for (const auto& [place, place_name] : places) {
            std::string name = std::string(phrase) + "_" + date_name + "_" + form.name + "_" + place_name;
            for (char& ch : name)
              if (ch == ' ') ch = '_';
            cases.push_back({name, capitalised(phrase), opening, date, form.form, place});
          }
  }
  return cases;
}

// Both bookings, each with only its own text; the balance phrase nowhere in a row.
void expect_only_the_bookings(const std::vector<ParsedRow>& items, const BalanceLineCase& c) {
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].desc, "Miete Wohnung");
  EXPECT_EQ(items[0].type, "out");
  EXPECT_EQ(items[0].amount, 850.0);
  EXPECT_EQ(items[1].desc, "Gehalt Firma");
  EXPECT_EQ(items[1].type, "in");
  EXPECT_EQ(items[1].amount, 650.0);
  const std::string phrase = pdf_generic::to_lower(c.phrase);
  for (const ParsedRow& item : items) {
    EXPECT_EQ(pdf_generic::to_lower(item.desc).find(phrase), std::string::npos) << item.desc;
    EXPECT_EQ(pdf_generic::to_lower(item.raw).find(phrase), std::string::npos) << item.raw;
  }
}

class BalanceLinesInText : public testing::TestWithParam<BalanceLineCase> {};

TEST_P(BalanceLinesInText, StayOutOfTheBookings) {
  const BalanceLineCase& c = GetParam();
  const std::string text = statement_text(c);
  Result<PdfParseResult> r = pdf_parse_text(text);
  ASSERT_TRUE(r.ok());
  SCOPED_TRACE(text);
  expect_only_the_bookings(r->items, c);
  // An opening line between the bookings replaces the opening balance, as the latest one found.
  EXPECT_EQ(r->saldo, c.place == Place::kBetween && c.opening ? "mismatch" : "ok");
}

INSTANTIATE_TEST_SUITE_P(All, BalanceLinesInText, testing::ValuesIn(all_cases(false)),
                         [](const auto& info) { return info.param.name; });

class BalanceLinesOnALayoutPage : public testing::TestWithParam<BalanceLineCase> {};

TEST_P(BalanceLinesOnALayoutPage, StayOutOfTheBookings) {
  const BalanceLineCase& c = GetParam();
  std::vector<pdf_layout::LayoutPage> pages = statement_page(c);
  const std::string text = pdf_layout::layout_text_lines(pages);
  SCOPED_TRACE(text);
  {
    SCOPED_TRACE("the layout parser");
    expect_only_the_bookings(pdf_layout::parse_layout_rows(pages, text).items, c);
  }
  Result<PdfParseResult> r = parse_statement_layout(std::move(pages));
  ASSERT_TRUE(r.ok());
  expect_only_the_bookings(r->items, c);
}

INSTANTIATE_TEST_SUITE_P(All, BalanceLinesOnALayoutPage, testing::ValuesIn(all_cases(true)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvane::import
