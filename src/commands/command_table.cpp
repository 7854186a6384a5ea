/*
 * Holds every front-end command as one constexpr line and answers lookups over it. Each line pairs
 * a name with a wrapper instantiated from command.h, whose template arguments decide which state
 * the body gets, which argument keys are read in order, and whether the work moves to a worker
 * task. The dispatcher calls find_command with the invocation's command name and runs the wrapper
 * it returns, while command_table exposes the same lines as a span. Because the array is built at
 * compile time and checked there for order and uniqueness, a misplaced or repeated line stops the
 * build instead of making a lookup miss at run time.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <iterator>

#include "app_update/maker_service.h"
#include "app_update/update_commands.h"
#include "assistant/assistant_commands.h"
#include "assistant/chat.h"
#include "commands/app_commands.h"
#include "finance/accounts.h"
#include "finance/budgets.h"
#include "finance/bulk_insert.h"
#include "finance/categories.h"
#include "finance/exports.h"
#include "finance/goals.h"
#include "finance/import_rules.h"
#include "finance/notes.h"
#include "finance/recurrings.h"
#include "finance/scenarios.h"
#include "finance/snapshots.h"
#include "finance/transactions.h"
#include "finance/xlsx_export.h"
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
    {"accounts_add", conn_command<&finance::accounts_add, "account">},
    {"accounts_delete", conn_command<&finance::accounts_delete, "id", "moveToId">},
    {"accounts_list", conn_command<&finance::accounts_list>},
    {"accounts_update", conn_command<&finance::accounts_update, "account">},
    {"add_goal", conn_command<&finance::add_goal, "goal">},
    {"add_tx", conn_command<&finance::add_tx, "tx">},
    {"ai_analyze", task_command<plain_command<&assistant::ai_analyze, "question", "context", "lang">>},
    {"ai_status", task_command<plain_command<&assistant::ai_status>>},
    {"api_check_update", task_command<plain_command<&app_update::api_check_update>>},
    {"api_device_id", plain_command<&system::api_device_id>},
    {"api_send_feedback",
     task_command<
         plain_command<&app_update::api_send_feedback, "email", "subject", "message", "category", "screenshot">>},
    {"app_platform", plain_command<&system::app_platform>},
    {"app_quit", wrap_app_quit},
    {"backup_cleanup", db_command<&store::backup_cleanup, "keep">},
    {"backup_create", db_command<&store::backup_create, "label">},
    {"backup_delete", db_command<&store::backup_delete, "filename">},
    {"backup_dir_path", db_command<&store::backup_dir_path>},
    {"backup_list", db_command<&store::backup_list>},
    {"backup_open_folder", db_command<&store::backup_open_folder>},
    {"backup_restore", db_command<&store::backup_restore, "filename", "password">},
    {"bulk_insert_tx", db_command<&finance::bulk_insert_tx, "list">},
    {"categories_add", db_command<&finance::categories_add, "name">},
    {"categories_delete", conn_command<&finance::categories_delete, "name", "fallback">},
    {"categories_get_budgets", conn_command<&finance::categories_get_budgets>},
    {"categories_list", conn_command<&finance::categories_list>},
    {"categories_merge", db_command<&finance::categories_merge, "source", "target">},
    {"categories_rename", db_command<&finance::categories_rename, "oldName", "newName">},
    {"categories_set_budget", conn_command<&finance::categories_set_budget, "name", "budget">},
    {"categories_set_color", conn_command<&finance::categories_set_color, "name", "color">},
    {"chat_clear", conn_command<&assistant::chat_clear>},
    {"chat_get_all", conn_command<&assistant::chat_get_all>},
    {"chat_save", conn_command<&assistant::chat_save, "question", "answer">},
    {"check_duplicates", db_command<&finance::check_duplicates, "items", "accountId">},
    {"create_snapshot", conn_command<&finance::create_snapshot, "label">},
    {"db_change_password", db_command<&store::db_change_password, "oldPassword", "newPassword">},
    {"db_lock", db_command<&store::db_lock>},
    {"db_migrate", db_command<&store::db_migrate, "password">},
    {"db_recover", db_command<&store::db_recover, "recoveryKey", "newPassword">},
    {"db_regenerate_recovery", db_command<&store::db_regenerate_recovery, "password">},
    {"db_reset", db_command<&store::db_reset>},
    {"db_setup", db_command<&store::db_setup, "password">},
    {"db_status", db_command<&store::db_status>},
    {"db_unlock", db_command<&store::db_unlock, "password">},
    {"delete_goal", conn_command<&finance::delete_goal, "id">},
    {"delete_tx", conn_command<&finance::delete_tx, "id">},
    {"export_csv", conn_command<&finance::export_csv, "path">},
    {"export_json", conn_command<&finance::export_json, "path">},
    {"export_xlsx", plain_command<&finance::export_xlsx, "path", "sheet", "headers", "rows", "widths">},
    {"get_all_goals", conn_command<&finance::get_all_goals>},
    {"get_all_snapshots", conn_command<&finance::get_all_snapshots>},
    {"get_all_tx", conn_command<&finance::get_all_tx>},
    {"get_setting", conn_command<&store::get_setting, "key">},
    {"import_rules_delete", conn_command<&finance::import_rules_delete, "id">},
    {"import_rules_get", db_command<&finance::import_rules_get>},
    {"import_rules_upsert",
     conn_command<&finance::import_rules_upsert, "matchType", "matchValue", "category", "descOverride">},
    {"log_clear", db_command<&store::log_clear>},
    {"log_frontend", db_command<&store::log_frontend, "level", "source", "message">},
    {"log_get", db_command<&store::log_get, "lines">},
    {"monthly_budget_delete", conn_command<&finance::monthly_budget_delete, "month">},
    {"monthly_budget_get", db_command<&finance::monthly_budget_get, "month">},
    {"monthly_budget_list", conn_command<&finance::monthly_budget_list>},
    {"monthly_budget_set", conn_command<&finance::monthly_budget_set, "month", "limitAmount", "notes">},
    {"notes_add", conn_command<&finance::notes_add, "note">},
    {"notes_delete", conn_command<&finance::notes_delete, "id">},
    {"notes_dismiss_reminder", conn_command<&finance::notes_dismiss_reminder, "id">},
    {"notes_list", conn_command<&finance::notes_list, "kind">},
    {"notes_toggle_done", conn_command<&finance::notes_toggle_done, "id", "done">},
    {"notes_update", conn_command<&finance::notes_update, "note">},
    {"ollama_pull_model", task_command<app_command<&assistant::ollama_pull_model>>},
    {"ollama_start", plain_command<&assistant::ollama_start>},
    {"open_external_url", plain_command<&system::open_external_url, "url">},
    {"pdf_parse", task_command<plain_command<&import::parse_statement_pdf, "path">>},
    {"pdf_parse_layout", task_command<plain_command<&import::parse_statement_layout, "pages">>},
    {"pdf_parse_llm", task_command<plain_command<&assistant::pdf_parse_llm, "text">>},
    {"pdf_parse_text", plain_command<&import::pdf_parse_text, "text">},
    {"profile_switch", db_command<&store::profile_switch, "profileId">},
    {"profiles_create", db_command<&store::profiles_create, "name", "password", "color">},
    {"profiles_delete", db_command<&store::profiles_delete, "profileId", "password">},
    {"profiles_list", db_command<&store::profiles_list>},
    {"profiles_update", db_command<&store::profiles_update, "profileId", "name", "color", "image">},
    {"read_binary_file", plain_command<&system::read_binary_file, "path">},
    {"recovery_take_pending", db_command<&store::recovery_take_pending>},
    {"recurrings_add", conn_command<&finance::recurrings_add, "recurring">},
    {"recurrings_delete", conn_command<&finance::recurrings_delete, "id">},
    {"recurrings_detect", conn_command<&finance::recurrings_detect>},
    {"recurrings_get_all", conn_command<&finance::recurrings_get_all>},
    {"recurrings_save", conn_command<&finance::recurrings_save, "list">},
    {"recurrings_toggle", conn_command<&finance::recurrings_toggle, "id", "active">},
    {"recurrings_update", conn_command<&finance::recurrings_update, "id", "recurring">},
    {"restore_snapshot", conn_command<&finance::restore_snapshot, "id">},
    {"scenarios_delete", conn_command<&finance::scenarios_delete, "id">},
    {"scenarios_list", conn_command<&finance::scenarios_list>},
    {"scenarios_save", conn_command<&finance::scenarios_save, "name", "config">},
    {"scenarios_update", conn_command<&finance::scenarios_update, "id", "name", "config">},
    {"set_setting", conn_command<&store::set_setting, "key", "value">},
    {"tx_set_goal", conn_command<&finance::tx_set_goal, "txId", "goalId">},
    {"update_check", task_command<app_state_command<&app_update::update_check, "lang">>},
    {"update_download", task_command<app_state_command<&app_update::update_download>>},
    {"update_goal", conn_command<&finance::update_goal, "goal">},
    {"update_install", task_command<wrap_update_install>},
    {"update_tx", conn_command<&finance::update_tx, "tx">},
    {"write_base64_file", plain_command<&system::write_base64_file, "path", "base64Data">},
    {"write_binary_file", plain_command<&system::write_binary_file, "path", "data">},
};

// Orders lines by std::string_view comparison, which compares characters as unsigned bytes, so '_'
// (0x5F) sorts before every lowercase letter: "profile_switch" comes before "profiles_create"
// because '_' < 's' at the eighth character, and "update_check" < "update_download" <
// "update_goal". The comparison inside find_command must stay the same as this one, or the binary
// search and the sortedness check would disagree about where a name belongs.
constexpr bool by_name(const CommandEntry& a, const CommandEntry& b) { return a.name < b.name; }

// std::is_sorted is constexpr, so this check runs during compilation. It only rejects a line that
// is smaller than the one above it, and equal neighbours pass, which is why the duplicate check
// below is separate. Without this check a line out of place would still compile, and lower_bound
// could step past it and report that command as unknown.
static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands), by_name),
              "command table lines must stay sorted by name");
// Once the table is sorted, equal names can only sit next to each other, so comparing neighbours
// finds every repeated name. A second line with the same name could never be reached, because
// lower_bound always stops at the first of equal names, so its wrapper would silently never run.
static_assert(std::adjacent_find(std::begin(kCommands), std::end(kCommands),
                                 [](const CommandEntry& a, const CommandEntry& b) { return a.name == b.name; }) ==
                  std::end(kCommands),
              "each command name appears once");

}  // namespace

// The span views the static array itself, so nothing is copied and it stays valid for the whole
// program; the names are views of string literals and live just as long.
std::span<const CommandEntry> command_table() { return kCommands; }

// Called by invoke_handler for each invocation; a nullptr here makes the dispatcher release the
// invocation unanswered.
const CommandEntry* find_command(std::string_view name) {
  // The comparator takes the entry first and the searched name second, as lower_bound requires for
  // this overload, and the result is the first line whose name is not less than `name`. The search
  // needs a logarithmic number of comparisons and no allocation. Searching "db_open" passes
  // "db_migrate" ('m' < 'o') and stops at "db_recover".
  const CommandEntry* it = std::lower_bound(std::begin(kCommands), std::end(kCommands), name,
                                            [](const CommandEntry& e, std::string_view n) { return e.name < n; });
  // lower_bound returns where the name would be inserted even when it is absent, so the name must
  // be compared again: for "db_open" it lands on "db_recover", which differs, giving nullptr. The
  // end check comes first because a name greater than every line, such as "zzz", yields end, which
  // must not be dereferenced. An empty name lands on the first line and also misses.
  return it != std::end(kCommands) && it->name == name ? it : nullptr;
}

}  // namespace morvane::commands
