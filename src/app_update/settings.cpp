/*
 * Builds the maker-service settings from the compiled-in API base plus any test seams. It turns
 * them into an HTTPS-only client that sends the build version as its user agent.
 */
#include "app_update/settings.h"

#include "net/test_seams.h"

namespace morvane::app_update {

MakerService default_maker_service() {
  const net::TestSeams& seams = net::test_seams();
  return {std::string(kApiBase), seams.connect_to, seams.ca_file};
}

Result<net::HttpClient> maker_client(const MakerService& service, std::chrono::milliseconds timeout) {
  net::ClientOptions options;
  options.timeout = timeout;
  options.protocols = "https";
  options.connect_to = service.connect_to;
  options.ca_file = service.ca_file;
  options.user_agent = "Morvane/" + std::string(kAppVersion);
  return net::HttpClient::create(std::move(options));
}

}  // namespace morvane::app_update
