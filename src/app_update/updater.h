// updater.h: the updater facility the update commands lean on: its settings, the manifest check
// (update_manifest.h) and the package download with its signature check. The download follows a
// redirect only after the next address passed is_allowed_update_url, checked on the same parsed
// URL that is then requested, and keeps the whole package in memory: one buffer, sized from the
// announced length, moved (not copied) into UpdateState.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_update/installer.h"
#include "app_update/settings.h"
#include "app_update/update_state.h"

namespace morvane::app_update {

struct UpdaterSettings {
  MakerService service;
  std::string update_host;
  std::string public_key;  // Base64 of the minisign public key file
  std::optional<std::string> installer_kind;
  std::shared_ptr<Installer> installer;
};

// The compiled-in settings (and a test build's seams).
UpdaterSettings default_updater_settings();

struct DownloadFailure {
  enum class Kind {
    kBadSource,  // `text` is the refused address
    kSignature,  // the signature did not verify, or the key or signature did not parse
    kTransfer,   // `text` is the error text
  };
  Kind kind = Kind::kTransfer;
  std::string text;
};

struct Download {
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // set on success
  std::optional<DownloadFailure> failure;
};

// Called for every received piece of the package, with the bytes so far and the announced length.
using DownloadProgress = std::function<void(uint64_t downloaded, std::optional<uint64_t> total)>;

// Fetches and verifies the package of `update` (600 s, Accept: application/octet-stream).
Download download_package(const UpdaterSettings& settings, const PendingUpdate& update,
                          const DownloadProgress& progress);

}  // namespace morvane::app_update
