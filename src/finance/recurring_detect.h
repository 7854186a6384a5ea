// recurring_detect.h: finding payments that come back at a regular interval in a list of
// transactions. Pure: no database, no clock; the command feeds it the rows of its window.
//
// Rows group by (description pattern, type). A group of two or more rows whose mean day gap falls
// into an interval class becomes one candidate. Where counts tie, the rule is fixed so that the
// same rows always give the same answer: the most frequent category or account wins, equal counts
// going to the one that occurs first in date order; candidates of equal confidence are ordered by
// pattern, then by type (byte order).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "finance/dates.h"
#include "finance/records.h"

namespace morvane::finance {

// One transaction as detection reads it.
struct DetectRow {
  std::string date;
  std::string desc;
  std::string category;
  double amount = 0;
  std::string type;
  int64_t account_id = 0;
};

// The first day of the window: `now` less 365 days of 86,400 seconds, as a UTC date.
std::string detection_window_start(TimePoint now);

// Every character that is neither Alphabetic nor White_Space becomes one space.
std::string letters_and_spaces(std::string_view text);

// The lower-cased description's first two alphabetic words of at least 3 UTF-8 bytes, joined by a
// space: "Miete Wohnung 12/2024" gives "miete wohnung", "12345" the empty pattern.
std::string description_pattern(std::string_view desc);

// Takes the rows one at a time, as the query yields them, and keeps of each only what its group
// needs; the description is reduced to its pattern at once.
class RecurringDetector {
 public:
  RecurringDetector();
  ~RecurringDetector();
  void add(const DetectRow& row);
  // The candidates, most certain first. The rows should have come in ascending date order.
  std::vector<Recurring> candidates();

  struct Entry;
  struct Group;

 private:
  std::unordered_map<std::string, size_t> index_;
  std::vector<Group> groups_;
  std::string key_;
};

// The candidates of `rows`, most certain first. `rows` should be in ascending date order (the query's).
std::vector<Recurring> detect_recurrings(const std::vector<DetectRow>& rows);

}  // namespace morvane::finance
