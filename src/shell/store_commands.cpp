// The database commands of the active profile: settings, password change and recovery keys.
#include "shell/command_wrapper.h"
#include "shell/command_wrappers.h"
#include "store/password_change.h"
#include "store/recovery_commands.h"
#include "store/settings.h"

namespace morvane::shell {

// The keys are read in the body's parameter order, so a missing "oldPassword" rejects before
// "newPassword" is looked at.
void wrap_db_change_password(Invocation& invocation) {
  serve_db(invocation, &store::db_change_password, "oldPassword", "newPassword");
}

// The recovery key takes the place of the old password, and the body receives it first.
void wrap_db_recover(Invocation& invocation) { serve_db(invocation, &store::db_recover, "recoveryKey", "newPassword"); }

void wrap_db_regenerate_recovery(Invocation& invocation) {
  serve_db(invocation, &store::db_regenerate_recovery, "password");
}

void wrap_get_setting(Invocation& invocation) { serve_db(invocation, &store::get_setting, "key"); }

// No key is read, so only the DbState lookup can fail before the body runs.
void wrap_recovery_take_pending(Invocation& invocation) { serve_db(invocation, &store::recovery_take_pending); }

// "key" is read before "value", and the body takes them in that order.
void wrap_set_setting(Invocation& invocation) { serve_db(invocation, &store::set_setting, "key", "value"); }

}  // namespace morvane::shell
