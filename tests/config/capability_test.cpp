/*
 * Tests the compiled command allow-list and the resolved capability against a hand-written table
 * of grants. expected_entries expands kGroups into "plugin:<facility>|<command>" names with a
 * grant count of one, then raises the kTwice names to two. The first test compares that map with
 * allowed_commands() and resolved_capability(), and the second checks what the capability denies
 * and scopes. A parameterised suite feeds kCalls through command_allowed, and a last test shows
 * that a denied name is refused even though the same entries also allow it.
 */
#include "config/capability.h"

#include <gtest/gtest.h>

#include <sstream>

#include "config/app_context.h"

namespace morvane::config {
namespace {

using framework::Caller;
using framework::command_allowed;

// The grants by facility, with how many commands each brings in.
struct Group {
  const char* facility;
  // Checked against the number of words actually split from commands, so a dropped or merged word
  // fails with the facility's name.
  size_t count;
  const char* commands;  // space-separated
};
const Group kGroups[] = {
    {"app", 7, "bundle_type framework_version identifier name register_listener remove_listener version"},
    {"autostart", 3, "disable enable is_enabled"},
    {"dialog", 3, "message open save"},
    {"event", 4, "emit emit_to listen unlisten"},
    {"fs", 12,
     "mkdir exists read_dir read_file read_text_file read_text_file_lines read_text_file_lines_next write_file open "
     "write scope-app-index scope-app-recursive"},
    {"image", 5, "from_bytes from_path new rgba size"},
    {"menu", 22,
     "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
     "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu set_as_windows_menu_for_nsapp "
     "set_checked set_enabled set_icon set_text text"},
    {"notification", 16,
     "batch cancel check_permissions create_channel delete_channel get_active get_pending is_permission_granted "
     "list_channels notify permission_state register_action_types register_listener remove_active "
     "request_permission show"},
    {"path", 8, "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    {"resources", 1, "close"},
    {"tray", 11,
     "get_by_id new remove_by_id set_icon set_icon_as_template set_menu set_show_menu_on_left_click "
     "set_temp_dir_path set_title set_tooltip set_visible"},
    {"webview", 4, "get_all_webviews internal_toggle_devtools webview_position webview_size"},
    {"window", 26,
     "available_monitors current_monitor cursor_position get_all_windows inner_position inner_size "
     "internal_toggle_maximize is_always_on_top is_closable is_decorated is_enabled is_focused is_fullscreen "
     "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible monitor_from_point "
     "outer_position outer_size primary_monitor scale_factor theme title"},
};
// Named by two grants each.
const char* const kTwice[] = {"plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
                              "plugin:fs|read_file"};

// The same two labels with false as the third member are refused (remote_page_in_main), so all
// three members matter for a match.
const Caller kMain{"main", "main", true};

std::map<std::string, size_t> expected_entries() {
  std::map<std::string, size_t> expected;
  for (const auto& group : kGroups) {
    std::stringstream words(group.commands);
    size_t n = 0;
    // operator>> splits on any run of whitespace; n counts the words so the check below can
    // compare them with count.
    for (std::string command; words >> command; ++n)
      expected["plugin:" + std::string(group.facility) + "|" + command] = 1;
    EXPECT_EQ(n, group.count) << group.facility;
  }
  // Assigning 2 overwrites the 1 the loop stored, because each of these names also appears in a
  // group; the map gains no new keys.
  for (const char* name : kTwice) expected[name] = 2;
  return expected;
}

TEST(Capability, AllowListHoldsExactlyTheGrantedNamesInByteOrder) {
  const auto expected = expected_entries();
  // 122 is the sum of the group counts, 7+3+3+4+12+5+22+16+8+1+11+4+26; the kTwice names add no
  // keys.
  ASSERT_EQ(expected.size(), 122u);
  std::map<std::string, size_t> compiled;
  std::string previous;
  for (const auto& row : allowed_commands()) {
    // previous starts empty, below any non-empty name; std::string compares byte by byte, and the
    // strict less-than also rules out repeated names.
    EXPECT_LT(previous, row.name);
    previous = row.name;
    compiled[std::string(row.name)] = row.grants;
  }
  EXPECT_EQ(compiled, expected);

  const framework::ResolvedCapability capability = resolved_capability();
  ASSERT_EQ(capability.allowed.size(), 122u);
  // The one entry each grant yields: the label "main", an empty second member, no optional value
  // and local execution.
  const framework::GrantEntry main_local{{"main"}, {}, std::nullopt, framework::ExecutionContext::kLocal};
  for (const auto& [name, entries] : capability.allowed) {
    // A name granted twice must carry two identical copies of main_local, not one merged entry.
    EXPECT_EQ(entries, std::vector<framework::GrantEntry>(expected.at(name), main_local)) << name;
  }
}

TEST(Capability, DeniesNothingScopesNothingAndLeavesTheApplicationsCommandsOut) {
  const framework::ResolvedCapability capability = resolved_capability();
  EXPECT_TRUE(capability.denied.empty());
  EXPECT_TRUE(capability.command_scopes.empty());
  ASSERT_EQ(capability.global_scopes.size(), 1u);
  // fs is the only global scope key, and its values are empty.
  EXPECT_EQ(capability.global_scopes.at("fs"), framework::ScopeValues{});
  EXPECT_FALSE(capability.app_permissions);
  // generate_app_context must embed the same allow map that resolved_capability builds.
  EXPECT_EQ(generate_app_context().capability.allowed, capability.allowed);
}

struct CallCase {
  const char* name;
  const char* command;
  Caller caller;
  bool allowed;
};
// Granted commands, ungranted commands of granted facilities, an ungranted facility, callers that
// differ from main in each member, and malformed or differently cased names.
const CallCase kCalls[] = {
    {"window_query", "plugin:window|title", kMain, true},
    {"fs_write_file", "plugin:fs|write_file", kMain, true},
    {"fs_open_and_write", "plugin:fs|write", kMain, true},
    {"dialog_open", "plugin:dialog|open", kMain, true},
    {"updater_check", "plugin:updater|check", kMain, false},
    {"updater_download_and_install", "plugin:updater|download_and_install", kMain, false},
    {"dialog_ask", "plugin:dialog|ask", kMain, false},
    {"dialog_confirm", "plugin:dialog|confirm", kMain, false},
    {"fs_write_text_file", "plugin:fs|write_text_file", kMain, false},
    {"fs_remove", "plugin:fs|remove", kMain, false},
    {"fs_rename", "plugin:fs|rename", kMain, false},
    {"fs_copy_file", "plugin:fs|copy_file", kMain, false},
    {"fs_create", "plugin:fs|create", kMain, false},
    {"window_close", "plugin:window|close", kMain, false},
    {"window_hide", "plugin:window|hide", kMain, false},
    {"window_minimize", "plugin:window|minimize", kMain, false},
    {"window_set_title", "plugin:window|set_title", kMain, false},
    {"other_window", "plugin:window|title", {"settings", "settings", true}, false},
    {"window_label_is_no_pattern_prefix", "plugin:window|title", {"main2", "main2", true}, false},
    {"remote_page_in_main", "plugin:window|title", {"main", "main", false}, false},
    {"unknown_caller", "plugin:window|title", Caller{}, false},
    {"facility_key_alone", "plugin:window", kMain, false},
    {"case_matters", "plugin:Window|title", kMain, false},
};

class CapabilityCheck : public testing::TestWithParam<CallCase> {};
TEST_P(CapabilityCheck, MatchesTheGrants) {
  // Static, so the capability is resolved once and shared by every instance of the suite.
  static const framework::ResolvedCapability capability = resolved_capability();
  EXPECT_EQ(command_allowed(capability, GetParam().command, GetParam().caller), GetParam().allowed);
}
// gtest test names may hold only letters, digits and underscores, which every case name here
// keeps.
INSTANTIATE_TEST_SUITE_P(All, CapabilityCheck, testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CapabilityCheck, ADeniedNameIsRefusedWhateverItsEntriesSay) {
  framework::ResolvedCapability capability = resolved_capability();
  // The deny list gets exactly the entries that allow main, so the refusal below can come only
  // from the deny; theme, not denied, still passes.
  capability.denied["plugin:window|title"] = capability.allowed["plugin:window|title"];
  EXPECT_FALSE(command_allowed(capability, "plugin:window|title", kMain));
  EXPECT_TRUE(command_allowed(capability, "plugin:window|theme", kMain));
}

}  // namespace
}  // namespace morvane::config
