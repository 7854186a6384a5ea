/*
 * Wraps PCRE2 for the import. Each Regex compiles its pattern once, plus an anchored copy when it
 * has a KeyHint. Every search goes through `search`, which runs on a per-thread match block and
 * copies the spans into a Match that views the searched text. `find` picks the plain or the
 * key-guided search, and find_all, count, remove_all and split walk the matches through
 * for_each_match. Compile and group-name failures end the program; search failures only give no
 * match.
 */
#include "pdf_generic/regex.h"

// PCRE2 requires the code unit width before its header; 8 selects the UTF-8 functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

#include "base/utf8.h"

namespace morvane::pdf_generic {
namespace {

pcre2_code* as_code(void* code) { return static_cast<pcre2_code*>(code); }

// One match block per thread, large enough for every pattern of the import.
class ThreadMatchData {
 public:
  // Sized for kMaxGroups pairs, which compile guarantees is enough; an allocation failure ends the
  // program.
  ThreadMatchData() : data_(pcre2_match_data_create(Match::kMaxGroups, nullptr)) {
    if (data_ == nullptr) std::abort();
  }
  ~ThreadMatchData() { pcre2_match_data_free(data_); }
  pcre2_match_data* get() { return data_; }

 private:
  pcre2_match_data* data_;
};

pcre2_match_data* thread_match_data() {
  // Each thread reuses its own block; a Match copies its spans out before the next search
  // overwrites them.
  thread_local ThreadMatchData data;
  return data.get();
}

// Where the search goes on after an empty match at `at`: past the next character.
size_t after_empty_match(std::string_view subject, size_t at) {
  // An invalid byte has length 0; stepping one byte still moves the search forward.
  size_t length = utf8_sequence_length(subject, at);
  return at + (length == 0 ? 1 : length);
}

}  // namespace

std::optional<std::string_view> Match::group(size_t index) const {
  // The text is a view into the subject given to find, valid only while that text lives.
  if (index >= kMaxGroups || spans_[index].first == kUnset) return std::nullopt;
  return subject_.substr(spans_[index].first, spans_[index].second - spans_[index].first);
}

namespace {

// Compiles `pattern`, JIT where the machine has it; anchoring is compiled in, since set at match
// time it would leave the JIT code for the interpreter, which checks the whole text for valid UTF-8
// on every search.
void* compile(std::string_view pattern, bool anchored) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const uint32_t options =
      PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF | (anchored ? PCRE2_ANCHORED : 0);
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    std::fprintf(stderr, "statement pattern does not compile at %zu: %s\n", static_cast<size_t>(offset),
                 reinterpret_cast<const char*>(message));
    std::abort();
  }
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  // The +1 counts group 0, so a pattern may hold at most seven capturing groups.
  if (captures + 1 > Match::kMaxGroups) std::abort();
  // Without JIT support the interpreter runs the same pattern; nothing else changes.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return code;
}

}  // namespace

Regex::Regex(std::string_view pattern) : code_(compile(pattern, false)) {}

// With a hint, find uses only the anchored code; code_ still serves group_number.
Regex::Regex(std::string_view pattern, KeyHint hint)
    : code_(compile(pattern, false)), anchored_code_(compile(pattern, true)), hint_(hint) {}

Regex::~Regex() {
  pcre2_code_free(as_code(code_));
  if (anchored_code_ != nullptr) pcre2_code_free(as_code(anchored_code_));
}

size_t Regex::group_number(std::string_view name) const {
  std::string terminated(name);
  // PCRE2 needs a NUL-terminated name, hence the copy; an unknown name returns a negative number.
  int number = pcre2_substring_number_from_name(as_code(code_), reinterpret_cast<PCRE2_SPTR>(terminated.c_str()));
  if (number <= 0) std::abort();
  return static_cast<size_t>(number);
}

std::optional<Match> Regex::find(std::string_view subject, size_t start) const {
  // start equal to the size is allowed, so an empty match at the very end can be found.
  if (start > subject.size()) return std::nullopt;
  return hint_ ? find_by_key(subject, start) : search(code_, subject, start);
}

std::optional<Match> Regex::find_by_key(std::string_view subject, size_t start) const {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(subject[i]); };
  auto is_digit = [&](size_t i) { return byte(i) >= '0' && byte(i) <= '9'; };
  auto is_continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  for (size_t key = subject.find(hint_->key, start); key != std::string_view::npos;
       key = subject.find(hint_->key, key + 1)) {
    // A key without a digit after it is in no match, and no match reaches past it to a later one.
    if (key + 1 >= subject.size() || (!is_digit(key + 1) && byte(key + 1) < 0x80)) continue;
    size_t begin = key;
    while (begin > start && hint_->in_number(byte(begin - 1))) --begin;
    for (size_t chars = 0; chars < hint_->lead && begin > start; ++chars) {
      --begin;
      while (begin > start && is_continuation(begin)) --begin;
    }
    for (; begin < key; ++begin) {
      // Tries the places left to right, skipping continuation bytes and ASCII digits other than
      // offset 0, and returns the first match.
      if (is_continuation(begin) || (is_digit(begin) && begin != 0)) continue;
      if (std::optional<Match> match = search(anchored_code_, subject, begin)) return match;
    }
  }
  return std::nullopt;
}

std::optional<Match> Regex::search(const void* code, std::string_view subject, size_t start) const {
  pcre2_match_data* data = thread_match_data();
  auto run = [&](uint32_t options) {
    return pcre2_match(static_cast<const pcre2_code*>(code), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                       subject.size(), start, options, data, nullptr);
  };
  int rc = run(0);
  // A JIT stack or match limit hit on a hostile text: the interpreter decides instead.
  if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) rc = run(PCRE2_NO_JIT);
  if (rc <= 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  uint32_t pairs = pcre2_get_ovector_count(data);
  Match match;
  match.subject_ = subject;
  for (size_t i = 0; i < Match::kMaxGroups; ++i) {
    // rc is the highest group set plus one; groups at or beyond it stay unset.
    if (i < pairs && i < static_cast<size_t>(rc) && ovector[2 * i] != PCRE2_UNSET) {
      match.spans_[i] = {ovector[2 * i], ovector[2 * i + 1]};
    } else {
      match.spans_[i] = {Match::kUnset, Match::kUnset};
    }
  }
  return match;
}

template <class Each>
void Regex::for_each_match(std::string_view subject, Each each) const {
  size_t at = 0;
  while (at <= subject.size()) {
    std::optional<Match> match = find(subject, at);
    if (!match) break;
    // An empty match moves `at` one character on, so the loop cannot repeat a position.
    at = match->end() == match->begin() ? after_empty_match(subject, match->end()) : match->end();
    each(*match);
  }
}

std::vector<Match> Regex::find_all(std::string_view subject) const {
  std::vector<Match> out;
  for_each_match(subject, [&](const Match& match) { out.push_back(match); });
  return out;
}

size_t Regex::count(std::string_view subject) const {
  size_t n = 0;
  for_each_match(subject, [&](const Match&) { ++n; });
  return n;
}

std::string Regex::remove_all(std::string_view subject) const {
  std::string out;
  size_t copied = 0;
  for_each_match(subject, [&](const Match& match) {
    // Copies the text between the previous match's end and this match's start.
    out.append(subject, copied, match.begin() - copied);
    copied = match.end();
  });
  out.append(subject, copied);
  return out;
}

std::vector<std::string_view> Regex::split(std::string_view subject) const {
  std::vector<std::string_view> out;
  size_t piece = 0;
  for_each_match(subject, [&](const Match& match) {
    // n matches give n+1 pieces: splitting "a,b" at "," gives "a" and "b", and a match at the
    // start gives an empty first piece.
    out.push_back(subject.substr(piece, match.begin() - piece));
    piece = match.end();
  });
  out.push_back(subject.substr(piece));
  return out;
}

}  // namespace morvane::pdf_generic
