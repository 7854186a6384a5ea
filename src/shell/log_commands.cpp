// The log file beside the active database, as the front end writes, reads and clears it.
#include "shell/command_wrapper.h"
#include "shell/command_wrappers.h"
#include "store/log.h"

namespace morvane::shell {

void wrap_log_clear(Invocation& invocation) { serve_db(invocation, &store::log_clear); }

void wrap_log_frontend(Invocation& invocation) {
  serve_db(invocation, &store::log_frontend, "level", "source", "message");
}

void wrap_log_get(Invocation& invocation) { serve_db(invocation, &store::log_get, "lines"); }

}  // namespace morvane::shell
