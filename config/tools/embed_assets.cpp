// embed_assets: turns the built front end into the C++ source of its asset table.
//   embed_assets <dist folder> <output .cpp>
// Every file becomes one brotli stream; every script file and every inline script of a page gets
// the SHA-256 hash source that the served page's content security policy admits it by.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
  std::string key;
  std::string content;
  std::string compressed;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string brotli(const std::string& data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) size = data.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Brotli at its highest quality is slow on the large files; they are compressed side by side.
void compress_all(std::vector<Asset>& assets) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    while (!failed) {
      const size_t i = next++;
      if (i >= assets.size()) return;
      try {
        assets[i].compressed = brotli(assets[i].content);
      } catch (const std::exception&) {
        failed = true;
      }
    }
  };
  const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> workers;
  for (size_t t = 1; t < count; ++t) workers.emplace_back(work);
  work();
  for (auto& w : workers) w.join();
  if (failed) throw std::runtime_error("brotli compression failed");
}

std::string hash_source(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether the attribute text of an opening tag names a src attribute.
bool has_src_attribute(std::string_view attrs) {
  size_t i = 0;
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (i < attrs.size()) {
    while (i < attrs.size() && (space(attrs[i]) || attrs[i] == '/')) ++i;
    size_t start = i;
    while (i < attrs.size() && !space(attrs[i]) && attrs[i] != '=' && attrs[i] != '/') ++i;
    if (lower(attrs.substr(start, i - start)) == "src") return true;
    while (i < attrs.size() && space(attrs[i])) ++i;
    if (i < attrs.size() && attrs[i] == '=') {
      ++i;
      while (i < attrs.size() && space(attrs[i])) ++i;
      if (i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'')) {
        size_t close = attrs.find(attrs[i], i + 1);
        i = close == std::string_view::npos ? attrs.size() : close + 1;
      } else {
        while (i < attrs.size() && !space(attrs[i])) ++i;
      }
    }
  }
  return false;
}

// The exact text of each script element without a src attribute, in document order.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  const std::string folded = lower(html);
  size_t pos = 0;
  while ((pos = folded.find("<script", pos)) != std::string::npos) {
    size_t after = pos + 7;
    if (after < folded.size() && folded[after] != '>' && !std::isspace(static_cast<unsigned char>(folded[after]))) {
      pos = after;
      continue;
    }
    size_t tag_end = folded.find('>', after);
    if (tag_end == std::string::npos) break;
    size_t close = folded.find("</script", tag_end + 1);
    if (close == std::string::npos) break;
    if (!has_src_attribute(std::string_view(html).substr(after, tag_end - after))) {
      scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    pos = close + 8;
  }
  return scripts;
}

// A string literal for arbitrary bytes: printable characters as they are, the rest as
// three-digit octal escapes, so no escape can run into the next character.
void write_literal(std::ostream& out, std::string_view bytes) {
  constexpr size_t kPerLine = 96;
  out << '"';
  size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= kPerLine) {
      out << "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out << static_cast<char>(c);
      column += 1;
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out << esc;
      column += 4;
    }
  }
  out << '"';
}

std::string as_literal(std::string_view text) {
  std::ostringstream out;
  write_literal(out, text);
  return out.str();
}

void write_table(std::ostream& out, const std::vector<Asset>& assets, const std::vector<std::string>& shared,
                 const std::map<std::string, std::vector<std::string>>& pages) {
  out << "// Generated by embed_assets from the built front end. Do not edit.\n"
         "#include \"config/asset_table.h\"\n\n"
         "namespace morvane::config {\nnamespace {\n\n"
         "using framework::HashKind;\n\n";
  for (size_t i = 0; i < assets.size(); ++i) {
    out << "// " << assets[i].key << ": " << assets[i].content.size() << " bytes\n"
        << "constexpr char kAsset" << i << "[] =\n    ";
    write_literal(out, assets[i].compressed);
    out << ";\n\n";
  }
  out << "constexpr AssetEntry kEntries[] = {\n";
  for (size_t i = 0; i < assets.size(); ++i) {
    out << "    {" << as_literal(assets[i].key) << ", {kAsset" << i << ", sizeof(kAsset" << i << ") - 1}},\n";
  }
  out << "};\n\n";
  if (!shared.empty()) {
    out << "constexpr HashSourceRef kShared[] = {\n";
    for (const auto& s : shared) out << "    {HashKind::kScript, " << as_literal(s) << "},\n";
    out << "};\n\n";
  }
  size_t page = 0;
  for (const auto& [key, sources] : pages) {
    out << "constexpr HashSourceRef kPage" << page++ << "[] = {\n";
    for (const auto& s : sources) out << "    {HashKind::kScript, " << as_literal(s) << "},\n";
    out << "};\n\n";
  }
  if (!pages.empty()) {
    out << "constexpr PageSources kPages[] = {\n";
    page = 0;
    for (const auto& entry : pages) out << "    {" << as_literal(entry.first) << ", kPage" << page++ << "},\n";
    out << "};\n\n";
  }
  out << "}  // namespace\n\n"
      << "AssetTable embedded_asset_table() {\n"
      << "  return {" << (assets.empty() ? "{}" : "kEntries") << ", " << (shared.empty() ? "{}" : "kShared") << ", "
      << (pages.empty() ? "{}" : "kPages") << "};\n}\n\n"
      << "}  // namespace morvane::config\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <dist folder> <output .cpp>\n";
    return 2;
  }
  try {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    const fs::path dist = argv[1];
    std::vector<Asset> assets;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
      if (!item.is_regular_file()) continue;
      Asset asset;
      asset.key = "/" + fs::relative(item.path(), dist).generic_string();
      asset.content = read_file(item.path());
      assets.push_back(std::move(asset));
    }
    if (assets.empty()) throw std::runtime_error("no files in " + dist.string());
    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });

    std::vector<std::string> shared;
    std::map<std::string, std::vector<std::string>> pages;
    compress_all(assets);
    for (const auto& asset : assets) {
      if (ends_with(asset.key, ".js") || ends_with(asset.key, ".mjs")) shared.push_back(hash_source(asset.content));
      if (ends_with(asset.key, ".html")) {
        for (const auto& script : inline_scripts(asset.content)) pages[asset.key].push_back(hash_source(script));
      }
    }

    const fs::path output = argv[2];
    const fs::path partial = output.string() + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      write_table(out, assets, shared, pages);
      if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, output);
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
