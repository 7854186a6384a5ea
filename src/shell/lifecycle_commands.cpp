// The life of the active profile's database: its state, setup, conversion, unlock, lock and reset.
#include "shell/command_wrapper.h"
#include "shell/command_wrappers.h"
#include "store/lifecycle.h"

namespace morvane::shell {

// Counted among the commands the dispatcher serves itself; its steps are a wrapper's, so it shares them.
void wrap_db_lock(Invocation& invocation) { serve_db(invocation, &store::db_lock); }

void wrap_db_migrate(Invocation& invocation) { serve_db(invocation, &store::db_migrate, "password"); }

void wrap_db_reset(Invocation& invocation) { serve_db(invocation, &store::db_reset); }

void wrap_db_setup(Invocation& invocation) { serve_db(invocation, &store::db_setup, "password"); }

void wrap_db_status(Invocation& invocation) { serve_db(invocation, &store::db_status); }

void wrap_db_unlock(Invocation& invocation) { serve_db(invocation, &store::db_unlock, "password"); }

}  // namespace morvane::shell
