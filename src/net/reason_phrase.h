// reason_phrase.h: the standard reason phrases of HTTP status codes (IANA's registry), which
// libcurl does not give. Error texts show a status as its code and phrase.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::net {

std::optional<std::string_view> reason_phrase(long status);

// "503 Service Unavailable"; a code without a standard phrase: "599 <unknown status code>".
std::string status_line(long status);

}  // namespace morvane::net
