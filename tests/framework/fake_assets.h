// fake_assets.h: an in-memory asset provider for the request-resolution tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/context.h"

namespace morvane::framework::testing_fakes {

// std::less<> lets each map be searched by string_view without building a std::string.
class FakeAssets final : public AssetProvider {
 public:
  std::map<std::string, std::string, std::less<>> files;
  // shared is returned for every key; pages adds sources for single keys after the shared ones.
  std::vector<HashSource> shared;
  std::map<std::string, std::vector<HashSource>, std::less<>> pages;

  std::optional<std::vector<uint8_t>> find_asset(std::string_view key) const override {
    auto it = files.find(key);
    if (it == files.end()) return std::nullopt;
    // Returns a fresh copy of the stored content on each call.
    return std::vector<uint8_t>(it->second.begin(), it->second.end());
  }
  // The views point into the map's strings and stay valid only while files is not changed.
  std::vector<std::pair<std::string_view, std::string_view>> list_assets() const override {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& [k, v] : files) out.emplace_back(k, v);
    return out;
  }
  std::vector<HashSource> hash_sources_for(std::string_view key) const override {
    std::vector<HashSource> out = shared;
    if (auto it = pages.find(key); it != pages.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    return out;
  }
};

}  // namespace morvane::framework::testing_fakes
