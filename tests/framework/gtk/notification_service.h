// notification_service.h: a desktop notification service (org.freedesktop.Notifications) on a
// given bus, which keeps every notification it is sent. It runs on a thread of its own.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::gtk_test {

struct ReceivedNotification {
  std::string app_name, app_icon, summary, body, desktop_entry;
};

class NotificationService {
 public:
  explicit NotificationService(const std::string& bus_address);
  ~NotificationService();

  // True once the service owns its name on the bus.
  bool ready() const;
  std::vector<ReceivedNotification> received() const;

 private:
  struct Loop;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace morvane::gtk_test
