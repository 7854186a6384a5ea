// update_source.h: where update packages may come from. Only the maker's web domain itself, over
// HTTPS, on the default port; every redirect hop is checked again before it is followed.
#pragma once

#include <string_view>

#include "app_update/settings.h"
#include "net/url.h"

namespace morvane::app_update {

// True only for the scheme "https", the host `update_host` exactly (a sub-domain fails) and no
// port of its own (an explicit 443 is the default and passes). Path and query are not examined.
bool is_allowed_update_url(const net::Url& url, std::string_view update_host = kUpdateHost);

}  // namespace morvane::app_update
