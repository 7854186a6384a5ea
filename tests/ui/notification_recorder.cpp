// morvane_notification_recorder BUS_ADDRESS FILE: the desktop's notification service for the
// end-to-end runs. It owns org.freedesktop.Notifications on the given (private) bus, prints
// "ready" once it does, and appends every notification it is sent to FILE as one JSON line
// ({"app_name","app_icon","summary","body","desktop_entry"}). It stops when its input closes.
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "framework/gtk/notification_service.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: morvane_notification_recorder BUS_ADDRESS FILE" << std::endl;
    return 2;
  }
  morvane::gtk_test::NotificationService service(argv[1]);
  for (int i = 0; i < 200 && !service.ready(); ++i) ::usleep(50 * 1000);
  if (!service.ready()) {
    std::cerr << "morvane_notification_recorder: the name was not granted on the bus" << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;
  size_t written = 0;
  for (;;) {
    const auto received = service.received();
    if (received.size() > written) {
      std::ofstream out(argv[2], std::ios::app);
      for (; written < received.size(); ++written) {
        const auto& n = received[written];
        out << nlohmann::json{{"app_name", n.app_name},
                              {"app_icon", n.app_icon},
                              {"summary", n.summary},
                              {"body", n.body},
                              {"desktop_entry", n.desktop_entry}}
                   .dump()
            << "\n";
      }
    }
    pollfd input{0, POLLIN, 0};
    if (::poll(&input, 1, 50) > 0) {
      char c;
      if (::read(0, &c, 1) <= 0) return 0;
    }
  }
}
