#include "json/type_names.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane::json {
namespace {

struct DescribeCase {
  const char* name;
  nlohmann::json value;
  const char* expected;
};

const DescribeCase kDescribeCases[] = {
    {"null", nullptr, "null"},
    {"true", true, "boolean `true`"},
    {"false", false, "boolean `false`"},
    {"positive_integer", nlohmann::json::parse("5"), "integer `5`"},
    {"negative_integer", -5, "integer `-5`"},
    {"largest_unsigned", nlohmann::json::parse("18446744073709551615"), "integer `18446744073709551615`"},
    {"whole_float", nlohmann::json::parse("3.0"), "floating point `3.0`"},
    {"fraction", 2.5, "floating point `2.5`"},
    {"exponent_form", nlohmann::json::parse("1e16"), "floating point `1e+16`"},
    {"plain_string", "Miete", "string \"Miete\""},
    {"escaped_string", "a\"b\\c\td\re\nf", "string \"a\\\"b\\\\c\\td\\re\\nf\""},
    {"nul_character", std::string("a\0b", 3), "string \"a\\0b\""},
    {"other_controls", "\x01\x1f\x7f", "string \"\\u{1}\\u{1f}\\u{7f}\""},
    {"format_marks", "a\u200Bb\u2028\uFEFF", "string \"a\\u{200b}b\\u{2028}\\u{feff}\""},
    {"non_ascii_prints", "\xC3\xA4\xE2\x82\xAC/'", "string \"\xC3\xA4\xE2\x82\xAC/'\""},
    {"json_text_in_string", R"({"id":1})", "string \"{\\\"id\\\":1}\""},
    {"array", nlohmann::json::array({1}), "sequence"},
    {"object", nlohmann::json::object(), "map"},
};

class DescribeValue : public testing::TestWithParam<DescribeCase> {};
TEST_P(DescribeValue, MatchesTable) { EXPECT_EQ(describe_value(GetParam().value), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(All, DescribeValue, testing::ValuesIn(kDescribeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes that are not valid UTF-8 show as U+FFFD, encoded EF BF BD, instead of passing through
// unchanged.
TEST(DescribeString, InvalidBytesShowAsReplacement) { EXPECT_EQ(describe_string("a\xFF"), "string \"a\xEF\xBF\xBD\""); }

}  // namespace
}  // namespace morvane::json
