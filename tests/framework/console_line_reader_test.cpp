/*
 * Tests LineReader, which cuts bytes fed in arbitrary chunks into lines and enforces a per-line
 * byte limit. Each line goes to a callback with its text and a too_long flag, and a callback
 * returning false stops the reader. lines_of feeds the chunks in order, calls finish to flush a
 * last line without a break, and records each over-long line as a marker. The table rows pin down
 * CR handling, chunk borders and the limit at 4 bytes.
 */
#include "framework/console_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::framework::console {
namespace {

// Stands in the result for a line reported as too long, so its text is not compared.
constexpr const char* kTooLong = "<too long>";

// The lines that `chunks`, fed one after another and then ended, come out as.
std::vector<std::string> lines_of(const std::vector<std::string>& chunks, size_t limit) {
  LineReader reader(limit);
  std::vector<std::string> out;
  // Returning true tells the reader to keep going.
  auto collect = [&out](std::string_view text, bool too_long) {
    out.push_back(too_long ? kTooLong : std::string(text));
    return true;
  };
  // feed returns true as long as the callback never asked to stop.
  for (const std::string& chunk : chunks) EXPECT_TRUE(reader.feed(chunk, collect));
  // finish delivers the pending unterminated line, such as "cd" in last_line_without_break.
  EXPECT_TRUE(reader.finish(collect));
  return out;
}

struct LinesCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
};
// gtest uses this PrintTo overload in failure messages, so a row prints as its name rather than
// its byte vectors.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

// The limit is 4 bytes in every row.
const LinesCase kLinesCases[] = {
    {"lines_in_one_chunk", {"ab\ncd\n"}, {"ab", "cd"}},
    {"line_over_three_chunks", {"a", "b", "c\nd"}, {"abc", "d"}},
    {"carriage_return_before_the_break_is_dropped", {"ab\r\n", "c\r", "\n"}, {"ab", "c"}},
    {"carriage_return_elsewhere_stays", {"a\rb\n"}, {"a\rb"}},
    {"last_line_without_break", {"ab\ncd"}, {"ab", "cd"}},
    {"empty_lines_are_lines", {"\n\n"}, {"", ""}},
    {"exactly_the_limit", {"abcd\n", "wx", "yz\r\n"}, {"abcd", "wxyz"}},
    {"over_the_limit_in_one_chunk", {"abcde\nok\n"}, {kTooLong, "ok"}},
    {"over_the_limit_over_chunks", {"ab", "cd", "e", "fgh\nok\n"}, {kTooLong, "ok"}},
    {"over_the_limit_ends_in_a_later_chunk", {"abcdefghij", "klm", "\nok"}, {kTooLong, "ok"}},
    {"over_the_limit_at_the_end_of_input", {"ok\nabcdefg"}, {"ok", kTooLong}},
    {"two_long_lines_in_a_row", {"abcdefg\nhijklmn\n"}, {kTooLong, kTooLong}},
};
class Lines : public testing::TestWithParam<LinesCase> {};
// With limit 4, "wx" + "yz\r\n" still passes as "wxyz": the CR before the break is not counted.
// Over-long lines, however split, come out once as a single marker, and reading resumes after
// their break.
TEST_P(Lines, ComeOutWholeOrAreRefusedWhole) { EXPECT_EQ(lines_of(GetParam().chunks, 4), GetParam().lines); }
// The row name becomes the test name suffix, so it must consist only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, Lines, testing::ValuesIn(kLinesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// When the callback returns false on "one", feed returns false at once and "two" is never
// delivered.
TEST(LineReader, StopsAtOnceWhenAskedTo) {
  LineReader reader(100);
  std::vector<std::string> seen;
  auto stop_after_first = [&seen](std::string_view text, bool) {
    seen.emplace_back(text);
    return false;
  };
  EXPECT_FALSE(reader.feed("one\ntwo\n", stop_after_first));
  EXPECT_EQ(seen, std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace morvane::framework::console
