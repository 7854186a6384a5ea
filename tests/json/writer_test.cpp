#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane::json {
namespace {

struct DoubleCase {
  const char* name;
  double in;
  const char* out;
};
const DoubleCase kDoubleCases[] = {
    {"integral_keeps_point", 100.0, "100.0"},
    {"fraction", 12.5, "12.5"},
    {"tenth", 0.1, "0.1"},
    {"largest_plain", 1e15, "1000000000000000.0"},
    {"large_uses_exponent", 1e16, "1e+16"},
    {"smallest_plain", 1e-5, "0.00001"},
    {"small_uses_exponent", 1e-6, "1e-6"},
    {"small_with_digits", 1.5e-7, "1.5e-7"},
    {"large_with_digits", 2.5e20, "2.5e+20"},
    {"hundredths", 0.05, "0.05"},
    {"zero", 0.0, "0.0"},
    {"negative_zero", -0.0, "-0.0"},
    {"negative", -850.25, "-850.25"},
    {"nan_is_null", NAN, "null"},
    {"infinity_is_null", INFINITY, "null"},
    {"negative_infinity_is_null", -INFINITY, "null"},
    {"shortest_roundtrip", 0.30000000000000004, "0.30000000000000004"},
};
class WriteDouble : public testing::TestWithParam<DoubleCase> {};
TEST_P(WriteDouble, MatchesTable) { EXPECT_EQ(double_text(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(All, WriteDouble, testing::ValuesIn(kDoubleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteString, EscapesOnlyQuotesBackslashesAndControls) {
  EXPECT_EQ(string_text("a\"b\\c\nd\te\xC3\xA4/\x7F"), "\"a\\\"b\\\\c\\nd\\te\xC3\xA4/\x7F\"");
  EXPECT_EQ(string_text(std::string("\x01\x1f\b\f\r", 5)), "\"\\u0001\\u001f\\b\\f\\r\"");
}

TEST(WriteValue, SortsKeysAndKeepsNumberKinds) {
  auto v = nlohmann::json::parse(R"({"size":3,"filename":"x","modified":1.0,"neg":-2,"list":[true,null]})");
  EXPECT_EQ(value_text(v), R"({"filename":"x","list":[true,null],"modified":1.0,"neg":-2,"size":3})");
}

TEST(WriteValue, OrdersKeysByUnsignedBytes) {
  // Bytes above 0x7F sort after ASCII, upper case before lower case, a prefix before its extensions.
  auto v = nlohmann::json::parse("{\"\xC3\xA4\":1,\"z\":2,\"ab\":3,\"a\":4,\"Z\":5,\"_\":6}");
  EXPECT_EQ(value_text(v), "{\"Z\":5,\"_\":6,\"a\":4,\"ab\":3,\"z\":2,\"\xC3\xA4\":1}");
}

}  // namespace
}  // namespace morvane::json
