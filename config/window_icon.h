// window_icon.h: the window's default icon, the product mark at 16 by 16 pixels (RGBA, 1,024
// bytes), drawn as constant data.
#pragma once

#include "framework/context.h"

namespace morvane::config {

framework::Icon default_window_icon();

}  // namespace morvane::config
