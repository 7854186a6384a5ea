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
#include <functional>
#include <optional>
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

// Takes the rows one at a time, as the query yields them, in ascending date order (byte order of
// the date texts), and keeps no row: each adds to its group's sums at once, so the memory it
// needs does not grow with the rows (dates and categories are kept once each).
class RecurringDetector {
 public:
  RecurringDetector();
  ~RecurringDetector();
  void add(const DetectRow& row);
  // The candidates, most certain first.
  std::vector<Recurring> candidates();

 private:
  // Each distinct text once, numbered in the order first seen.
  class TextTable {
   public:
    uint32_t id(std::string_view text);
    const std::string& text(uint32_t id) const { return *texts_[id]; }
    size_t size() const { return texts_.size(); }

   private:
    struct Hash {
      using is_transparent = void;
      size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids_;
    std::vector<const std::string*> texts_;
  };
  struct Group;
  std::optional<Recurring> score(const Group& group) const;

  TextTable dates_;
  std::vector<std::optional<int64_t>> day_numbers_;  // of each date, by its number
  TextTable categories_;
  std::unordered_map<std::string, size_t> index_;
  std::vector<Group> groups_;
  std::string key_;
};

// The candidates of `rows`, in any order, most certain first.
std::vector<Recurring> detect_recurrings(const std::vector<DetectRow>& rows);

}  // namespace morvane::finance
