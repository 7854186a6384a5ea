/*
 * Holds the fixed table that maps each shell command name to its wrapper, and looks names up in
 * it. Sorting and uniqueness are checked at compile time, so a misplaced or repeated line stops
 * the build. find_command relies on that order for a binary search that returns the entry or
 * nullptr.
 */
#include "shell/command_table.h"

#include <algorithm>
#include <iterator>

#include "shell/command_wrappers.h"

namespace morvane::shell {
namespace {

// One line per command, sorted by name in byte order. Commands of areas not built yet are added
// here, one line and a wrapper each, when their bodies exist.
constexpr CommandEntry kCommands[] = {
    {"api_device_id", wrap_api_device_id},
    {"app_platform", wrap_app_platform},
    {"app_quit", wrap_app_quit},
    {"backup_cleanup", wrap_backup_cleanup},
    {"backup_create", wrap_backup_create},
    {"backup_delete", wrap_backup_delete},
    {"backup_dir_path", wrap_backup_dir_path},
    {"backup_list", wrap_backup_list},
    {"backup_open_folder", wrap_backup_open_folder},
    {"backup_restore", wrap_backup_restore},
    {"db_change_password", wrap_db_change_password},
    {"db_lock", wrap_db_lock},
    {"db_migrate", wrap_db_migrate},
    {"db_recover", wrap_db_recover},
    {"db_regenerate_recovery", wrap_db_regenerate_recovery},
    {"db_reset", wrap_db_reset},
    {"db_setup", wrap_db_setup},
    {"db_status", wrap_db_status},
    {"db_unlock", wrap_db_unlock},
    {"get_setting", wrap_get_setting},
    {"log_clear", wrap_log_clear},
    {"log_frontend", wrap_log_frontend},
    {"log_get", wrap_log_get},
    {"open_external_url", wrap_open_external_url},
    {"profile_switch", wrap_profile_switch},
    {"profiles_create", wrap_profiles_create},
    {"profiles_delete", wrap_profiles_delete},
    {"profiles_list", wrap_profiles_list},
    {"profiles_update", wrap_profiles_update},
    {"read_binary_file", wrap_read_binary_file},
    {"recovery_take_pending", wrap_recovery_take_pending},
    {"set_setting", wrap_set_setting},
    {"write_base64_file", wrap_write_base64_file},
    {"write_binary_file", wrap_write_binary_file},
};

// It is constexpr because the static_assert below evaluates it during compilation.
constexpr bool by_name(const CommandEntry& a, const CommandEntry& b) { return a.name < b.name; }

static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands), by_name),
              "command table lines must stay sorted by name");
// The table is sorted, so equal names would sit next to each other, and a search for adjacent
// equals finds every duplicate.
static_assert(std::adjacent_find(std::begin(kCommands), std::end(kCommands),
                                 [](const CommandEntry& a, const CommandEntry& b) { return a.name == b.name; }) ==
                  std::end(kCommands),
              "each command name appears once");

}  // namespace

// The span views the static table, so it stays valid for the whole run of the program.
std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  // lower_bound lands on the first entry not less than `name`. "db_loc" lands on db_lock, fails
  // the equality test and gives nullptr, and a name after every entry reaches the end and also
  // gives nullptr.
  const CommandEntry* it = std::lower_bound(std::begin(kCommands), std::end(kCommands), name,
                                            [](const CommandEntry& e, std::string_view n) { return e.name < n; });
  return it != std::end(kCommands) && it->name == name ? it : nullptr;
}

}  // namespace morvane::shell
