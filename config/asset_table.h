// asset_table.h: the front end's files as the build embeds them. Constant data generated from the
// built front end (ui/dist); nothing is read from disk or computed at start-up. Every span points
// into static storage, so a table is cheap to copy and valid for the life of the process.
#pragma once

#include <span>
#include <string_view>

#include "framework/context.h"

namespace morvane::config {

struct AssetEntry {
  std::string_view path;   // "/" + the file's path below the output folder
  std::string_view bytes;  // one brotli stream of the whole file
};

struct HashSourceRef {
  framework::HashKind kind;
  std::string_view text;  // "'sha256-<base64>'"
};

struct PageSources {
  std::string_view path;
  std::span<const HashSourceRef> sources;
};

// REQUIRES: entries and page_sources sorted by path in byte order, paths unique.
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const HashSourceRef> shared_sources;  // one per script file, in table order
  std::span<const PageSources> page_sources;      // each page's own inline scripts
};

// The table generated from the front end at build time.
AssetTable embedded_asset_table();

}  // namespace morvane::config
