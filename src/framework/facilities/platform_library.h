// platform_library.h: the functions of GLib, gdk-pixbuf and GIO that the facilities call (the
// user's folders, image decoding, desktop notifications), handed out by the module that links
// them (facilities/module/platform_module.cpp) and loaded with the first call that needs one of
// them (base/module.h).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <chrono>
#include <string>

#include "base/result.h"

namespace morvane::framework {

// One desktop notification, as the notification service on the session bus takes it.
struct NotificationMessage {
  std::string app_name;
  std::string icon;
  std::string summary;
  std::string body;
  std::string desktop_entry;
};

enum class NotificationOutcome {
  kShown,      // the service took it
  kNoService,  // the bus could not be reached, or did not answer in time
  kNotShown,   // the bus or the service refused it, or the service did not answer in time
};

// Sends `message` to the notification service on the session bus at `bus_address`, over one
// connection of the module's own that later sends share (made anew once the bus has closed it).
// Waits at most `bus_wait` for the bus to take the connection and at most `service_wait` for the
// service's answer; a failure's reason goes to `why`. Any thread; a caller that finds a
// connection being made waits for that one instead of making another.
NotificationOutcome send_notification(const std::string& bus_address, const NotificationMessage& message,
                                      std::chrono::milliseconds bus_wait, std::chrono::milliseconds service_wait,
                                      std::string* why);

struct PlatformLibrary {
  decltype(&g_get_home_dir) get_home_dir;
  decltype(&g_get_tmp_dir) get_tmp_dir;
  decltype(&g_get_user_special_dir) get_user_special_dir;
  decltype(&g_error_free) error_free;
  decltype(&g_object_unref) object_unref;
  decltype(&gdk_pixbuf_loader_new) pixbuf_loader_new;
  decltype(&gdk_pixbuf_loader_write) pixbuf_loader_write;
  decltype(&gdk_pixbuf_loader_close) pixbuf_loader_close;
  decltype(&gdk_pixbuf_loader_get_pixbuf) pixbuf_loader_get_pixbuf;
  decltype(&gdk_pixbuf_add_alpha) pixbuf_add_alpha;
  decltype(&gdk_pixbuf_get_width) pixbuf_get_width;
  decltype(&gdk_pixbuf_get_height) pixbuf_get_height;
  decltype(&gdk_pixbuf_get_rowstride) pixbuf_get_rowstride;
  decltype(&gdk_pixbuf_read_pixels) pixbuf_read_pixels;
  decltype(&send_notification) notify;
};

// Loaded once; fails when the module cannot be loaded.
Result<const PlatformLibrary*> platform_library();

}  // namespace morvane::framework
