// platform_library.h: the functions of GLib, gdk-pixbuf and libnotify that the facilities call
// (the user's folders, image decoding, desktop notifications), handed out by the module that
// links them (facilities/module/platform_module.cpp) and loaded with the first call that needs
// one of them (base/module.h).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <libnotify/notify.h>

#include "base/result.h"

namespace morvane::framework {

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
  decltype(&notify_is_initted) is_initted;
  decltype(&notify_init) init;
  decltype(&notify_notification_new) notification_new;
  decltype(&notify_notification_set_hint_string) notification_set_hint_string;
  decltype(&notify_notification_show) notification_show;
};

// Loaded once; fails when the module cannot be loaded.
Result<const PlatformLibrary*> platform_library();

}  // namespace morvane::framework
