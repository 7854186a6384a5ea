/*
 * Keeps the front end's numbered resources in one map, guarded by one mutex. `add` hands out ids
 * from a counter, `get` looks an id up and casts it, and `close` removes the entry.
 */
#include "framework/facilities/resources.h"

#include <string>

namespace morvane::framework {

uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Post-increment means the first id handed out is 1, so 0 never names a resource.
  uint32_t rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

std::shared_ptr<Resource> ResourceTable::find(uint64_t rid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = resources_.find(rid);
  return it == resources_.end() ? nullptr : it->second;
}

Result<void> ResourceTable::close(uint64_t rid) {
  std::shared_ptr<Resource> closing;  // released after the lock, since closing may take time
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = resources_.find(rid);
    if (it == resources_.end()) return CommandError{invalid_text(rid)};
    closing = std::move(it->second);
    resources_.erase(it);
  }
  // `closing` goes out of scope here, after the unlock. If no caller of `get` still holds the
  // resource, this is where it is destroyed.
  return success();
}

std::string ResourceTable::invalid_text(uint64_t rid) { return "resource id " + std::to_string(rid) + " is invalid"; }

}  // namespace morvane::framework
