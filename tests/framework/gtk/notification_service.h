// notification_service.h: a desktop notification service (org.freedesktop.Notifications) on a
// given bus, which keeps every notification it is sent. It runs on a thread of its own.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "bus_service.h"

namespace morvane::gtk_test {

struct ReceivedNotification {
  std::string app_name, app_icon, summary, body, desktop_entry;
};

class NotificationService {
 public:
  explicit NotificationService(const std::string& bus_address);

  // True once the service owns its name on the bus.
  bool ready() const { return service_.ready(); }
  std::vector<ReceivedNotification> received() const;

 private:
  GVariant* answer(const std::string& method, GVariant* params);

  mutable std::mutex mutex_;
  std::vector<ReceivedNotification> received_;
  BusService service_;  // last: its thread answers through the members above
};

}  // namespace morvane::gtk_test
