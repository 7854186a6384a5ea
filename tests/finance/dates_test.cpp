/*
 * Tests the date helpers on "YYYY-MM-DD" text. add_days_to_date returns its input unchanged when
 * it does not parse as a real date, or when the result would fall outside years 0000 to 9999.
 * days_between gives a signed day count or nothing, and utc_date prints the UTC calendar date of a
 * time point.
 */
#include "finance/dates.h"

#include <gtest/gtest.h>

#include <climits>

namespace morvane::finance {
namespace {

using std::chrono::sys_days;

struct AddDaysCase {
  const char* name;
  const char* date;
  int32_t days;
  const char* expected;
};

// Month and day may have one digit and come back padded; the year must be four ASCII digits with
// no sign or blank; INT32_MAX and INT32_MIN push the result out of range, so the input is
// returned.
const AddDaysCase kAddDaysCases[] = {
    {"crosses_february_of_a_leap_year", "2024-01-31", 30, "2024-03-01"},
    {"crosses_february_of_a_common_year", "2023-01-31", 30, "2023-03-02"},
    {"negative_goes_back", "2024-03-01", -1, "2024-02-29"},
    {"zero_keeps_the_day", "2024-06-15", 0, "2024-06-15"},
    {"year_end", "2024-12-31", 1, "2025-01-01"},
    {"short_fields_parse_and_come_back_padded", "2024-1-5", 1, "2024-01-06"},
    {"german_form_is_no_date", "31.01.2024", 30, "31.01.2024"},
    {"empty_is_no_date", "", 7, ""},
    {"day_the_month_lacks", "2023-02-29", 1, "2023-02-29"},
    {"month_thirteen", "2024-13-01", 1, "2024-13-01"},
    {"leading_blank", " 2024-01-01", 1, " 2024-01-01"},
    {"trailing_text", "2024-01-01x", 1, "2024-01-01x"},
    {"five_digit_year", "12024-01-01", 1, "12024-01-01"},
    {"sign_is_no_date", "+2024-01-01", 1, "+2024-01-01"},
    {"non_ascii_digits", "２０２４-01-01", 1, "２０２４-01-01"},
    {"past_year_9999_stays", "9999-12-31", 1, "9999-12-31"},
    {"before_year_0_stays", "0000-01-01", -1, "0000-01-01"},
    {"largest_interval_stays", "2024-01-01", INT32_MAX, "2024-01-01"},
    {"smallest_interval_stays", "2024-01-01", INT32_MIN, "2024-01-01"},
    {"last_representable_day", "9999-12-30", 1, "9999-12-31"},
};

class AddDays : public testing::TestWithParam<AddDaysCase> {};
TEST_P(AddDays, MatchesTable) { EXPECT_EQ(add_days_to_date(GetParam().date, GetParam().days), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(All, AddDays, testing::ValuesIn(kAddDaysCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DaysBetween, CountsCalendarDaysEitherWay) {
  // From 2024-01-03, 28 days reach January 31 and 2 more reach February 2, giving 30; swapping the
  // arguments gives -30.
  EXPECT_EQ(days_between("2024-01-03", "2024-02-02"), 30);
  EXPECT_EQ(days_between("2024-02-02", "2024-01-03"), -30);
  EXPECT_EQ(days_between("2024-01-01", "2024-01-01"), 0);
  EXPECT_EQ(days_between("2024-01-01", "kein Datum"), std::nullopt);
  EXPECT_EQ(days_between("", "2024-01-01"), std::nullopt);
}

TEST(UtcDate, IsTheCalendarDateInUtc) {
  // 23:59 on the last day of the year still prints that day: the time of day is dropped, not
  // rounded.
  const auto late = sys_days{std::chrono::year{2024} / 12 / 31} + std::chrono::hours{23} + std::chrono::minutes{59};
  EXPECT_EQ(utc_date(late), "2024-12-31");
  EXPECT_EQ(utc_date(sys_days{std::chrono::year{1970} / 1 / 1}), "1970-01-01");
}

}  // namespace
}  // namespace morvane::finance
