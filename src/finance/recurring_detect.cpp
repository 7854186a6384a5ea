#include "finance/recurring_detect.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/unicode_space.h"
#include "base/utf8.h"

namespace morvane::finance {
namespace {

constexpr size_t kMinWordBytes = 3;
constexpr size_t kPatternWords = 2;

struct IntervalClass {
  int64_t min_gap;
  int64_t max_gap;
  int32_t interval_days;
  double base_confidence;
};

constexpr IntervalClass kClasses[] = {
    {5, 10, 7, 0.75},  {11, 17, 14, 0.75}, {25, 37, 30, 0.85},
    {50, 70, 60, 0.7}, {80, 100, 90, 0.7}, {340, 390, 365, 0.6},
};

const IntervalClass* interval_class(int64_t mean_gap) {
  for (const IntervalClass& c : kClasses) {
    if (mean_gap >= c.min_gap && mean_gap <= c.max_gap) return &c;
  }
  return nullptr;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Full lower-case mapping in the root locale (a final capital sigma becomes the final small one).
std::string full_lower(std::string_view text) {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
  }();
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2 && map; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                     static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(n), '\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<size_t>(n));
    return out;
  }
  return std::string(text);  // ICU unusable: keep the text rather than fail the command
}

bool is_alphabetic(uint32_t cp) { return u_isUAlphabetic(static_cast<UChar32>(cp)); }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Splits at runs of White_Space and keeps the first two words of at least kMinWordBytes bytes.
std::string kept_words(std::string_view spaced) {
  std::string pattern;
  size_t kept = 0;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i <= spaced.size() && kept < kPatternWords;) {
    bool white = true;
    size_t len = 1;
    if (i < spaced.size()) {
      uint32_t cp = 0;
      len = utf8_sequence_length(spaced, i, &cp);
      white = len != 0 && is_unicode_white_space(cp);
      if (len == 0) len = 1;
    }
    if (!white && start == std::string_view::npos) start = i;
    if (white && start != std::string_view::npos) {
      if (i - start >= kMinWordBytes) {
        if (kept++ > 0) pattern += ' ';
        pattern.append(spaced, start, i - start);
      }
      start = std::string_view::npos;
    }
    i += len;
  }
  return pattern;
}

// The same rule for pure ASCII, without ICU: letters are A-Z and a-z, everything else separates.
std::string ascii_pattern(std::string_view desc) {
  std::string pattern;
  size_t kept = 0;
  size_t i = 0;
  while (i < desc.size() && kept < kPatternWords) {
    while (i < desc.size() && !is_ascii_letter(desc[i])) ++i;
    size_t start = i;
    while (i < desc.size() && is_ascii_letter(desc[i])) ++i;
    if (i - start >= kMinWordBytes) {
      if (kept++ > 0) pattern += ' ';
      for (size_t k = start; k < i; ++k) {
        char c = desc[k];
        pattern += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      }
    }
  }
  return pattern;
}

}  // namespace

uint32_t RecurringDetector::TextTable::id(std::string_view text) {
  auto it = ids_.find(text);
  if (it != ids_.end()) return it->second;
  auto inserted = ids_.emplace(std::string(text), static_cast<uint32_t>(texts_.size())).first;
  texts_.push_back(&inserted->first);
  return inserted->second;
}

// How often a value occurs among a group's rows, and the position of its first row.
struct Tally {
  size_t count = 0;
  size_t first = 0;
};

// The value that occurs most often; of equal counts, the one whose first row comes first.
template <class Key>
Key most_frequent(const std::unordered_map<Key, Tally>& tallies) {
  Key best{};
  const Tally* best_tally = nullptr;
  for (const auto& [key, tally] : tallies) {
    if (!best_tally || tally.count > best_tally->count ||
        (tally.count == best_tally->count && tally.first < best_tally->first)) {
      best = key;
      best_tally = &tally;
    }
  }
  return best;
}

template <class Key>
void count_in(std::unordered_map<Key, Tally>& tallies, Key key, size_t position) {
  ++tallies.try_emplace(key, Tally{0, position}).first->second.count;
}

// A group summed up as its rows come, in ascending date order: runs of rows of one date instead of
// a list of rows, the amounts added in row order, and how often each category and account occurs.
// Its figures are those of its list of rows, to the last bit.
struct RecurringDetector::Group {
  struct Run {
    uint32_t date = 0;
    size_t rows = 0;
  };
  std::string pattern;
  std::string type;
  size_t rows = 0;
  double amount_sum = 0;
  std::vector<Run> runs;
  std::unordered_map<uint32_t, Tally> categories;
  std::unordered_map<int64_t, Tally> accounts;

  void add(uint32_t date, uint32_t category, double amount, int64_t account_id) {
    if (runs.empty() || runs.back().date != date) runs.push_back(Run{date, 0});
    ++runs.back().rows;
    count_in(categories, category, rows);
    count_in(accounts, account_id, rows);
    amount_sum += amount;
    ++rows;
  }

  // Calls visit(gap) for the day gap of every two neighbouring rows that both have a date that
  // parses, in row order: 0 between the rows of one date.
  template <class Visit>
  void for_each_gap(const std::vector<std::optional<int64_t>>& days, Visit&& visit) const {
    for (size_t i = 0; i < runs.size(); ++i) {
      const std::optional<int64_t>& day = days[runs[i].date];
      if (!day) continue;
      for (size_t k = 1; k < runs[i].rows; ++k) visit(int64_t{0});
      if (i + 1 < runs.size() && days[runs[i + 1].date]) visit(*days[runs[i + 1].date] - *day);
    }
  }
};

std::optional<Recurring> RecurringDetector::score(const Group& group) const {
  if (group.rows < 2) return std::nullopt;
  int64_t sum = 0;
  int64_t count = 0;
  group.for_each_gap(day_numbers_, [&](int64_t gap) {
    sum += gap;
    ++count;
  });
  if (count == 0) return std::nullopt;
  const int64_t mean = sum / count;
  const IntervalClass* cls = interval_class(mean);
  if (cls == nullptr) return std::nullopt;

  double squares = 0;
  group.for_each_gap(day_numbers_, [&](int64_t gap) { squares += static_cast<double>((gap - mean) * (gap - mean)); });
  const double sd = std::sqrt(squares / static_cast<double>(count));
  const double cv = sd / static_cast<double>(mean);
  const double n = static_cast<double>(group.rows);
  double confidence = cls->base_confidence * (1.0 - 0.3 * std::min(cv, 1.0)) + std::min(0.05 * n, 0.2);
  confidence = std::max(std::min(confidence, 1.0), 0.1);

  Recurring r;
  r.desc_pattern = group.pattern;
  r.category = categories_.text(most_frequent(group.categories));
  r.avg_amount = group.amount_sum / n;
  r.type = group.type;
  r.interval_days = cls->interval_days;
  r.last_seen = dates_.text(group.runs.back().date);
  r.next_expected = add_days_to_date(r.last_seen, cls->interval_days);
  r.confidence = confidence;
  r.active = true;
  r.account_id = most_frequent(group.accounts);
  return r;
}

std::string detection_window_start(TimePoint now) { return utc_date(now - std::chrono::seconds(31'536'000)); }

std::string letters_and_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_char(text, [&](std::string_view chars, std::optional<uint32_t> cp) {
    if (cp && (is_alphabetic(*cp) || is_unicode_white_space(*cp))) {
      out += chars;
    } else {
      out += ' ';
    }
  });
  return out;
}

std::string description_pattern(std::string_view desc) {
  if (is_ascii(desc)) return ascii_pattern(desc);
  return kept_words(letters_and_spaces(full_lower(desc)));
}

RecurringDetector::RecurringDetector() = default;
RecurringDetector::~RecurringDetector() = default;

void RecurringDetector::add(const DetectRow& row) {
  // Key: pattern, NUL, type. A pattern holds only letters and spaces, so the first NUL is the
  // boundary and no two (pattern, type) pairs share a key.
  std::string pattern = description_pattern(row.desc);
  key_.assign(pattern);
  key_ += '\0';
  key_ += row.type;
  auto [it, inserted] = index_.try_emplace(key_, groups_.size());
  if (inserted) {
    groups_.emplace_back();
    groups_.back().pattern = std::move(pattern);
    groups_.back().type = row.type;
  }
  const uint32_t date = dates_.id(row.date);
  if (date == day_numbers_.size()) day_numbers_.push_back(parse_date_days(row.date));
  groups_[it->second].add(date, categories_.id(row.category), row.amount, row.account_id);
}

std::vector<Recurring> RecurringDetector::candidates() {
  std::vector<Recurring> found;
  for (const Group& group : groups_) {
    if (auto candidate = score(group)) found.push_back(std::move(*candidate));
  }
  std::sort(found.begin(), found.end(), [](const Recurring& a, const Recurring& b) {
    if (a.confidence != b.confidence) return a.confidence > b.confidence;
    if (a.desc_pattern != b.desc_pattern) return a.desc_pattern < b.desc_pattern;
    return a.type < b.type;
  });
  return found;
}

std::vector<Recurring> detect_recurrings(const std::vector<DetectRow>& rows) {
  // In date order, rows of one date as they came (the query's order needs no sorting).
  std::vector<const DetectRow*> ordered;
  ordered.reserve(rows.size());
  for (const DetectRow& row : rows) ordered.push_back(&row);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const DetectRow* a, const DetectRow* b) { return a->date < b->date; });
  RecurringDetector detector;
  for (const DetectRow* row : ordered) detector.add(*row);
  return detector.candidates();
}

}  // namespace morvane::finance
