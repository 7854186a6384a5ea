/*
 * Checks the Regex wrapper used by the statement parsers. ^ and $ anchor only at the ends of the
 * whole text. \d, \s, \b and case-insensitive matching follow Unicode. Optional named groups can
 * be absent. Repeated search runs left to right without overlap. Bytes that are not valid UTF-8
 * neither fail the search nor match.
 */
#include "pdf_generic/regex.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::pdf_generic {
namespace {

TEST(Regex, DollarMatchesOnlyAtTheVeryEnd) {
  Regex re("a$");
  EXPECT_TRUE(re.is_match("xa"));
  EXPECT_FALSE(re.is_match("xa\n"));
  Regex start("^b");
  EXPECT_FALSE(start.is_match("a\nb"));
}

TEST(Regex, DigitsSpacesAndCaseAreUnicode) {
  EXPECT_TRUE(Regex(R"(^\d+$)").is_match("\u0663\u0664"));  // Arabic-Indic digits
  EXPECT_TRUE(Regex(R"(^a\sb$)").is_match("a\u00A0b"));     // no-break space
  EXPECT_TRUE(Regex("(?i)^ÜBERTRAG$").is_match("übertrag"));
  EXPECT_TRUE(Regex(R"(\bseite\b)").is_match("Die seite"));
  EXPECT_FALSE(Regex(R"(\bseite\b)").is_match("Dieseite"));
}

TEST(Regex, NamedGroupsAndAbsentGroups) {
  Regex re(R"((?P<sign>-)?(?P<num>\d+))");
  auto m = re.find("x 12");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->group(re.group_number("num")), "12");
  // An optional group that took no part in the match yields nothing rather than an empty string;
  // begin is the byte offset of the match, 2 here.
  EXPECT_FALSE(m->group(re.group_number("sign")));
  EXPECT_EQ(m->begin(), 2u);
}

TEST(Regex, FindAllIsLeftToRightWithoutOverlap) {
  Regex re(R"((?:^|\s)\d)");
  EXPECT_EQ(re.count("1 2 3"), 3u);
  EXPECT_EQ(Regex("a*").count("baa"), 3u);  // empty, "aa", empty at the end
  EXPECT_EQ(Regex(R"(\s{3,})").split("a   b    c"), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(Regex("x").remove_all("axbxc"), "abc");
}

TEST(Regex, InvalidUtf8IsSearchedWithoutFailing) {
  const std::string text = "\xff\xfe 12,50 \xc3 Miete \xe2\x82";
  Regex re(R"(\d+,\d{2})");
  auto m = re.find(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text(), "12,50");
  // The two matches are "12,50" and "Miete".
  EXPECT_EQ(Regex(R"(\S+)").count(text), 2u);  // invalid bytes are matched by nothing
}

}  // namespace
}  // namespace morvane::pdf_generic
