/*
 * Converts between "%Y-%m-%d" text and a count of days since 1970-01-01. Parsing first checks the
 * shape and then that the date exists in the calendar, before `days_from_civil` computes the
 * count. `add_days_to_date` and `days_between` both parse through `parse_date_days`. `format_days`
 * turns a day count back into zero-padded text.
 */
#include "finance/dates.h"

#include <cstdio>

namespace morvane::finance {
namespace {

constexpr int64_t kFirstYear = 0;
constexpr int64_t kLastYear = 9999;

// Howard Hinnant's days_from_civil / civil_from_days, proleptic Gregorian, exact for any int64
// range used here.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February fall in the previous year: 2024-01-15 is
  // computed in year 2023.
  y -= m <= 2;
  // Floors the division for negative years, where plain division would round toward zero. 146097
  // is the number of days in one 400-year Gregorian cycle.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day of the year counted from March 1. March 1 gives (0+2)/5 + 0 = 0, and February comes
  // last with month index 11.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int64_t year;
  unsigned month;
  unsigned day;
};

Civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the March-based year for January and February.
  return {y + (m <= 2), m, d};
}

bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `m` must be 1 to 12. `parse_date_days` checks the month before calling this.
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Reads min..max ASCII digits at text[pos]; advances pos.
std::optional<int64_t> read_digits(std::string_view text, size_t& pos, size_t min, size_t max) {
  int64_t value = 0;
  size_t count = 0;
  // `max` stops the read. "12345-01-01" reads the year 1234, then finds '5' where a dash must be
  // and fails.
  while (pos < text.size() && count < max && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  if (count < min) return std::nullopt;
  return value;
}

bool read_dash(std::string_view text, size_t& pos) {
  if (pos >= text.size() || text[pos] != '-') return false;
  ++pos;
  return true;
}

std::string format_days(int64_t days) {
  Civil c = civil_from_days(days);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month, c.day);
  return buf;
}

}  // namespace

std::optional<int64_t> parse_date_days(std::string_view date) {
  size_t pos = 0;
  auto year = read_digits(date, pos, 1, 4);
  if (!year || !read_dash(date, pos)) return std::nullopt;
  auto month = read_digits(date, pos, 1, 2);
  if (!month || !read_dash(date, pos)) return std::nullopt;
  auto day = read_digits(date, pos, 1, 2);
  if (!day || pos != date.size()) return std::nullopt;
  if (*month < 1 || *month > 12) return std::nullopt;
  // The month is checked just before because the table is indexed with it. Year 0 is a leap year
  // by the 400 rule, so 0000-02-29 parses.
  if (*day < 1 || *day > days_in_month(*year, static_cast<unsigned>(*month))) return std::nullopt;
  return days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
}

std::string add_days_to_date(std::string_view date, int32_t days) {
  // The bounds are computed once, on the first call.
  static const int64_t kFirstDay = days_from_civil(kFirstYear, 1, 1);
  static const int64_t kLastDay = days_from_civil(kLastYear, 12, 31);
  auto start = parse_date_days(date);
  if (!start) return std::string(date);
  int64_t sum = *start + days;  // both well inside int64: no overflow
  // The bounds keep the year within four digits, which is the width that `%04lld` pads to.
  if (sum < kFirstDay || sum > kLastDay) return std::string(date);
  return format_days(sum);
}

std::optional<int64_t> days_between(std::string_view from, std::string_view to) {
  auto a = parse_date_days(from);
  auto b = parse_date_days(to);
  if (!a || !b) return std::nullopt;
  return *b - *a;
}

std::string utc_date(TimePoint t) {
  // `floor` rounds times before the epoch downward: one second before 1970 gives day -1, which is
  // 1969-12-31.
  auto days = std::chrono::floor<std::chrono::days>(t).time_since_epoch().count();
  return format_days(days);
}

}  // namespace morvane::finance
