// Closing a resource the front end holds (an open file, a line reader, an image).
#include "framework/facilities/facilities.h"
#include "framework/facilities/resources.h"

namespace morvane::framework {

void register_resources_facility(FacilityTable& table, std::shared_ptr<ResourceTable> resources) {
  table.add("plugin:resources|close", answered_now([resources](const Invocation& inv) -> Result<Reply> {
              auto rid = optional_int(inv, args_of(inv), "rid");
              if (!rid.ok()) return rid.error();
              if (!*rid || **rid < 0) return invalid_arg(inv, "rid", "a resource id is required");
              auto closed = resources->close(static_cast<uint64_t>(**rid));
              if (!closed.ok()) return closed.error();
              return Reply::value(nullptr);
            }));
}

}  // namespace morvane::framework
