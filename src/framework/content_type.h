// content_type.h: the content type of a served asset: from the bytes' signature where it is
// recognisable, else from the extension (.js and .mjs are text/javascript).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace morvane::framework {

// `requested_path` is the path the page asked for; `asset_key` the key that was served (they
// differ when a fallback served the start page). Unknown kinds are application/octet-stream.
std::string content_type_for(std::span<const uint8_t> bytes, std::string_view requested_path,
                             std::string_view asset_key);

}  // namespace morvane::framework
