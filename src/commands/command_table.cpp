#include "commands/command_table.h"

#include <algorithm>
#include <iterator>

#include "commands/app_commands.h"
#include "import/statement/statement_commands.h"
#include "store/backups.h"
#include "store/lifecycle.h"
#include "store/log.h"
#include "store/password_change.h"
#include "store/profiles.h"
#include "store/recovery_commands.h"
#include "store/settings.h"
#include "system/utilities.h"

namespace morvane::commands {
namespace {

// One line per command, sorted by name in byte order: the name, the wrapper template with the
// body it serves and the body's argument keys in order (command.h).
constexpr CommandEntry kCommands[] = {
    {"api_device_id", plain_command<&system::api_device_id>},
    {"app_platform", plain_command<&system::app_platform>},
    {"app_quit", wrap_app_quit},
    {"backup_cleanup", db_command<&store::backup_cleanup, "keep">},
    {"backup_create", db_command<&store::backup_create, "label">},
    {"backup_delete", db_command<&store::backup_delete, "filename">},
    {"backup_dir_path", db_command<&store::backup_dir_path>},
    {"backup_list", db_command<&store::backup_list>},
    {"backup_open_folder", db_command<&store::backup_open_folder>},
    {"backup_restore", db_command<&store::backup_restore, "filename", "password">},
    {"db_change_password", db_command<&store::db_change_password, "oldPassword", "newPassword">},
    {"db_lock", db_command<&store::db_lock>},
    {"db_migrate", db_command<&store::db_migrate, "password">},
    {"db_recover", db_command<&store::db_recover, "recoveryKey", "newPassword">},
    {"db_regenerate_recovery", db_command<&store::db_regenerate_recovery, "password">},
    {"db_reset", db_command<&store::db_reset>},
    {"db_setup", db_command<&store::db_setup, "password">},
    {"db_status", db_command<&store::db_status>},
    {"db_unlock", db_command<&store::db_unlock, "password">},
    {"get_setting", conn_command<&store::get_setting, "key">},
    {"log_clear", db_command<&store::log_clear>},
    {"log_frontend", db_command<&store::log_frontend, "level", "source", "message">},
    {"log_get", db_command<&store::log_get, "lines">},
    {"open_external_url", plain_command<&system::open_external_url, "url">},
    {"pdf_parse", task_command<plain_command<&import::parse_statement_pdf, "path">>},
    {"pdf_parse_layout", task_command<plain_command<&import::parse_statement_layout, "pages">>},
    {"pdf_parse_text", plain_command<&import::pdf_parse_text, "text">},
    {"profile_switch", db_command<&store::profile_switch, "profileId">},
    {"profiles_create", db_command<&store::profiles_create, "name", "password", "color">},
    {"profiles_delete", db_command<&store::profiles_delete, "profileId", "password">},
    {"profiles_list", db_command<&store::profiles_list>},
    {"profiles_update", db_command<&store::profiles_update, "profileId", "name", "color", "image">},
    {"read_binary_file", plain_command<&system::read_binary_file, "path">},
    {"recovery_take_pending", db_command<&store::recovery_take_pending>},
    {"set_setting", conn_command<&store::set_setting, "key", "value">},
    {"write_base64_file", plain_command<&system::write_base64_file, "path", "base64Data">},
    {"write_binary_file", plain_command<&system::write_binary_file, "path", "data">},
};

constexpr bool by_name(const CommandEntry& a, const CommandEntry& b) { return a.name < b.name; }

static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands), by_name),
              "command table lines must stay sorted by name");
static_assert(std::adjacent_find(std::begin(kCommands), std::end(kCommands),
                                 [](const CommandEntry& a, const CommandEntry& b) { return a.name == b.name; }) ==
                  std::end(kCommands),
              "each command name appears once");

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  const CommandEntry* it = std::lower_bound(std::begin(kCommands), std::end(kCommands), name,
                                            [](const CommandEntry& e, std::string_view n) { return e.name < n; });
  return it != std::end(kCommands) && it->name == name ? it : nullptr;
}

}  // namespace morvane::commands
