// status_notifier_watcher.h: the panel's side of tray icons on a given bus: a
// StatusNotifierWatcher that keeps every item registered with it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "bus_service.h"

namespace morvane::gtk_test {

struct RegisteredItem {
  std::string sender;  // the unique bus name of the program that registered it
  std::string path;    // what it registered: its object path (or its bus name)
};

class StatusNotifierWatcher {
 public:
  explicit StatusNotifierWatcher(const std::string& bus_address);

  bool ready() const { return service_.ready(); }
  std::vector<RegisteredItem> items() const;

 private:
  GVariant* answer(const std::string& sender, const std::string& method, GVariant* params);

  mutable std::mutex mutex_;
  std::vector<RegisteredItem> items_;
  BusService service_;  // last: its thread answers through the members above
};

// The item's Title property, asked of the program that registered it over the bus at
// `bus_address`; "error: ..." when it does not answer.
std::string item_title(const std::string& bus_address, const RegisteredItem& item);

}  // namespace morvane::gtk_test
