/*
 * Serves the embedded front end from the constant table. Binary searches over the path-sorted rows
 * find a file or a page's hash list, and every file found is inflated into a fresh vector.
 * list_assets returns the bytes still compressed, while find_asset decompresses them; nothing is
 * cached between calls.
 */
#include "config/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace morvane::config {
namespace {

// Sets the size of both each input slice and the stack buffer that output drains through. For
// example, a 10,000-byte stream goes in as slices of 4,096, 4,096 and 1,808 bytes.
constexpr size_t kWindow = 4096;

struct DecoderFree {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Needs rows sorted by path. Returns a row only on an exact match, otherwise null.
template <class Row>
const Row* find_by_path(std::span<const Row> rows, std::string_view key) {
  auto it =
      std::lower_bound(rows.begin(), rows.end(), key, [](const Row& row, std::string_view k) { return row.path < k; });
  return it != rows.end() && it->path == key ? &*it : nullptr;
}

}  // namespace

std::optional<std::vector<uint8_t>> brotli_decompress(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, DecoderFree> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<uint8_t> out;
  out.reserve(stream.size());
  const auto* input = reinterpret_cast<const uint8_t*>(stream.data());
  size_t consumed = 0;  // bytes of the stream handed to the decoder so far
  const uint8_t* next_in = input;
  size_t avail_in = 0;
  uint8_t window[kWindow];
  for (;;) {
    if (avail_in == 0 && consumed < stream.size()) {
      next_in = input + consumed;
      avail_in = std::min(kWindow, stream.size() - consumed);
      consumed += avail_in;
    }
    uint8_t* next_out = window;
    size_t avail_out = kWindow;
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Appends output after every call, whatever the result, because the decoder may have written
    // bytes before it asks for more.
    out.insert(out.end(), window, next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Success with input still left over means bytes follow the end of the stream, and that is
        // treated as corrupt.
        if (avail_in != 0 || consumed != stream.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) return std::nullopt;  // the stream ends early
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<uint8_t>> EmbeddedAssets::find_asset(std::string_view key) const {
  const AssetEntry* entry = find_by_path(table_.entries, key);
  // A missing key and a corrupt stream both return nothing, so a caller cannot tell them apart.
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->bytes);
}

std::vector<std::pair<std::string_view, std::string_view>> EmbeddedAssets::list_assets() const {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  pairs.reserve(table_.entries.size());
  for (const AssetEntry& entry : table_.entries) pairs.emplace_back(entry.path, entry.bytes);
  return pairs;
}

std::vector<framework::HashSource> EmbeddedAssets::hash_sources_for(std::string_view key) const {
  std::vector<framework::HashSource> sources;
  // Every script file's hash goes into every answer, even for keys that are not pages.
  for (const HashSourceRef& s : table_.shared_sources) sources.push_back({s.kind, std::string(s.text)});
  if (const PageSources* page = find_by_path(table_.page_sources, key)) {
    for (const HashSourceRef& s : page->sources) sources.push_back({s.kind, std::string(s.text)});
  }
  return sources;
}

}  // namespace morvane::config
