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

// The value that occurs most often; of equal counts, the one seen first.
template <class Key, class Items, class Get>
Key most_frequent(const Items& items, Get&& get) {
  struct Tally {
    size_t count = 0;
    size_t first = 0;
  };
  std::unordered_map<Key, Tally> tallies;
  Key best{};
  size_t best_count = 0;
  size_t best_first = 0;
  for (size_t pos = 0; pos < items.size(); ++pos) {
    Key key = get(items[pos]);
    auto [it, inserted] = tallies.try_emplace(key, Tally{0, pos});
    Tally& t = it->second;
    ++t.count;
    if (t.count > best_count || (t.count == best_count && t.first < best_first)) {
      best = key;
      best_count = t.count;
      best_first = t.first;
    }
  }
  return best;
}

}  // namespace

// What a group keeps of each of its transactions.
struct RecurringDetector::Entry {
  std::string date;
  std::string category;
  double amount = 0;
  int64_t account_id = 0;
};

struct RecurringDetector::Group {
  std::string pattern;
  std::string type;
  std::vector<Entry> entries;
};

namespace {

using Entry = RecurringDetector::Entry;

std::optional<Recurring> score_group(RecurringDetector::Group& group) {
  auto& entries = group.entries;
  if (entries.size() < 2) return std::nullopt;
  auto by_date = [](const Entry& a, const Entry& b) { return a.date < b.date; };
  // The query already yields date order; the sort is for callers that do not.
  if (!std::is_sorted(entries.begin(), entries.end(), by_date))
    std::stable_sort(entries.begin(), entries.end(), by_date);

  std::vector<int64_t> gaps;
  gaps.reserve(entries.size() - 1);
  for (size_t i = 1; i < entries.size(); ++i) {
    if (auto gap = days_between(entries[i - 1].date, entries[i].date)) gaps.push_back(*gap);
  }
  if (gaps.empty()) return std::nullopt;

  int64_t sum = 0;
  for (int64_t g : gaps) sum += g;
  const int64_t count = static_cast<int64_t>(gaps.size());
  const int64_t mean = sum / count;
  const IntervalClass* cls = interval_class(mean);
  if (cls == nullptr) return std::nullopt;

  double squares = 0;
  for (int64_t g : gaps) squares += static_cast<double>((g - mean) * (g - mean));
  const double sd = std::sqrt(squares / static_cast<double>(count));
  const double cv = sd / static_cast<double>(mean);
  const double n = static_cast<double>(entries.size());
  double confidence = cls->base_confidence * (1.0 - 0.3 * std::min(cv, 1.0)) + std::min(0.05 * n, 0.2);
  confidence = std::max(std::min(confidence, 1.0), 0.1);

  double amount_sum = 0;
  for (const Entry& e : entries) amount_sum += e.amount;

  Recurring r;
  r.desc_pattern = group.pattern;
  r.category = most_frequent<std::string_view>(entries, [](const Entry& e) { return std::string_view(e.category); });
  r.avg_amount = amount_sum / n;
  r.type = group.type;
  r.interval_days = cls->interval_days;
  r.last_seen = entries.back().date;
  r.next_expected = add_days_to_date(r.last_seen, cls->interval_days);
  r.confidence = confidence;
  r.active = true;
  r.account_id = most_frequent<int64_t>(entries, [](const Entry& e) { return e.account_id; });
  return r;
}

}  // namespace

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
  if (inserted) groups_.push_back(Group{std::move(pattern), row.type, {}});
  groups_[it->second].entries.push_back(Entry{row.date, row.category, row.amount, row.account_id});
}

std::vector<Recurring> RecurringDetector::candidates() {
  std::vector<Recurring> found;
  for (Group& group : groups_) {
    if (auto candidate = score_group(group)) found.push_back(std::move(*candidate));
  }
  std::sort(found.begin(), found.end(), [](const Recurring& a, const Recurring& b) {
    if (a.confidence != b.confidence) return a.confidence > b.confidence;
    if (a.desc_pattern != b.desc_pattern) return a.desc_pattern < b.desc_pattern;
    return a.type < b.type;
  });
  return found;
}

std::vector<Recurring> detect_recurrings(const std::vector<DetectRow>& rows) {
  RecurringDetector detector;
  for (const DetectRow& row : rows) detector.add(row);
  return detector.candidates();
}

}  // namespace morvane::finance
