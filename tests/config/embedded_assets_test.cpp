/*
 * Checks the embedded asset table against the built front end on disk. dist_files reads every
 * regular file into a map keyed "/relative/path", and the tests compare find_asset results and the
 * brotli streams from list_assets with it. Further tests check exact-key lookup, the sizes of the
 * OCR language data, that a damaged stream yields nothing without affecting other entries, and
 * that hash_sources_for returns 'sha256-…' script sources for every script file plus the start
 * page's inline script. sodium_init must succeed before hashing.
 */
#include "config/embedded_assets.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace morvane::config {
namespace {

namespace fs = std::filesystem;

// MORVANE_UI_DIST is a macro the build supplies; it names the folder of built front-end files.
const fs::path kDist = MORVANE_UI_DIST;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the built front end by key, as the table should serve it.
std::map<std::string, std::string> dist_files() {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(kDist)) {
    // generic_string uses forward slashes on every platform, so keys look like "/assets/x.js";
    // std::map keeps them in byte order, which the listing test relies on.
    if (item.is_regular_file()) files["/" + fs::relative(item.path(), kDist).generic_string()] = read_file(item.path());
  }
  return files;
}

// A SHA-256 digest of 32 bytes is 44 characters of padded standard base64; with "'sha256-" and the
// closing quote the source is 53 characters, the length checked below.
std::string sha256_source(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // The encoded length includes the terminating NUL, so std::string(b64) stops at the end of the
  // text.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::string as_string(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

bool is_script(const std::string& key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

TEST(EmbeddedAssets, ServesEveryBuiltFileExactly) {
  const EmbeddedAssets assets(embedded_asset_table());
  const auto files = dist_files();
  ASSERT_FALSE(files.empty());
  for (const auto& [key, content] : files) {
    auto served = assets.find_asset(key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(as_string(*served), content) << key;
  }
}

TEST(EmbeddedAssets, ListsEveryFileCompressedInPathOrder) {
  const EmbeddedAssets assets(embedded_asset_table());
  const auto files = dist_files();
  const auto listed = assets.list_assets();
  ASSERT_EQ(listed.size(), files.size());
  auto file = files.begin();
  // file advances in lockstep with listed, so both must be in the same byte order of paths.
  for (const auto& [path, stream] : listed) {
    EXPECT_EQ(path, file->first);
    auto decompressed = brotli_decompress(stream);
    ASSERT_TRUE(decompressed.has_value()) << path;
    EXPECT_EQ(as_string(*decompressed), file->second) << path;
    ++file;
  }
}

TEST(EmbeddedAssets, MissesKeysThatAreNotExactlyInTheTable) {
  const EmbeddedAssets assets(embedded_asset_table());
  ASSERT_TRUE(assets.find_asset("/index.html").has_value());
  // Empty, root, no leading slash, changed case, trailing slash, other extension and trailing
  // space: each differs from a stored key and must miss.
  for (const char* key : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/index.htm", "/index.html "}) {
    EXPECT_FALSE(assets.find_asset(key).has_value()) << '"' << key << '"';
  }
}

// Files whose size is fixed by what they are: the OCR engine's trained data, gzipped as their
// npm data packages ship them (the 4.0.0_best_int family for both languages).
struct SizeCase {
  const char* key;
  size_t served_bytes;
};
const SizeCase kSizeCases[] = {
    {"/tesseract/lang/deu.traineddata.gz", 1'333'102},
    {"/tesseract/lang/eng.traineddata.gz", 2'952'873},
};

class FixedSize : public testing::TestWithParam<SizeCase> {};

TEST_P(FixedSize, IsServedWhole) {
  auto served = EmbeddedAssets(embedded_asset_table()).find_asset(GetParam().key);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->size(), GetParam().served_bytes);
  // Checked before indexing so a short result fails the test instead of reading out of range.
  ASSERT_GE(served->size(), 2u);
  EXPECT_EQ((*served)[0], 0x1f);  // a gzip file
  EXPECT_EQ((*served)[1], 0x8b);
}

INSTANTIATE_TEST_SUITE_P(All, FixedSize, testing::ValuesIn(kSizeCases), [](const auto& info) {
  // "/tesseract/lang/deu.traineddata.gz" becomes "deu.traineddata.gz" and then "deu".
  std::string name = std::string(info.param.key).substr(std::string_view("/tesseract/lang/").size());
  return name.substr(0, name.find('.'));
});

// Damaged streams built from a real stored stream.
struct CorruptCase {
  const char* name;
  // Takes the real stream by value and returns a damaged copy.
  std::string (*damage)(std::string stream);
};
const CorruptCase kCorruptCases[] = {
    {"empty", [](std::string) { return std::string(); }},
    {"ends_early", [](std::string s) { return s.substr(0, s.size() / 2); }},
    {"last_byte_missing", [](std::string s) { return s.substr(0, s.size() - 1); }},
    {"bytes_after_the_end", [](std::string s) { return s + "x"; }},
    {"not_brotli", [](std::string s) { return std::string(s.size(), '\xff'); }},
};

class CorruptStream : public testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptStream, GivesNothing) {
  std::string page;
  for (const auto& [path, stream] : EmbeddedAssets(embedded_asset_table()).list_assets()) {
    if (path == "/index.html") page = std::string(stream);
  }
  ASSERT_FALSE(page.empty());
  const std::string damaged = GetParam().damage(page);
  // The intact stream stays under "/good.html", so the test shows a bad entry fails on its own
  // without disturbing a neighbour.
  const AssetEntry entries[] = {{"/good.html", page}, {"/index.html", damaged}};
  const EmbeddedAssets assets(AssetTable{entries, {}, {}});
  EXPECT_TRUE(assets.find_asset("/good.html").has_value());
  EXPECT_FALSE(assets.find_asset("/index.html").has_value());
}

INSTANTIATE_TEST_SUITE_P(All, CorruptStream, testing::ValuesIn(kCorruptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EmbeddedAssets, SharedSourcesHashEveryScriptFileInTableOrder) {
  ASSERT_GE(sodium_init(), 0);
  const EmbeddedAssets assets(embedded_asset_table());
  std::vector<std::string> expected;
  for (const auto& [key, content] : dist_files()) {
    if (is_script(key)) expected.push_back(sha256_source(content));
  }
  ASSERT_FALSE(expected.empty());

  std::vector<std::string> shared;
  // A path with no page of its own gets only the shared sources, which must follow the sorted file
  // order filtered to .js and .mjs.
  for (const auto& source : assets.hash_sources_for("/assets/no-such-page.html")) {
    EXPECT_EQ(source.kind, framework::HashKind::kScript);
    EXPECT_EQ(source.text.size(), 53u);
    shared.push_back(source.text);
  }
  EXPECT_EQ(shared, expected);
}

TEST(EmbeddedAssets, StartPageAddsTheHashOfItsInlineScriptLast) {
  ASSERT_GE(sodium_init(), 0);
  const EmbeddedAssets assets(embedded_asset_table());
  auto served = assets.find_asset("/index.html");
  ASSERT_TRUE(served.has_value());
  const std::string page = as_string(*served);
  const std::string open = "<script>";
  const size_t start = page.find(open);
  ASSERT_NE(start, std::string::npos);
  const size_t end = page.find("</script>", start);
  ASSERT_NE(end, std::string::npos);
  // Takes the text between the first bare "<script>" and the next "</script>"; an opening tag with
  // attributes would not match.
  const std::string inline_script = page.substr(start + open.size(), end - start - open.size());

  // "/" is not a table key, so it yields only the shared sources; the start page must add exactly
  // one more, at the end.
  const auto shared = assets.hash_sources_for("/");
  const auto sources = assets.hash_sources_for("/index.html");
  ASSERT_EQ(sources.size(), shared.size() + 1);
  for (size_t i = 0; i < shared.size(); ++i) EXPECT_EQ(sources[i].text, shared[i].text);
  EXPECT_EQ(sources.back().kind, framework::HashKind::kScript);
  EXPECT_EQ(sources.back().text, sha256_source(inline_script));
}

}  // namespace
}  // namespace morvane::config
