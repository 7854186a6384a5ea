// key_events.h: key presses as the keyboard makes them, for the probe: each key is pressed and
// released as a GDK key event on the web view's window and goes the way of a real key through
// GTK, the input method and WebKit into the page. Test-only.
#pragma once

#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

namespace morvane::gtk_probe {

// `keys` is a blank-separated list of keys named as GDK names them ("Tab", "Return",
// "Escape", "e"), each with optional modifiers before it ("ctrl+e", "shift+Tab"). False when a
// name is unknown; nothing is sent then.
bool press_keys(WebKitWebView* view, std::string_view keys);

// Types `text` a character at a time, as key presses of the characters' keys.
void type_text(WebKitWebView* view, std::string_view text);

}  // namespace morvane::gtk_probe
