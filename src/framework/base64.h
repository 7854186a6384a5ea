// base64.h: standard Base64 (with padding): for byte bodies on the command channel, where a JSON
// array per byte would be many times the size, and for the update's signature files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::framework {

std::string base64_encode(const std::vector<uint8_t>& bytes);
// Nothing unless `text` is exactly standard Base64 with padding (no white space).
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace morvane::framework
