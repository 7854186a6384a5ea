// The module that links GLib, gdk-pixbuf and GIO: their functions for the facilities.
#include "base/module.h"
#include "framework/facilities/platform_library.h"

namespace {

const morvane::framework::PlatformLibrary kPlatform{
    &g_get_home_dir,
    &g_get_tmp_dir,
    &g_get_user_special_dir,
    &g_error_free,
    &g_object_unref,
    &gdk_pixbuf_loader_new,
    &gdk_pixbuf_loader_write,
    &gdk_pixbuf_loader_close,
    &gdk_pixbuf_loader_get_pixbuf,
    &gdk_pixbuf_add_alpha,
    &gdk_pixbuf_get_width,
    &gdk_pixbuf_get_height,
    &gdk_pixbuf_get_rowstride,
    &gdk_pixbuf_read_pixels,
    &morvane::framework::send_notification,
};

}  // namespace

MORVANE_MODULE_EXPORT(kPlatform)
