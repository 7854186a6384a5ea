/*
 * Tests the detection of recurring payments from booking rows. Rows are grouped by their
 * description pattern and their in/out type and sorted by date. The integer mean of the day gaps
 * picks an interval class, and the spread of the gaps and the row count set the confidence. Fixed
 * worked examples pin the class limits, figures, tie rules and output order. A randomized run
 * compares detect_recurrings with detect_by_the_rule, a plain restatement of the rule kept in this
 * file.
 */
#include "finance/recurring_detect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "json/value_writer.h"

namespace morvane::finance {
namespace {

using std::chrono::sys_days;

// The defaults give one outgoing 800 row under Wohnen on account 1, so tests only vary what they
// are about.
DetectRow row(std::string date, std::string desc = "Miete Wohnung", double amount = 800, std::string type = "out",
              std::string category = "Wohnen", int64_t account_id = 1) {
  return DetectRow{std::move(date), std::move(desc), std::move(category), amount, std::move(type), account_id};
}

// Rows of one description on the given day offsets from 2024-01-01.
std::vector<DetectRow> rows_on_days(std::initializer_list<int32_t> days, const std::string& desc = "Miete Wohnung") {
  std::vector<DetectRow> rows;
  // add_days_to_date gives the date text d days after the start, so {0, 31} means 2024-01-01 and
  // 2024-02-01.
  for (int32_t d : days) rows.push_back(row(add_days_to_date("2024-01-01", d), desc));
  return rows;
}

struct PatternCase {
  const char* name;
  const char* desc;
  const char* pattern;
};

// Patterns are lower-cased. Digits, punctuation, underscores, emoji and no-break spaces split
// words. Words under three bytes are dropped: "ab" and "Nr" go, but "öl" stays because ö takes two
// bytes. Only the first two kept words form the pattern. A capital sigma at a word's end lowers to
// the final form ς.
const PatternCase kPatternCases[] = {
    {"digits_and_slash_drop", "Miete Wohnung 12/2024", "miete wohnung"},
    {"hyphen_splits_and_short_words_drop", "KfW-Darlehen Nr. 55", "kfw darlehen"},
    {"umlauts_are_letters", "Gehalt März 2024", "gehalt märz"},
    {"only_digits_give_the_empty_pattern", "12345", ""},
    {"case_and_later_words_do_not_matter", "STROM ABSCHLAG 04/24 Stadtwerke", "strom abschlag"},
    {"one_kept_word_is_the_pattern", "ab Netflix", "netflix"},
    {"two_letters_of_three_bytes_count", "öl und Gas", "öl und"},
    {"final_sigma_lowers_to_final_form", "\u039f\u0394\u039f\u03a3 \u03a4\u0395\u039b\u039f\u03a3",
     "\u03bf\u03b4\u03bf\u03c2 \u03c4\u03b5\u03bb\u03bf\u03c2"},
    {"underscore_and_emoji_separate", "Spotify_Premium😀Abo", "spotify premium"},
    {"non_breaking_space_separates", "Strom\u00a0Abschlag", "strom abschlag"},
    {"empty_description", "", ""},
};

class Pattern : public testing::TestWithParam<PatternCase> {};
TEST_P(Pattern, MatchesTable) { EXPECT_EQ(description_pattern(GetParam().desc), GetParam().pattern); }
INSTANTIATE_TEST_SUITE_P(All, Pattern, testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each character that is not a letter becomes one space, so "€" (three bytes) becomes one space,
// and the tab is kept. The character count never changes.
TEST(LettersAndSpaces, KeepsTheNumberOfCharacters) {
  EXPECT_EQ(letters_and_spaces("KfW-Darlehen Nr. 55"), "KfW Darlehen Nr    ");
  EXPECT_EQ(letters_and_spaces("März\t1€"), "März\t  ");
}

// The start is 365 days before the given day, with the time of day dropped. 2024 is a leap year,
// so 2024-12-31 goes back to 2024-01-01, and 2024-03-01 goes back to 2023-03-02.
TEST(DetectionWindow, StartsThreeHundredSixtyFiveDaysBefore) {
  EXPECT_EQ(detection_window_start(sys_days{std::chrono::year{2024} / 12 / 31}), "2024-01-01");
  EXPECT_EQ(detection_window_start(sys_days{std::chrono::year{2024} / 3 / 1} + std::chrono::hours{12}), "2023-03-02");
}

// Weekly case: gaps 5, 9 and 7 average 7, the population deviation is sqrt(8/3), so cv is 0.2333.
// That gives 0.75 × 0.93 + 0.2 = 0.897511 for four rows. Fortnightly case: gaps 7 and 21 give cv
// 0.5, so 0.75 × 0.85 + 0.15 = 0.7875. Monthly case: gaps 30, 31 and 30 give an integer mean of 30
// and a sum above 1, which is clamped to 1.0.
TEST(DetectRecurrings, WorkedExamplesScoreAsDocumented) {
  auto weekly = detect_recurrings(rows_on_days({0, 5, 14, 21}));
  ASSERT_EQ(weekly.size(), 1u);
  EXPECT_EQ(weekly[0].interval_days, 7);
  EXPECT_NEAR(weekly[0].confidence, 0.897511, 1e-6);

  auto fortnightly = detect_recurrings(rows_on_days({0, 7, 28}));
  ASSERT_EQ(fortnightly.size(), 1u);
  EXPECT_EQ(fortnightly[0].interval_days, 14);
  EXPECT_DOUBLE_EQ(fortnightly[0].confidence, 0.7875);

  std::vector<DetectRow> monthly = {row("2024-01-03"), row("2024-02-02"), row("2024-03-04"), row("2024-04-03")};
  auto found = detect_recurrings(monthly);
  ASSERT_EQ(found.size(), 1u);
  const Recurring& r = found[0];
  EXPECT_EQ(r.interval_days, 30);
  EXPECT_EQ(r.confidence, 1.0);
  EXPECT_EQ(r.last_seen, "2024-04-03");
  EXPECT_EQ(r.next_expected, "2024-05-03");
  EXPECT_EQ(r.desc_pattern, "miete wohnung");
  EXPECT_EQ(r.id, 0);
  EXPECT_TRUE(r.active);
  EXPECT_EQ(r.paused_until, std::nullopt);
  EXPECT_EQ(r.type, "out");
}

struct GapCase {
  const char* name;
  std::initializer_list<int32_t> days;
  int32_t interval;  // 0: no candidate
  double confidence;
};

// The class limits are inclusive. Two rows give cv 0 and add 0.1, so a single 31-day gap scores
// 0.85 + 0.1 = 0.95. In {0, 30, 61} the mean 61/2 is cut to 30, which leaves one unit of
// deviation. In {0, 0, 0, 30} cv is about 1.41, capped at 1. Five rows would add 0.25, capped at
// 0.2.
const GapCase kGapCases[] = {
    {"two_entries_a_month_apart", {0, 31}, 30, 0.95},
    {"mean_4_is_too_short", {0, 4}, 0, 0},
    {"mean_5_is_weekly", {0, 5}, 7, 0.85},
    {"mean_10_is_weekly", {0, 10}, 7, 0.85},
    {"mean_18_is_between_classes", {0, 18}, 0, 0},
    {"mean_390_is_yearly", {0, 390}, 365, 0.7},
    {"mean_391_is_too_long", {0, 391}, 0, 0},
    {"same_day_gives_gap_0", {0, 0}, 0, 0},
    {"mean_cut_toward_zero", {0, 30, 61}, 30, 0.85 * (1 - 0.3 * std::sqrt(0.5) / 30) + 0.15},
    {"cv_of_one_lowers_by_thirty_percent", {0, 0, 20}, 7, 0.75 * 0.7 + 0.15},
    {"cv_above_one_lowers_no_further", {0, 0, 0, 30}, 7, 0.75 * 0.7 + 0.2},
    {"n_of_five_adds_no_more_than_four", {0, 30, 60, 90, 120}, 30, 1.0},
};

class Gaps : public testing::TestWithParam<GapCase> {};
TEST_P(Gaps, ChooseClassAndConfidence) {
  // When interval is 0, the case expects no candidate at all, whatever the confidence field holds.
  auto found = detect_recurrings(rows_on_days(GetParam().days));
  if (GetParam().interval == 0) {
    EXPECT_TRUE(found.empty());
    return;
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].interval_days, GetParam().interval);
  EXPECT_NEAR(found[0].confidence, GetParam().confidence, 1e-12);
}
INSTANTIATE_TEST_SUITE_P(All, Gaps, testing::ValuesIn(kGapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows are sorted by date text, so a date that does not parse sits between its neighbours and
// removes the gap on each side of it.
TEST(DetectRecurrings, UnparseableDatesRemoveTheGapsBesideThem) {
  // A, X, B in text order: no gap is left, the group is dropped.
  EXPECT_TRUE(detect_recurrings({row("2024-01-01"), row("2024-01-15x"), row("2024-01-31")}).empty());
  // A, B, X, C: only A to B remains.
  auto found = detect_recurrings({row("2024-01-01"), row("2024-01-31"), row("2024-02-01x"), row("2024-03-01")});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].interval_days, 30);
  EXPECT_EQ(found[0].last_seen, "2024-03-01");
}

// "2024-x" sorts after "2024-01-31", so it becomes last_seen, and add_days_to_date returns it
// unchanged as next_expected. The gap from A to B still sets the class.
TEST(DetectRecurrings, UnparseableLastSeenPassesIntoNextExpected) {
  auto found = detect_recurrings({row("2024-01-01"), row("2024-01-31"), row("2024-x")});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].last_seen, "2024-x");
  EXPECT_EQ(found[0].next_expected, "2024-x");
}

// Both Strom rows give "strom abschlag" despite case and numbers. The Umbuchung rows split by
// type, and the "in" group averages 50 and 70 to 60. All three groups have one 30-day gap and
// score 0.95, so type "in" sorts before "out".
TEST(DetectRecurrings, GroupsByPatternAndDirection) {
  std::vector<DetectRow> rows = {
      row("2024-01-01", "Strom Abschlag 01/24"), row("2024-01-05", "Umbuchung", 50, "in"),
      row("2024-01-31", "STROM ABSCHLAG 02/24"), row("2024-02-04", "Umbuchung", 70, "in"),
      row("2024-01-06", "Umbuchung", 10, "out"), row("2024-02-05", "Umbuchung", 10, "out"),
  };
  auto found = detect_recurrings(rows);
  ASSERT_EQ(found.size(), 3u);
  // Equal confidence (0.95 each): by pattern, then type.
  EXPECT_EQ(found[0].desc_pattern, "strom abschlag");
  EXPECT_EQ(found[1].desc_pattern, "umbuchung");
  EXPECT_EQ(found[1].type, "in");
  EXPECT_EQ(found[1].avg_amount, 60);
  EXPECT_EQ(found[2].desc_pattern, "umbuchung");
  EXPECT_EQ(found[2].type, "out");
}

// In date order the rows run Freizeit/9, Abo/7, Abo/7, Freizeit/9. With a 2:2 tie, the value from
// 2024-01-01 wins even though the input begins with an Abo row.
TEST(DetectRecurrings, TiesGoToTheFirstInDateOrder) {
  // Two categories and two accounts twice each; the rows arrive out of date order.
  std::vector<DetectRow> rows = {
      row("2024-03-01", "Netflix", 13, "out", "Abo", 7),
      row("2024-01-01", "Netflix", 13, "out", "Freizeit", 9),
      row("2024-01-31", "Netflix", 13, "out", "Abo", 7),
      row("2024-03-31", "Netflix", 13, "out", "Freizeit", 9),
  };
  auto found = detect_recurrings(rows);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].category, "Freizeit");
  EXPECT_EQ(found[0].account_id, 9);
  // A real majority wins over the first seen.
  rows.push_back(row("2024-04-30", "Netflix", 13, "out", "Abo", 7));
  found = detect_recurrings(rows);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].category, "Abo");
  EXPECT_EQ(found[0].account_id, 7);
}

// Six rows 30 days apart give each name confidence 1.0, so the order falls to the patterns alone.
// The reversed input must give an equal list under Recurring's operator==.
TEST(DetectRecurrings, SameRowsGiveTheSameListInAnyInputOrder) {
  std::vector<DetectRow> rows;
  const char* names[] = {"Miete", "Strom Abschlag", "Versicherung", "Handy Vertrag", "Zeitung"};
  for (int m = 0; m < 6; ++m) {
    for (const char* name : names) rows.push_back(row(add_days_to_date("2024-01-01", m * 30), name));
  }
  auto forward = detect_recurrings(rows);
  std::reverse(rows.begin(), rows.end());
  EXPECT_EQ(detect_recurrings(rows), forward);
  ASSERT_EQ(forward.size(), 5u);
  EXPECT_EQ(forward[0].desc_pattern, "handy vertrag");
}

TEST(DetectRecurrings, EmptyInputGivesNoCandidates) { EXPECT_TRUE(detect_recurrings({}).empty()); }

// The detection as its rule reads, on each group's whole list of rows: the detector keeps no rows
// and must come to the same candidates, to the last bit of every figure.
std::vector<Recurring> detect_by_the_rule(const std::vector<DetectRow>& rows) {
  // Each class has an inclusive range of mean gaps, the interval it reports, and a base
  // confidence. Means of 18–24, 38–49, 71–79 and 101–339 fall in no class.
  struct Class {
    int64_t min, max;
    int32_t interval;
    double base;
  };
  const Class classes[] = {{5, 10, 7, 0.75},  {11, 17, 14, 0.75}, {25, 37, 30, 0.85},
                           {50, 70, 60, 0.7}, {80, 100, 90, 0.7}, {340, 390, 365, 0.6}};
  // The map keeps groups in (pattern, type) key order; the final sort decides the output order.
  std::map<std::pair<std::string, std::string>, std::vector<DetectRow>> groups;
  for (const DetectRow& r : rows) groups[{description_pattern(r.desc), r.type}].push_back(r);
  std::vector<Recurring> found;
  for (auto& [key, entries] : groups) {
    if (entries.size() < 2) continue;
    // A stable sort on the date text keeps equal dates in input order, and ranks a date that does
    // not parse by its text.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < entries.size(); ++i) {
      // When either date does not parse, days_between gives nothing and that gap is skipped.
      if (auto gap = days_between(entries[i - 1].date, entries[i].date)) gaps.push_back(*gap);
    }
    if (gaps.empty()) continue;
    int64_t sum = 0;
    for (int64_t g : gaps) sum += g;
    // Integer division truncates, so gaps 30 and 31 have a mean of 30.
    const int64_t mean = sum / static_cast<int64_t>(gaps.size());
    const Class* cls = nullptr;
    // The ranges do not overlap, so at most one class matches.
    for (const Class& c : classes) {
      if (mean >= c.min && mean <= c.max) cls = &c;
    }
    if (cls == nullptr) continue;
    double squares = 0;
    for (int64_t g : gaps) squares += static_cast<double>((g - mean) * (g - mean));
    // The population standard deviation is divided by the mean. Every class starts at 5 or above,
    // so the mean here is never zero.
    const double cv = std::sqrt(squares / static_cast<double>(gaps.size())) / static_cast<double>(mean);
    const double n = static_cast<double>(entries.size());
    const double confidence =
        std::max(std::min(cls->base * (1.0 - 0.3 * std::min(cv, 1.0)) + std::min(0.05 * n, 0.2), 1.0), 0.1);
    double amounts = 0;
    for (const DetectRow& e : entries) amounts += e.amount;
    // Values are counted in order of first appearance, in date order, and max_element returns the
    // first of equal counts, so a tie goes to the earliest value.
    auto most = [&](auto get) {
      using Key = decltype(get(entries[0]));
      std::vector<std::pair<Key, size_t>> counts;  // in order of first appearance
      for (const DetectRow& e : entries) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == get(e); });
        if (it == counts.end()) {
          counts.emplace_back(get(e), 1);
        } else {
          ++it->second;
        }
      }
      return std::max_element(counts.begin(), counts.end(),
                              [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
    };
    Recurring r;
    r.desc_pattern = key.first;
    r.category = most([](const DetectRow& e) { return e.category; });
    // The average includes rows whose dates did not parse.
    r.avg_amount = amounts / n;
    r.type = key.second;
    r.interval_days = cls->interval;
    r.last_seen = entries.back().date;
    r.next_expected = add_days_to_date(r.last_seen, cls->interval);
    r.confidence = confidence;
    r.active = true;
    r.account_id = most([](const DetectRow& e) { return e.account_id; });
    found.push_back(r);
  }
  // Higher confidence comes first, then pattern, then type, each compared as text.
  std::stable_sort(found.begin(), found.end(), [](const Recurring& a, const Recurring& b) {
    if (a.confidence != b.confidence) return a.confidence > b.confidence;
    if (a.desc_pattern != b.desc_pattern) return a.desc_pattern < b.desc_pattern;
    return a.type < b.type;
  });
  return found;
}

TEST(DetectRecurrings, ComesToTheCandidatesOfTheRuleOnManyRowSets) {
  // Seed 7 gives the same 3000 row sets on every run.
  std::mt19937 random(7);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const char* descs[] = {"Miete Wohnung", "MIETE wohnung 2", "Strom", "Netflix Abo", "Café Müller", "12"};
  const char* categories[] = {"Wohnen", "Abo", "Essen"};
  int with_candidates = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<DetectRow> rows;
    // The size is 0 to 39, so empty and one-row sets are included.
    const size_t count = pick(40);
    for (size_t i = 0; i < count; ++i) {
      // Mostly real dates, many of them shared, a few that do not parse.
      std::string date = pick(12) == 0 ? (pick(2) ? "2024-02-30" : "x")
                                       : add_days_to_date("2024-01-01", static_cast<int32_t>(pick(400)));
      // The description "12" gives the empty pattern, and three accounts and categories make ties
      // common.
      rows.push_back(row(date, descs[pick(6)], static_cast<double>(random() % 100000) / 7.0, pick(3) ? "out" : "in",
                         categories[pick(3)], static_cast<int64_t>(pick(3))));
    }
    auto expected = detect_by_the_rule(rows);
    // Both lists are compared through their JSON text, and a failure reports the round.
    ASSERT_EQ(json::json_text(detect_recurrings(rows)), json::json_text(expected)) << round;
    with_candidates += expected.empty() ? 0 : 1;
  }
  EXPECT_GT(with_candidates, 500) << "the row sets make candidates often enough to compare";
}

}  // namespace
}  // namespace morvane::finance
