// update_state.h: the managed state of the update commands. Registered empty at start-up and
// never replaced. Each slot has its own mutex, held only to read or write the slot (never across a
// network wait, never both at once); a poisoned slot stays poisoned for the life of the process.
//
//   pending_update:  none --check finds an update--> record --check finds none--> none
//                    (a later find replaces the record; a fallback to the notice leaves it)
//   package_bytes:   none --download verifies--> {record, bytes} --check finds an update--> none
//
// A package is kept together with the record it was verified for, and is installed only while
// that record is still the pending one: a download that ends after a newer check can never be
// installed under the newer record.
#pragma once

#include <cstdint>
#include <memory>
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
  std::string signature;  // Base64 of the minisign signature file
  bool operator==(const PendingUpdate&) const = default;
};

// A downloaded package whose signature verified against the record it was fetched for. The
// bytes are shared, not copied, between the slot and an install that reads them.
struct VerifiedPackage {
  PendingUpdate update;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};

struct UpdateState {
  static constexpr const char* kStateName = "UpdateState";  // as the state-not-managed text names it
  PoisonMutex<std::optional<PendingUpdate>> pending_update;
  PoisonMutex<std::optional<VerifiedPackage>> package_bytes;
};

}  // namespace morvane::app_update
