/*
 * Character-level helpers over UTF-8 text. Each one walks the bytes through char_length, which
 * decodes one sequence and treats a byte that starts no valid sequence as a one-byte character, so
 * counting, splitting and white-space search agree on character boundaries. Lower-casing takes an
 * ASCII fast path and otherwise calls ICU through a per-thread case map.
 */
#include "pdf_generic/unicode_text.h"

#include <unicode/ucasemap.h>

#include <memory>

#include "base/unicode_space.h"
#include "base/utf8.h"

namespace morvane::pdf_generic {
namespace {

// The character at `i`: its byte length (1 for a byte that starts no valid sequence) and whether
// it is white space.
size_t char_length(std::string_view text, size_t i, bool* white = nullptr) {
  // Requires i < text.size(). Callers guarantee this through their loop bounds.
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {  // the White_Space characters below 0x80: tab to carriage return, and the blank
    if (white != nullptr) *white = c == ' ' || (c >= '\t' && c <= '\r');
    return 1;
  }
  uint32_t cp = 0;
  size_t length = utf8_sequence_length(text, i, &cp);
  // An invalid sequence (length 0) is stepped over as one byte and is never white space.
  if (white != nullptr) *white = length != 0 && is_unicode_white_space(cp);
  return length == 0 ? 1 : length;
}

struct CaseMapDeleter {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

}  // namespace

std::string to_lower(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // Each thread opens its own UCaseMap once, with the root locale and no options, and keeps it for
  // the thread's lifetime.
  thread_local std::unique_ptr<UCaseMap, CaseMapDeleter> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapDeleter>(ucasemap_open("", 0, &status));
  }();
  // Lower-casing can lengthen UTF-8 text, so the first buffer is 1.5 times the input plus 4 bytes.
  // On overflow ICU reports the needed length, and one retry uses exactly that plus one byte.
  std::string out(text.size() + text.size() / 2 + 4, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                          static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return std::string(text);
}

size_t find_white_space(std::string_view text, size_t* length) {
  for (size_t i = 0; i < text.size();) {
    bool white = false;
    size_t n = char_length(text, i, &white);
    if (white) {
      if (length != nullptr) *length = n;
      return i;
    }
    i += n;
  }
  return std::string_view::npos;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> out;
  size_t piece = 0;
  size_t i = 0;
  while (i < text.size()) {
    bool white = false;
    size_t length = char_length(text, i, &white);
    if (white) {
      // `piece` marks the start of the current word. Consecutive, leading or trailing white space
      // leaves i == piece, so "  a  b " yields just "a" and "b".
      if (i > piece) out.push_back(text.substr(piece, i - piece));
      piece = i + length;
    }
    i += length;
  }
  if (text.size() > piece) out.push_back(text.substr(piece));
  return out;
}

size_t char_count(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += char_length(text, i)) ++count;
  return count;
}

std::string_view last_chars(std::string_view text, size_t count) {
  size_t total = char_count(text);
  if (total <= count) return text;
  size_t i = 0;
  // Counts all characters first, then skips total minus count of them from the front. Example:
  // "äbc" with count 2 skips the two-byte "ä" and returns "bc".
  for (size_t n = 0; n < total - count; ++n) i += char_length(text, i);
  return text.substr(i);
}

// substr clamps, so a prefix longer than the text simply compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace morvane::pdf_generic
