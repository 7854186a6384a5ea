// regex.h: the statement import's regular expressions, through PCRE2 with UTF and UCP: `\d`, `\s`,
// `\b` and (?i) have their Unicode meaning, `^` and `$` match only at the very start and end of
// the text searched, alternation is leftmost-first. Patterns are compiled once (JIT where the
// machine has it) and are then read-only, so any thread may search with them at the same time.
// Text that is not valid UTF-8 is searched too: the invalid bytes match nothing but never fail.
// All offsets are byte offsets into the text searched.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::pdf_generic {

class Match {
 public:
  static constexpr size_t kMaxGroups = 8;
  static constexpr size_t kUnset = static_cast<size_t>(-1);

  size_t begin() const { return spans_[0].first; }
  size_t end() const { return spans_[0].second; }
  std::string_view text() const { return group(0).value_or(std::string_view()); }
  // The text of group `index`, or none when the group took no part in the match.
  std::optional<std::string_view> group(size_t index) const;
  size_t group_begin(size_t index) const { return spans_[index].first; }

 private:
  friend class Regex;
  std::string_view subject_;
  std::array<std::pair<size_t, size_t>, kMaxGroups> spans_{};
};

// What a pattern's matches look like around one character, so that a search can leave out the
// places where no match can begin. Every match holds `key` followed by a digit; its first `key`
// comes after its first character; right before that key stands a run of bytes for which
// `in_number` is true (it must be true for every byte of 0x80 and above, false for `key`); and at
// most `lead` characters come before that run, the match's first one among them. A match never
// begins at an ASCII digit except at the start of the text. The search then tries the pattern,
// anchored, only at those few places before each key, and finds what the plain search finds.
struct KeyHint {
  char key;
  bool (*in_number)(unsigned char byte);
  size_t lead;
};

class Regex {
 public:
  // REQUIRES: a valid pattern with fewer than Match::kMaxGroups groups; the patterns are fixed
  // texts, so a failure to compile ends the program.
  explicit Regex(std::string_view pattern);
  // REQUIRES: the pattern's matches are as `hint` says.
  Regex(std::string_view pattern, KeyHint hint);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // The leftmost match that starts at or after byte `start`. `^` still means the start of the
  // whole text and `\b` looks at the byte before `start`.
  std::optional<Match> find(std::string_view subject, size_t start = 0) const;
  bool is_match(std::string_view subject) const { return find(subject).has_value(); }
  // The number of a named group (?P<name>...).
  size_t group_number(std::string_view name) const;

  // Every match from left to right without overlap.
  std::vector<Match> find_all(std::string_view subject) const;
  size_t count(std::string_view subject) const;
  // The text with every match removed.
  std::string remove_all(std::string_view subject) const;
  // The pieces between the matches, empty pieces included.
  std::vector<std::string_view> split(std::string_view subject) const;

 private:
  // Calls `each(match)` for every match from left to right without overlap.
  template <class Each>
  void for_each_match(std::string_view subject, Each each) const;

  std::optional<Match> search(const void* code, std::string_view subject, size_t start) const;
  std::optional<Match> find_by_key(std::string_view subject, size_t start) const;

  void* code_;                     // pcre2_code_8
  void* anchored_code_ = nullptr;  // the same pattern anchored, with a hint
  std::optional<KeyHint> hint_;
};

}  // namespace morvane::pdf_generic
