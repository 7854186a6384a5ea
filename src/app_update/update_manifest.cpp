/*
 * Builds the manifest address from the service base and this build's platform, version, channel
 * and language, fetches it and reads the reply into a pending update. Reading checks the reply in
 * a fixed order: a JSON object, a SemVer version and notes and date that are text or null. Only
 * when the offered version is newer does it check the platform entry with its url and signature.
 */
#include "app_update/update_manifest.h"

#include "app_update/semver.h"
#include "net/json_body.h"
#include "net/reason_phrase.h"

namespace morvane::app_update {
namespace {

constexpr std::chrono::seconds kManifestTimeout{15};

// Points into `object` at the member `key`, or gives null when it is absent; callers check the
// type themselves.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::string manifest_address(const MakerService& service, std::string_view installer_kind, std::string_view channel,
                             std::string_view lang) {
  // Values are appended exactly as given, in the order os, arch, bundle, current_version, channel,
  // lang.
  std::string address = service.api_base;
  address.append("/update/manifest?os=").append(kOs);
  address.append("&arch=").append(kArch);
  address.append("&bundle=").append(installer_kind);
  address.append("&current_version=").append(kAppVersion);
  address.append("&channel=").append(channel);
  address.append("&lang=").append(lang);
  return address;
}

Result<std::optional<PendingUpdate>> read_manifest(std::string_view text, std::string_view current_version,
                                                   std::string_view platform_key) {
  auto parsed = net::parse_json_body(text);
  if (!parsed.ok()) return CommandError{"the manifest is not JSON: " + parsed.error().text};
  const nlohmann::json& manifest = *parsed;
  if (!manifest.is_object()) return CommandError{"the manifest is not a JSON object"};
  const nlohmann::json* version = member(manifest, "version");
  if (!version || !version->is_string()) return CommandError{"the manifest has no version"};
  auto offered = parse_semver(version->get_ref<const std::string&>());
  if (!offered) return CommandError{"the manifest version is not a semantic version"};
  auto running = parse_semver(current_version);
  if (!running) return CommandError{"the running version is not a semantic version"};
  const nlohmann::json* notes = member(manifest, "notes");
  // Notes and pub_date may be missing or null but no other type; the date is checked here but not
  // kept in the record.
  if (notes && !notes->is_string() && !notes->is_null()) return CommandError{"the manifest notes are not text"};
  const nlohmann::json* pub_date = member(manifest, "pub_date");
  if (pub_date && !pub_date->is_string() && !pub_date->is_null()) return CommandError{"the manifest date is not text"};
  // Equal or lower precedence is no update. For example, 1.2.3 against 1.2.3 gives 0 and
  // 1.2.3-rc.1 against 1.2.3 gives below 0, so both return empty before platforms are read.
  if (compare_semver(*offered, *running) <= 0) return std::optional<PendingUpdate>();

  const nlohmann::json* platforms = member(manifest, "platforms");
  if (!platforms || !platforms->is_object()) return CommandError{"the manifest lists no platforms"};
  // The key is "<os>-<arch>" from check_manifest, for example "linux-x86_64"; a newer manifest
  // without it is an error, not "no update".
  const nlohmann::json* platform = member(*platforms, std::string(platform_key).c_str());
  if (!platform || !platform->is_object())
    return CommandError{"the manifest has no package for " + std::string(platform_key)};
  const nlohmann::json* url = member(*platform, "url");
  const nlohmann::json* signature = member(*platform, "signature");
  if (!url || !url->is_string() || !signature || !signature->is_string())
    return CommandError{"the manifest entry for " + std::string(platform_key) + " lacks its url or signature"};

  PendingUpdate update;
  update.version = version->get<std::string>();
  if (notes && notes->is_string()) update.notes = notes->get<std::string>();
  update.download_url = url->get<std::string>();
  update.signature = signature->get<std::string>();
  return std::optional<PendingUpdate>(std::move(update));
}

Result<std::optional<PendingUpdate>> check_manifest(const MakerService& service, std::string_view address) {
  auto url = net::Url::parse(address);
  if (!url.ok()) return url.error();
  auto client = maker_client(service, kManifestTimeout);
  if (!client.ok()) return client.error();
  net::Request request;
  request.headers = {"Accept: application/json"};
  std::string body;
  net::Outcome outcome = client->fetch(*url, request, body);
  // An unfinished transfer gives its error text, and a finished one with a status outside success
  // names the status line.
  if (!outcome.complete()) return CommandError{outcome.error_text};
  if (!outcome.head->success())
    return CommandError{"the manifest request answered " + net::status_line(outcome.head->status)};
  return read_manifest(body, kAppVersion, std::string(kOs) + "-" + std::string(kArch));
}

}  // namespace morvane::app_update
