/*
 * Accepts a URL only when scheme and host match exactly and no port was written out.
 */
#include "app_update/update_source.h"

namespace morvane::app_update {

bool is_allowed_update_url(const net::Url& url, std::string_view update_host) {
  return url.scheme() == "https" && url.host() == update_host && !url.explicit_port().has_value();
}

}  // namespace morvane::app_update
