// dates.h: the calendar dates and times the finance commands compute. Dates are "%Y-%m-%d" text;
// nothing here fails or throws: a date that does not parse, or a sum that leaves the years 0000 to
// 9999 (whose texts keep four digits and so still sort as dates), comes back unchanged.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::finance {

using TimePoint = std::chrono::system_clock::time_point;

// Days since 1970-01-01 of a "%Y-%m-%d" text: a year of one to four digits, a month and a day of
// one or two digits each, nothing around them, and a day that the month has.
std::optional<int64_t> parse_date_days(std::string_view date);

// The date `days` calendar days after `date` (before it when negative), or `date` unchanged.
std::string add_days_to_date(std::string_view date, int32_t days);

// Whole days from `from` to `to`, or nothing when either does not parse.
std::optional<int64_t> days_between(std::string_view from, std::string_view to);

// The UTC calendar date of `t`, "%Y-%m-%d".
std::string utc_date(TimePoint t);

}  // namespace morvane::finance
