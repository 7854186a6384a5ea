/*
 * Tests the JSON form of a parse result and adopt_first_account, which moves the first account
 * section up to the top level; row makes an out booking dated 2024-01-05 with the given amount.
 */
#include "import/parse_result.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane::import {
namespace {

ParsedRow row(double amount, const char* desc = "Miete") { return ParsedRow{"2024-01-05", desc, amount, "out", "raw"}; }

// Keys keep a fixed order even when empty, whole amounts keep a decimal (12 is written 12.0),
// quotes in text are escaped, and a skipped count up to 2^64 − 1 is written in full.
TEST(ParseResultJson, EveryKeyInOrderAlsoWhenEmpty) {
  EXPECT_EQ(serialize_parse_result(PdfParseResult{}),
            R"({"items":[],"saldo":"unknown","skipped":{"pending":0,"zero":0},"accounts":[],"account_key":""})");
  PdfParseResult r{{row(1234.5), row(12)}, "ok", {3, 18446744073709551615u}, {}, "DE89"};
  r.accounts.push_back(AccountSection{"Girokonto …DE89", "DE89", {row(7, "a\"b")}, "mismatch", {1, 0}});
  EXPECT_EQ(
      serialize_parse_result(r),
      R"({"items":[{"date":"2024-01-05","desc":"Miete","amount":1234.5,"type":"out","raw":"raw"},)"
      R"({"date":"2024-01-05","desc":"Miete","amount":12.0,"type":"out","raw":"raw"}],"saldo":"ok",)"
      R"("skipped":{"pending":3,"zero":18446744073709551615},"accounts":[{"label":"Girokonto …DE89","key":"DE89",)"
      R"("items":[{"date":"2024-01-05","desc":"a\"b","amount":7.0,"type":"out","raw":"raw"}],"saldo":"mismatch",)"
      R"("skipped":{"pending":1,"zero":0}}],"account_key":"DE89"})");
}

// An infinite amount is written as JSON null.
TEST(ParseResultJson, NonFiniteAmountIsNull) {
  EXPECT_NE(serialize_parse_result(PdfParseResult{{row(INFINITY)}, "ok", {}, {}, ""}).find(R"("amount":null)"),
            std::string::npos);
}

TEST(AdoptFirstAccount, WithoutSectionsNothingChanges) {
  PdfParseResult whole{{row(1)}, "mismatch", {0, 1}, {}, "DE89"};
  EXPECT_EQ(adopt_first_account(whole, {}), whole);
}

// The first section's items, saldo, skipped counts and key replace the top level, even an empty
// key over «DE89», and every section stays in accounts.
TEST(AdoptFirstAccount, TheFirstSectionReplacesTheTopLevel) {
  PdfParseResult whole{{row(1), row(2)}, "mismatch", {0, 1}, {}, "DE89"};
  AccountSection first{"Konto (1)", "", {row(1)}, "ok", {2, 0}};
  AccountSection second{"Konto (2)", "X", {row(2)}, "ok", {0, 0}};
  PdfParseResult adopted = adopt_first_account(whole, {first, second});
  EXPECT_EQ(adopted, (PdfParseResult{{row(1)}, "ok", {2, 0}, {first, second}, ""}));
  PdfParseResult single = adopt_first_account(whole, {second});
  EXPECT_EQ(single.account_key, "X");
  EXPECT_EQ(single.accounts.size(), 1u);
}

}  // namespace
}  // namespace morvane::import
