// maker_service.h: the maker's web service: the user's feedback and the update notice. Each call
// makes its own HTTPS client with a 10 s total timeout; nothing is logged, retried or kept, and no
// managed state is touched.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app_update/settings.h"
#include "base/result.h"

namespace morvane::app_update {

struct Feedback {
  std::string email;
  std::string subject;
  std::string message;
  std::optional<std::string> category;    // none: "general"
  std::optional<std::string> screenshot;  // none: ""
};

// The compact body of nine members in key order; `device_id` is cut to its first 16 characters.
std::string feedback_body(const Feedback& feedback, std::string_view device_id);

// Posts the feedback with this device's identifier; true for a status from 200 to 299, the body
// never read.
Result<bool> api_send_feedback(const std::string& email, const std::string& subject, const std::string& message,
                               const std::optional<std::string>& category,
                               const std::optional<std::string>& screenshot);
Result<bool> send_feedback(const MakerService& service, const Feedback& feedback, std::string_view device_id);

// The notice the service gives for this version and platform, whatever its status, as long as
// its body is JSON.
Result<nlohmann::json> api_check_update();
Result<nlohmann::json> fetch_update_notice(const MakerService& service);

}  // namespace morvane::app_update
