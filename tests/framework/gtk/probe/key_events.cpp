/*
 * Turns key names and text into synthetic GDK key events for a WebKit view. press_keys() splits
 * its list on blanks and parses every chord with parse_key() before sending anything, so one bad
 * name means no keys are sent; type_text() maps each UTF-8 character straight to a keyval. send()
 * focuses the view, looks up a hardware keycode for the keyval on the display's keymap, and
 * delivers a press and then a release through gtk_main_do_event.
 */
#include "key_events.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace morvane::gtk_probe {
namespace {

struct Key {
  guint keyval = 0;
  GdkModifierType modifiers = static_cast<GdkModifierType>(0);
};

// "ctrl+shift+Tab" -> Tab with both modifiers; Shift with Tab is ISO_Left_Tab, as X sends it.
bool parse_key(std::string_view chord, Key* key) {
  int modifiers = 0;
  // The loop splits off each '+' that is not the last character, so "ctrl+shift+Tab" yields ctrl,
  // then shift, leaving "Tab"; a final '+' stays part of the key name.
  for (size_t plus; (plus = chord.find('+')) != std::string_view::npos && plus + 1 < chord.size();) {
    const std::string_view name = chord.substr(0, plus);
    if (name == "ctrl") {
      modifiers |= GDK_CONTROL_MASK;
    } else if (name == "shift") {
      modifiers |= GDK_SHIFT_MASK;
    } else if (name == "alt") {
      modifiers |= GDK_MOD1_MASK;
    } else {
      // An unknown modifier rejects the whole chord.
      return false;
    }
    chord.remove_prefix(plus + 1);
  }
  key->keyval = gdk_keyval_from_name(std::string(chord).c_str());
  // gdk_keyval_from_name gives GDK_KEY_VoidSymbol for names it does not know.
  if (key->keyval == GDK_KEY_VoidSymbol || key->keyval == 0) return false;
  if (key->keyval == GDK_KEY_Tab && (modifiers & GDK_SHIFT_MASK)) key->keyval = GDK_KEY_ISO_Left_Tab;
  key->modifiers = static_cast<GdkModifierType>(modifiers);
  return true;
}

void send(WebKitWebView* view, const Key& key) {
  GtkWidget* widget = GTK_WIDGET(view);
  // A GTK window passes key events on to its focus widget, so the view takes focus first.
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDisplay* display = gdk_window_get_display(window);
  guint16 keycode = 0;
  gint group = 0;
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  // The first keymap entry is used; a keyval with no key on the keymap is sent with keycode 0 and
  // group 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key.keyval, &entries, &count) &&
      count > 0) {
    keycode = static_cast<guint16>(entries[0].keycode);
    group = entries[0].group;
  }
  g_free(entries);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // The event takes its own reference to the window, because gdk_event_free releases it.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = key.modifiers;
    event->key.keyval = key.keyval;
    event->key.hardware_keycode = keycode;
    event->key.group = static_cast<guint8>(group);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

}  // namespace

bool press_keys(WebKitWebView* view, std::string_view keys) {
  std::vector<Key> parsed;
  while (!keys.empty()) {
    const size_t blank = keys.find(' ');
    const std::string_view chord = keys.substr(0, blank);
    if (!chord.empty()) {
      Key key;
      if (!parse_key(chord, &key)) return false;
      parsed.push_back(key);
    }
    // Repeated blanks produce empty chords, which are skipped.
    keys = blank == std::string_view::npos ? std::string_view() : keys.substr(blank + 1);
  }
  for (const Key& key : parsed) send(view, key);
  return true;
}

void type_text(WebKitWebView* view, std::string_view text) {
  // Steps one UTF-8 character at a time, so "Grüße" gives five key presses.
  for (const gchar* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    Key key;
    key.keyval = gdk_unicode_to_keyval(g_utf8_get_char(p));
    // Only uppercase letters get Shift; every other character is sent with no modifiers.
    if (g_unichar_isupper(g_utf8_get_char(p))) key.modifiers = GDK_SHIFT_MASK;
    send(view, key);
  }
}

}  // namespace morvane::gtk_probe
