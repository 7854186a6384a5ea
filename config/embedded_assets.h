// embedded_assets.h: the asset provider the host serves the front end from. Lookups are exact
// (case-sensitive) binary searches over the constant table; every find decompresses anew into a
// buffer of its own, so the provider holds no cache and may be used from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "config/asset_table.h"
#include "framework/context.h"

namespace morvane::config {

class EmbeddedAssets final : public framework::AssetProvider {
 public:
  explicit EmbeddedAssets(AssetTable table) : table_(table) {}

  std::optional<std::vector<uint8_t>> find_asset(std::string_view key) const override;
  std::vector<std::pair<std::string_view, std::string_view>> list_assets() const override;
  std::vector<framework::HashSource> hash_sources_for(std::string_view key) const override;

 private:
  AssetTable table_;
};

// The whole file in a brotli stream, or nothing when the stream is corrupt, ends early or has
// bytes after its end.
std::optional<std::vector<uint8_t>> brotli_decompress(std::string_view stream);

}  // namespace morvane::config
