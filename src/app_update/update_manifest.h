// update_manifest.h: the updater's check against the maker's manifest. The manifest is one JSON
// object: `version` (SemVer), optional `notes` and `pub_date` (texts), and `platforms`, keyed
// "<os>-<arch>", each with the package's `url` and its minisign `signature`. Only a version of
// strictly higher precedence than the running one is an update.
#pragma once

#include <optional>
#include <string_view>

#include "app_update/settings.h"
#include "app_update/update_state.h"
#include "base/result.h"

namespace morvane::app_update {

// The manifest address for this build's installer kind, channel and language.
std::string manifest_address(const MakerService& service, std::string_view installer_kind, std::string_view channel,
                             std::string_view lang);

// Reads a manifest text: the update it offers above `current_version` for `platform_key`, none
// when it offers no newer version, or an error text.
Result<std::optional<PendingUpdate>> read_manifest(std::string_view text, std::string_view current_version,
                                                   std::string_view platform_key);

// Fetches the manifest from `address` (15 s) and reads it. Any failure is an error text: the
// address, the transfer, a status outside 200 to 299, the manifest itself.
Result<std::optional<PendingUpdate>> check_manifest(const MakerService& service, std::string_view address);

}  // namespace morvane::app_update
