// resources.h: objects that the front end holds by number (an open file, a line reader, an
// image) between calls, until it closes them or the application ends. Safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "base/result.h"

namespace morvane::framework {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  // The new resource's id; ids are never reused within a run.
  uint32_t add(std::shared_ptr<Resource> resource);
  // The resource `rid` if it is of type T, else an error naming the id.
  template <class T>
  Result<std::shared_ptr<T>> get(uint64_t rid) const {
    auto found = std::dynamic_pointer_cast<T>(find(rid));
    if (!found) return CommandError{invalid_text(rid)};
    return found;
  }
  Result<void> close(uint64_t rid);

 private:
  std::shared_ptr<Resource> find(uint64_t rid) const;
  static std::string invalid_text(uint64_t rid);

  mutable std::mutex mutex_;
  uint32_t next_ = 1;
  std::map<uint64_t, std::shared_ptr<Resource>> resources_;
};

}  // namespace morvane::framework
