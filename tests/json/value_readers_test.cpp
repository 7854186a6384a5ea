/*
 * Checks the readers that turn an already parsed nlohmann::json value into a C++ type, returning a
 * Result that holds either the value or an error. Each table row parses its input text, runs one
 * reader and compares the one-line text from outcome, "= value" or the error detail. Unlike
 * TextReader's messages, these details carry no line or column. The last test checks read_list,
 * which applies an element reader to every array item in order.
 */
#include "json/value_readers.h"

#include <gtest/gtest.h>

#include <functional>

#include "json/writer.h"

namespace morvane::json {
namespace {

// A reader's outcome as one text: "= value" on success, the detail otherwise.
template <class T>
std::string outcome(const Result<T>& read) {
  // Errors return their text unchanged, so success lines are told apart by their leading "= ".
  if (!read.ok()) return read.error().text;
  std::string out = "= ";
  // if constexpr picks one writer per T at compile time, so values show as the writer would emit
  // them, e.g. 300 read as f64 shows "300.0".
  if constexpr (std::is_same_v<T, double>) {
    write_double(out, *read);
  } else if constexpr (std::is_same_v<T, std::string>) {
    write_string(out, *read);
  } else if constexpr (std::is_same_v<T, bool>) {
    write_bool(out, *read);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    *read ? write_string(out, **read) : write_null(out);
  } else if constexpr (std::is_same_v<T, std::optional<int64_t>> || std::is_same_v<T, std::optional<uint64_t>>) {
    *read ? out += std::to_string(**read) : out += "null";
  } else if constexpr (std::is_same_v<T, std::optional<double>>) {
    *read ? write_double(out, **read) : write_null(out);
  } else {
    // The fallback covers the integer types; std::to_string promotes uint8_t to int, so read_u8 of
    // 255 shows "255" rather than a character.
    out += std::to_string(*read);
  }
  return out;
}

using ValueReader = std::function<std::string(const nlohmann::json&)>;
// Wraps a plain reader function so rows with different result types share the one ValueReader
// column of the table.
template <class T>
ValueReader reader(Result<T> (*read)(const nlohmann::json&)) {
  return [read](const nlohmann::json& v) { return outcome(read(v)); };
}

struct ReadCase {
  const char* name;
  ValueReader read;
  const char* input;  // JSON text
  const char* expected;
};

// Integer readers accept only numbers written without fraction or exponent: "3.0" and "1e3" are
// refused as floating point although their values are whole. Numbers above the u64 maximum are
// parsed as floats, so i64 gives a type error for them but an "invalid value" for
// 9223372036854775808, which still fits u64. The optional readers give empty for null and
// otherwise act as the plain reader, with the same messages.
const ReadCase kReadCases[] = {
    {"i64_whole", reader(read_i64), "3", "= 3"},
    {"i64_min", reader(read_i64), "-9223372036854775808", "= -9223372036854775808"},
    {"i64_max", reader(read_i64), "9223372036854775807", "= 9223372036854775807"},
    {"i64_above_max", reader(read_i64), "9223372036854775808",
     "invalid value: integer `9223372036854775808`, expected i64"},
    {"i64_beyond_u64_is_float", reader(read_i64), "18446744073709551616",
     "invalid type: floating point `1.8446744073709552e+19`, expected i64"},
    {"i64_fraction_refused", reader(read_i64), "3.0", "invalid type: floating point `3.0`, expected i64"},
    {"i64_exponent_refused", reader(read_i64), "1e3", "invalid type: floating point `1000.0`, expected i64"},
    {"i64_null_refused", reader(read_i64), "null", "invalid type: null, expected i64"},
    {"i64_string_refused", reader(read_i64), R"("3")", "invalid type: string \"3\", expected i64"},
    {"i32_max", reader(read_i32), "2147483647", "= 2147483647"},
    {"i32_min", reader(read_i32), "-2147483648", "= -2147483648"},
    {"i32_above_max", reader(read_i32), "2147483648", "invalid value: integer `2147483648`, expected i32"},
    {"i32_below_min", reader(read_i32), "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
    {"u32_max", reader(read_u32), "4294967295", "= 4294967295"},
    {"u32_negative", reader(read_u32), "-1", "invalid value: integer `-1`, expected u32"},
    {"u32_above_max", reader(read_u32), "4294967296", "invalid value: integer `4294967296`, expected u32"},
    {"u64_max", reader(read_u64), "18446744073709551615", "= 18446744073709551615"},
    {"u64_negative", reader(read_u64), "-5", "invalid value: integer `-5`, expected u64"},
    {"u64_fraction", reader(read_u64), "5.5", "invalid type: floating point `5.5`, expected u64"},
    {"u8_max", reader(read_u8), "255", "= 255"},
    {"u8_above_max", reader(read_u8), "256", "invalid value: integer `256`, expected u8"},
    {"f64_integer_becomes_double", reader(read_f64), "300", "= 300.0"},
    {"f64_negative_integer", reader(read_f64), "-2", "= -2.0"},
    {"f64_fraction", reader(read_f64), "2.5", "= 2.5"},
    {"f64_string_refused", reader(read_f64), R"("850")", "invalid type: string \"850\", expected f64"},
    {"bool_true", reader(read_bool), "true", "= true"},
    {"bool_one_refused", reader(read_bool), "1", "invalid type: integer `1`, expected a boolean"},
    {"bool_null_refused", reader(read_bool), "null", "invalid type: null, expected a boolean"},
    {"string_unchanged", reader(read_string), R"("  a ")", "= \"  a \""},
    {"string_empty", reader(read_string), R"("")", "= \"\""},
    {"string_integer_refused", reader(read_string), "7", "invalid type: integer `7`, expected a string"},
    {"string_null_refused", reader(read_string), "null", "invalid type: null, expected a string"},
    {"string_array_refused", reader(read_string), "[]", "invalid type: sequence, expected a string"},
    {"string_object_refused", reader(read_string), "{}", "invalid type: map, expected a string"},
    {"opt_string_null_is_none", reader(read_as<std::optional<std::string>>), "null", "= null"},
    {"opt_string_text", reader(read_as<std::optional<std::string>>), R"("x")", "= \"x\""},
    {"opt_string_bool_refused", reader(read_as<std::optional<std::string>>), "false",
     "invalid type: boolean `false`, expected a string"},
    {"opt_i64_null_is_none", reader(read_as<std::optional<int64_t>>), "null", "= null"},
    {"opt_i64_value", reader(read_as<std::optional<int64_t>>), "-4", "= -4"},
    {"opt_i64_float_refused", reader(read_as<std::optional<int64_t>>), "4.5",
     "invalid type: floating point `4.5`, expected i64"},
    {"opt_u64_null_is_none", reader(read_as<std::optional<uint64_t>>), "null", "= null"},
    {"opt_u64_negative", reader(read_as<std::optional<uint64_t>>), "-5", "invalid value: integer `-5`, expected u64"},
    {"opt_f64_null_is_none", reader(read_as<std::optional<double>>), "null", "= null"},
    {"opt_f64_integer", reader(read_as<std::optional<double>>), "250", "= 250.0"},
};

class ReadValue : public testing::TestWithParam<ReadCase> {};
TEST_P(ReadValue, MatchesTable) {
  // Parsing happens here rather than in the table, so a malformed input text would make parse
  // throw inside the test instead of showing up as a reader error.
  EXPECT_EQ(GetParam().read(nlohmann::json::parse(GetParam().input)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(All, ReadValue, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadList, ReadsInOrderAndStopsAtFirstBadElement) {
  auto bytes = read_list(nlohmann::json::parse("[0,255]"), read_u8);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{0, 255}));
  // Reading stops at 256 and never reaches "x", so the error names only the first bad element.
  EXPECT_EQ(read_list(nlohmann::json::parse("[1,256,\"x\"]"), read_u8).error().text,
            "invalid value: integer `256`, expected u8");
  // An empty array gives success with an empty vector.
  EXPECT_TRUE(read_list(nlohmann::json::parse("[]"), read_string)->empty());
  // A string is not taken as a sequence of characters: any non-array value, string or object, is
  // refused with "expected a sequence".
  EXPECT_EQ(read_list(nlohmann::json::parse(R"("ab")"), read_u8).error().text,
            "invalid type: string \"ab\", expected a sequence");
  EXPECT_EQ(read_list(nlohmann::json::parse("{}"), read_string).error().text, "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace morvane::json
