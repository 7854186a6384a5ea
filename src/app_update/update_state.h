// update_state.h: the managed state of the update commands. Registered empty at start-up and
// never replaced. Each slot has its own mutex, held only to read or write the slot (never across a
// network wait, never both at once); a poisoned slot stays poisoned for the life of the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/poison_mutex.h"

namespace morvane::app_update {

// The update that the last check found.
struct PendingUpdate {
  std::string version;
  std::optional<std::string> notes;
  std::string download_url;
  std::string signature;
};

struct UpdateState {
  PoisonMutex<std::optional<PendingUpdate>> pending_update;
  // The downloaded package, kept only once its signature has been verified.
  PoisonMutex<std::optional<std::vector<uint8_t>>> package_bytes;
};

}  // namespace morvane::app_update
