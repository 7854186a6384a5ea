// The backups folder of the active database: list, create, delete, prune, restore and show it.
#include "shell/command_wrapper.h"
#include "shell/command_wrappers.h"
#include "store/backups.h"

namespace morvane::shell {

// Each wrapper hands serve_db a store function and, when the command takes input, the key strings
// after it; cleanup passes only "keep".
void wrap_backup_cleanup(Invocation& invocation) { serve_db(invocation, &store::backup_cleanup, "keep"); }

void wrap_backup_create(Invocation& invocation) { serve_db(invocation, &store::backup_create, "label"); }

void wrap_backup_delete(Invocation& invocation) { serve_db(invocation, &store::backup_delete, "filename"); }

void wrap_backup_dir_path(Invocation& invocation) { serve_db(invocation, &store::backup_dir_path); }

void wrap_backup_list(Invocation& invocation) { serve_db(invocation, &store::backup_list); }

void wrap_backup_open_folder(Invocation& invocation) { serve_db(invocation, &store::backup_open_folder); }

// Restore is the only wrapper here with two keys, passed in the order "filename", "password".
void wrap_backup_restore(Invocation& invocation) {
  serve_db(invocation, &store::backup_restore, "filename", "password");
}

}  // namespace morvane::shell
