/*
 * Talks to the maker's service through two calls, each building its own client with a 10 s
 * timeout. send_feedback posts a JSON body and judges only the response status.
 * fetch_update_notice gets the update check for this version, OS and architecture, and parses the
 * body as JSON. Failures come back as text with a prefix naming the stage, such as
 * "client_error:", "server_unreachable:", "server_error:", "network_error:" or "parse_error:". The
 * api_ functions call these with the default service.
 */
#include "app_update/maker_service.h"

#include "json/writer.h"
#include "net/json_body.h"
#include "net/reason_phrase.h"
#include "system/utilities.h"

namespace morvane::app_update {
namespace {

constexpr std::chrono::seconds kServiceTimeout{10};
constexpr size_t kDeviceIdChars = 16;

}  // namespace

// nlohmann::json keeps object keys sorted, so the text lists members alphabetically. A device id
// shorter than 16 characters is kept whole by substr.
std::string feedback_body(const Feedback& feedback, std::string_view device_id) {
  nlohmann::json body = {
      {"app_version", kAppVersion},
      {"arch", kArch},
      {"category", feedback.category.value_or("general")},
      {"device_id", device_id.substr(0, kDeviceIdChars)},
      {"email", feedback.email},
      {"message", feedback.message},
      {"os", kOs},
      {"screenshot", feedback.screenshot.value_or("")},
      {"subject", feedback.subject},
  };
  return json::value_text(body);
}

Result<bool> api_send_feedback(const std::string& email, const std::string& subject, const std::string& message,
                               const std::optional<std::string>& category,
                               const std::optional<std::string>& screenshot) {
  // The device id comes from system::api_device_id at each call.
  return send_feedback(default_maker_service(), Feedback{email, subject, message, category, screenshot},
                       system::api_device_id());
}

Result<bool> send_feedback(const MakerService& service, const Feedback& feedback, std::string_view device_id) {
  auto client = maker_client(service, kServiceTimeout);
  if (!client.ok()) return CommandError{"client_error:" + client.error().text};
  auto url = net::Url::parse(service.api_base + "/feedback");
  if (!url.ok()) return CommandError{"client_error:" + url.error().text};
  net::Request request;
  request.method = "POST";
  request.headers = {"Content-Type: application/json"};
  request.body = feedback_body(feedback, device_id);
  net::StreamHandlers handlers;
  // Only the response head's status is looked at, so the handler declines the body.
  handlers.on_head = [](const net::ResponseHead&) { return false; };  // the status is all it needs
  net::Outcome outcome = client->send(*url, request, handlers);
  // A missing head means no response arrived at all. Any status outside 200 to 299 fails with its
  // status line.
  if (!outcome.head) return CommandError{"server_unreachable:" + outcome.error_text};
  if (!outcome.head->success()) return CommandError{"server_error:" + net::status_line(outcome.head->status)};
  return true;
}

Result<nlohmann::json> fetch_update_notice(const MakerService& service) {
  auto client = maker_client(service, kServiceTimeout);
  if (!client.ok()) return CommandError{"client_error:" + client.error().text};
  // kAppVersion, kOs and kArch go into the query exactly as they are, with no escaping.
  std::string address = service.api_base + "/update/check?version=" + std::string(kAppVersion) +
                        "&os=" + std::string(kOs) + "&arch=" + std::string(kArch);
  auto url = net::Url::parse(address);
  if (!url.ok()) return CommandError{"client_error:" + url.error().text};
  std::string body;
  net::Outcome outcome = client->fetch(*url, net::Request{}, body);
  // No head counts as a network failure. A head with an incomplete body counts as a parse failure,
  // because a truncated body cannot be trusted as JSON.
  if (!outcome.head) return CommandError{"network_error:" + outcome.error_text};
  if (!outcome.complete()) return CommandError{"parse_error:" + outcome.error_text};
  // The status is never checked: any response whose complete body parses as JSON is returned.
  auto notice = net::parse_json_body(body);
  if (!notice.ok()) return CommandError{"parse_error:" + notice.error().text};
  return std::move(notice).value();
}

Result<nlohmann::json> api_check_update() { return fetch_update_notice(default_maker_service()); }

}  // namespace morvane::app_update
