/*
 * Picks the content type of served bytes. Known binary signatures come first, then a sniff for an
 * HTML doctype or html tag. After that come the requested path's extension, the served asset key's
 * extension, and finally application/octet-stream. Each table is searched in order and the first
 * match wins.
 */
#include "framework/content_type.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace morvane::framework {
namespace {

// magic is compared at offset bytes into the body.
struct Signature {
  std::string_view magic;
  size_t offset;
  const char* type;
};
// Binary formats only: a text format's first bytes say too little to overrule its extension.
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 0, "image/png"},
    {"\xFF\xD8\xFF", 0, "image/jpeg"},
    {"GIF87a", 0, "image/gif"},
    {"GIF89a", 0, "image/gif"},
    {"WEBP", 8, "image/webp"},
    {std::string_view("\x00\x00\x01\x00", 4), 0, "image/x-icon"},
    {"wOF2", 0, "font/woff2"},
    {"wOFF", 0, "font/woff"},
    {std::string_view("\x00"
                      "asm",
                      4),
     0, "application/wasm"},
    {"%PDF-", 0, "application/pdf"},
    {"\x1F\x8B", 0, "application/gzip"},
};

struct Extension {
  std::string_view ext;
  const char* type;
};
// Keys are lower case, because lower_extension folds the case of the path.
constexpr Extension kExtensions[] = {
    {"html", "text/html"},      {"htm", "text/html"},         {"js", "text/javascript"}, {"mjs", "text/javascript"},
    {"css", "text/css"},        {"json", "application/json"}, {"svg", "image/svg+xml"},  {"png", "image/png"},
    {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},      {"webp", "image/webp"},
    {"ico", "image/x-icon"},    {"woff", "font/woff"},        {"woff2", "font/woff2"},   {"ttf", "font/ttf"},
    {"otf", "font/otf"},        {"wasm", "application/wasm"}, {"txt", "text/plain"},     {"gz", "application/gzip"},
    {"pdf", "application/pdf"}, {"map", "application/json"},
};

// Only the part after the last slash is searched, so a dot in a folder name does not count. For
// example, "assets/App.Min.JS" gives "js", "README" gives an empty string, and "a.tar.gz" gives
// "gz".
std::string lower_extension(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::optional<std::string> by_extension(std::string_view path) {
  std::string ext = lower_extension(path);
  for (const auto& e : kExtensions) {
    if (e.ext == ext) return std::string(e.type);
  }
  return std::nullopt;
}

bool starts_with_html(std::span<const uint8_t> bytes) {
  size_t i = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  while (i < bytes.size() && std::isspace(bytes[i])) ++i;
  std::string head;
  // Fourteen is the length of "<!doctype html", the longer of the two prefixes.
  for (size_t j = i; j < bytes.size() && head.size() < 14; ++j) head += static_cast<char>(std::tolower(bytes[j]));
  return head.starts_with("<!doctype html") || head.starts_with("<html");
}

}  // namespace

std::string content_type_for(std::span<const uint8_t> bytes, std::string_view requested_path,
                             std::string_view asset_key) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const auto& s : kSignatures) {
    // The length check comes first, so a body shorter than a signature never matches it.
    if (view.size() >= s.offset + s.magic.size() && view.substr(s.offset, s.magic.size()) == s.magic) {
      // RIFF is the container of WebP; the four bytes at 8 only count behind it.
      if (s.offset == 8 && !view.starts_with("RIFF")) continue;
      return s.type;
    }
  }
  // Sniffed before the extensions, so a start page served as a fallback for a path such as
  // "/route.js" is still text/html.
  if (starts_with_html(bytes)) return "text/html";
  // The path the page asked for wins over the key that was served.
  if (auto type = by_extension(requested_path)) return *type;
  if (auto type = by_extension(asset_key)) return *type;
  return "application/octet-stream";
}

}  // namespace morvane::framework
