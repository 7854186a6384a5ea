// command_wrappers.h: the wrapper of every command, one function each, grouped by family. Only
// command_table.cpp puts names to them. Each answers its invocation exactly once (or moves it into
// a task that does) and may throw; the dispatcher guards it.
#pragma once

#include "framework/invocation.h"

namespace morvane::shell {

using framework::Invocation;

// system_commands.cpp
void wrap_api_device_id(Invocation& invocation);
void wrap_app_platform(Invocation& invocation);
void wrap_app_quit(Invocation& invocation);
void wrap_open_external_url(Invocation& invocation);
void wrap_read_binary_file(Invocation& invocation);
void wrap_write_base64_file(Invocation& invocation);
void wrap_write_binary_file(Invocation& invocation);

// lifecycle_commands.cpp
void wrap_db_lock(Invocation& invocation);
void wrap_db_migrate(Invocation& invocation);
void wrap_db_reset(Invocation& invocation);
void wrap_db_setup(Invocation& invocation);
void wrap_db_status(Invocation& invocation);
void wrap_db_unlock(Invocation& invocation);

// store_commands.cpp
void wrap_db_change_password(Invocation& invocation);
void wrap_db_recover(Invocation& invocation);
void wrap_db_regenerate_recovery(Invocation& invocation);
void wrap_get_setting(Invocation& invocation);
void wrap_recovery_take_pending(Invocation& invocation);
void wrap_set_setting(Invocation& invocation);

// backup_commands.cpp
void wrap_backup_cleanup(Invocation& invocation);
void wrap_backup_create(Invocation& invocation);
void wrap_backup_delete(Invocation& invocation);
void wrap_backup_dir_path(Invocation& invocation);
void wrap_backup_list(Invocation& invocation);
void wrap_backup_open_folder(Invocation& invocation);
void wrap_backup_restore(Invocation& invocation);

// profile_commands.cpp
void wrap_profile_switch(Invocation& invocation);
void wrap_profiles_create(Invocation& invocation);
void wrap_profiles_delete(Invocation& invocation);
void wrap_profiles_list(Invocation& invocation);
void wrap_profiles_update(Invocation& invocation);

// log_commands.cpp
void wrap_log_clear(Invocation& invocation);
void wrap_log_frontend(Invocation& invocation);
void wrap_log_get(Invocation& invocation);

}  // namespace morvane::shell
