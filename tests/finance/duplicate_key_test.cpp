/*
 * Tests read_duplicate_item, which turns a JSON transaction into a DuplicateKey (date, absolute
 * amount in cents, type and a description excerpt) together with the unrounded absolute amount. It
 * also tests the cent rounding of amount_cents.
 */
#include "finance/duplicate_key.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvane::finance {
namespace {

using Json = nlohmann::json;

TEST(ReadDuplicateItem, ReadsTheFourMembers) {
  auto item = read_duplicate_item(Json{{"date", "2024-03-01"}, {"desc", "REWE"}, {"amount", -12.5}, {"type", "out"}});
  // -12.5 gives 1250 cents: the sign is dropped, and the type alone carries the direction.
  EXPECT_EQ(item.key, (DuplicateKey{"2024-03-01", 1250, "out", "REWE"}));
  EXPECT_EQ(item.abs_amount, 12.5);
}

TEST(ReadDuplicateItem, MissingOrMistypedMembersReadAsEmpty) {
  const DuplicateKey empty{"", 0, "", ""};
  EXPECT_EQ(read_duplicate_item(Json("2024-03-01")).key, empty);
  EXPECT_EQ(read_duplicate_item(Json::array({1, 2})).key, empty);
  EXPECT_EQ(read_duplicate_item(Json::object()).key, empty);
  // Members of the wrong JSON type read as empty or zero rather than being converted: a numeric
  // date, a string amount, a null type.
  EXPECT_EQ(read_duplicate_item(Json{{"date", 20240301}, {"amount", "12"}, {"type", nullptr}}).key, empty);
  // An integer amount is accepted: 7 gives 700 cents.
  EXPECT_EQ(read_duplicate_item(Json{{"amount", 7}}).key, (DuplicateKey{"", 700, "", ""}));
}

TEST(ReadDuplicateItem, ExcerptIsThirtyCharactersUntrimmed) {
  std::string desc = "Überweisung Stadtwerke Südhausen Abschlag";
  auto item = read_duplicate_item(Json{{"desc", desc}});
  // Thirty characters, not bytes: "Ü" and "ü" count once each, and trailing blanks are kept.
  EXPECT_EQ(item.key.excerpt, "Überweisung Stadtwerke Südhaus");
  EXPECT_EQ(read_duplicate_item(Json{{"desc", "REWE "}}).key.excerpt, "REWE ");
}

TEST(ReadDuplicateItem, NearAmountsShareTheirCents) {
  auto a = read_duplicate_item(Json{{"amount", 10.004}});
  auto b = read_duplicate_item(Json{{"amount", 10.001}});
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.key.cents, 1000);
  // The cents round both amounts to 1000, while abs_amount keeps each unrounded value.
  EXPECT_NE(a.abs_amount, b.abs_amount);
  EXPECT_EQ(DuplicateKeyHash()(a.key), DuplicateKeyHash()(b.key));
}

TEST(AmountCents, RoundsHalfAwayFromZeroAndSaturates) {
  // Half rounds away from zero here, unlike the half-to-even CSV amount text; 1e300 clamps to the
  // largest int64_t.
  EXPECT_EQ(amount_cents(0.125), 13);  // 12.5 cents, exact in binary
  EXPECT_EQ(amount_cents(2.5), 250);
  EXPECT_EQ(amount_cents(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(amount_cents(0), 0);
}

}  // namespace
}  // namespace morvane::finance
