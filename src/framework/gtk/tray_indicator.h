// tray_indicator.h: a tray icon as an Ayatana AppIndicator (a StatusNotifierItem).
//
// AppIndicator has no click signals: a click on the icon opens its menu, so the menu is how the
// user reaches every action. The one other gesture it offers, the secondary activation (a middle
// click on most panels), activates the menu's first item. The tooltip is set as the indicator's
// title, which panels show on hover. Without a tray host on the session bus the indicator stays
// unseen and the program runs on.
//
// An indicator can miss the panel's watcher for good: it learns of the watcher and of its own bus
// connection by two answers that may come in either order, and when the watcher comes first it
// has no connection to reach it with and never asks again (a session bus that comes late, whose
// connection both answers wait for, makes that likely). So the icon watches for the watcher
// itself: an indicator that does not hold the watcher a while after it is there is given up on
// and made anew, a few times at most.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "framework/tray.h"

namespace morvane::framework::gtk {

class TrayIndicator {
 public:
  // Writes the icon image for `tray`; fails when the image cannot be written. Nothing reaches the
  // session bus yet.
  static Result<std::unique_ptr<TrayIndicator>> create(TrayIcon& tray, const std::filesystem::path& icon_dir);
  ~TrayIndicator();

  // Puts the indicator on the session bus, where panels find it; once only. The indicator talks
  // to the bus asynchronously from then on.
  void show();

 private:
  TrayIndicator() = default;
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace morvane::framework::gtk
