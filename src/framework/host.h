// host.h: what a host (the GTK desktop window, the JSON-lines console) provides to the
// application object. emit() and request_exit() may be called from any thread; the rest only on
// the host's main thread.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "framework/app_handle.h"
#include "framework/tray.h"

namespace morvane::framework {

class Host {
 public:
  virtual ~Host() = default;
  // Delivers event `name` with JSON text `payload_json` to the front end.
  virtual bool emit(std::string_view name, std::string payload_json) = 0;
  virtual Window* window(std::string_view label) = 0;
  // Ends the event loop; the host's run then returns `code`.
  virtual void request_exit(int code) = 0;
  // Puts `tray` into the notification area. A host without one keeps the icon and succeeds.
  virtual Result<void> show_tray_icon(TrayIcon& tray) = 0;
};

}  // namespace morvane::framework
