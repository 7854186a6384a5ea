/*
 * Downloads an update package and returns it only once its minisign signature verifies against the
 * configured public key. The starting URL and every redirect target must pass
 * is_allowed_update_url for the update host. Each pass of the request loop is one HTTP exchange.
 * Body bytes are kept only from a 2xx response, in one shared buffer, with progress reported per
 * chunk. default_updater_settings assembles the service, host, public key (a test seam may replace
 * it) and installer that these steps use.
 */
#include <algorithm>
#include <charconv>

#include "app_update/minisign.h"
#include "app_update/update_source.h"
#include "app_update/updater.h"
#include "config/updater_public_key.h"
#include "net/reason_phrase.h"
#include "net/test_seams.h"

namespace morvane::app_update {
namespace {

constexpr std::chrono::seconds kDownloadTimeout{600};
constexpr int kMaxRedirects = 10;
// An announced length is trusted for one allocation only up to this size; larger packages grow.
constexpr uint64_t kMaxReserve = uint64_t{1} << 30;

// The whole header must be decimal digits that fit in 64 bits. Empty values, "12a", "-1" and
// overflowing values all give nullopt, meaning the total is unknown.
std::optional<uint64_t> content_length(const net::ResponseHead& head) {
  const std::string* value = head.find("Content-Length");
  if (!value || value->empty()) return std::nullopt;
  uint64_t length = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return length;
}

// Only these five statuses are followed, and only when a Location header is present.
bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Download failed(DownloadFailure::Kind kind, std::string text) {
  return {nullptr, DownloadFailure{kind, std::move(text)}};
}

}  // namespace

UpdaterSettings default_updater_settings() {
  UpdaterSettings settings;
  settings.service = default_maker_service();
  settings.update_host = std::string(kUpdateHost);
  settings.public_key = net::test_seams().update_pubkey.value_or(config::kUpdaterPublicKey);
  settings.installer_kind = build_installer_kind();
  // The installer follows from the kind set just above, so this order matters.
  settings.installer = installer_for(settings.installer_kind);
  return settings;
}

Download download_package(const UpdaterSettings& settings, const PendingUpdate& update,
                          const DownloadProgress& progress) {
  using Kind = DownloadFailure::Kind;
  auto parsed = net::Url::parse(update.download_url);
  // A URL that fails to parse and a URL for another host are both reported as a bad source
  // carrying the original text.
  if (!parsed.ok() || !is_allowed_update_url(*parsed, settings.update_host))
    return failed(Kind::kBadSource, update.download_url);
  net::Url url = std::move(parsed).value();

  auto client = maker_client(settings.service, kDownloadTimeout);
  if (!client.ok()) return failed(Kind::kTransfer, client.error().text);
  net::Request request;
  request.headers = {"Accept: application/octet-stream"};

  // The buffer outlives every hop and is cleared at each 2xx head, so bytes from an earlier
  // attempt never mix into the package.
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  for (int hop = 0;; ++hop) {
    bool receiving = false;
    std::optional<uint64_t> total;
    uint64_t downloaded = 0;
    net::StreamHandlers handlers;
    // Every head is accepted, so the exchange completes and a redirect's Location can be read
    // afterwards.
    handlers.on_head = [&](const net::ResponseHead& head) {
      receiving = head.success();
      if (receiving) {
        total = content_length(head);
        bytes->clear();
        // The reserve is capped at 1 GiB. A 3 GiB announcement reserves 1 GiB, and the vector
        // grows past it as chunks arrive.
        if (total) bytes->reserve(static_cast<size_t>(std::min(*total, kMaxReserve)));
      }
      return true;
    };
    handlers.on_body = [&](std::string_view chunk) {
      if (!receiving) return true;  // the body of a redirect or failure status is not the package
      bytes->insert(bytes->end(), chunk.begin(), chunk.end());
      downloaded += chunk.size();
      // `total` stays nullopt when Content-Length is missing or does not parse.
      if (progress) progress(downloaded, total);
      return true;
    };
    net::Outcome outcome = client->send(url, request, handlers);
    // Any incomplete exchange fails, including a 2xx response whose body was cut short.
    if (!outcome.complete()) return failed(Kind::kTransfer, outcome.error_text);
    const net::ResponseHead& head = *outcome.head;
    if (head.success()) break;
    const std::string* location = head.find("Location");
    if (!is_redirect(head.status) || !location)
      return failed(Kind::kTransfer, "the package request answered " + net::status_line(head.status));
    // Counting from hop 0, a redirect on hop 9 fails, so at most ten requests are made and nine
    // redirects followed.
    if (hop + 1 >= kMaxRedirects) return failed(Kind::kTransfer, "the package request was redirected too often");
    // A relative Location is resolved against the current URL, and the result is checked against
    // the host again.
    auto next = url.resolve(*location);
    if (!next.ok()) return failed(Kind::kBadSource, *location);
    if (!is_allowed_update_url(*next, settings.update_host)) return failed(Kind::kBadSource, next->text());
    url = std::move(next).value();
  }

  // A failed verification gives a signature failure with empty text; the verifier's reason is
  // dropped.
  if (!verify_minisign(settings.public_key, update.signature, *bytes).ok()) return failed(Kind::kSignature, "");
  return {std::move(bytes), std::nullopt};
}

}  // namespace morvane::app_update
