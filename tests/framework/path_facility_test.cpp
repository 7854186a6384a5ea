/*
 * Table-driven tests of the plugin:path commands. Each row is sent through a FacilityDriver whose
 * capability grants just that command. Each row gives a command, its JSON arguments and either the
 * expected JSON reply or the exact error text. The environment is fixed before each call, so
 * folder lookups have known answers.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "facility_driver.h"
#include "framework/facilities/base_directory.h"

namespace morvane::framework {
namespace {

using nlohmann::json;

// With ok false, `reply` is compared with the error text rather than parsed as JSON.
struct PathCommandCase {
  const char* name;
  const char* command;
  const char* args;   // JSON
  const char* reply;  // JSON, or the error text for a refusal
  bool ok = true;
};
// join and resolve differ on absolute parts: join keeps "/b" inside "/a" to give "/a/b". resolve
// restarts at the last absolute one, so "/a/b" plus "../c/" gives "/a/c". The directory numbers
// are checked only through the folders they resolve to under the fixed environment.
const PathCommandCase kCases[] = {
    {"join_normalizes", "join", R"({"paths":["/a/","b/../c","./d"]})", R"("/a/c/d")"},
    {"join_keeps_later_absolute_parts_inside", "join", R"({"paths":["/a","/b"]})", R"("/a/b")"},
    {"join_of_nothing_is_here", "join", R"({"paths":[]})", R"(".")"},
    {"resolve_stops_at_the_last_absolute", "resolve", R"({"paths":["/x","/a/b","../c/"]})", R"("/a/c")"},
    {"normalize_drops_dots", "normalize", R"({"path":"/a/./b/../c"})", R"("/a/c")"},
    {"normalize_of_empty_is_here", "normalize", R"({"path":""})", R"(".")"},
    {"dirname_of_nested", "dirname", R"({"path":"/a/b/c.pdf"})", R"("/a/b")"},
    {"dirname_ignores_trailing_slash", "dirname", R"({"path":"/a/b/"})", R"("/a")"},
    {"dirname_of_bare_name", "dirname", R"({"path":"c.pdf"})", R"(".")"},
    {"dirname_of_root", "dirname", R"({"path":"/"})", R"("/")"},
    {"basename_strips_folder", "basename", R"({"path":"/a/Auszug.PDF"})", R"("Auszug.PDF")"},
    {"basename_strips_given_ext", "basename", R"({"path":"/a/Auszug.pdf","ext":".pdf"})", R"("Auszug")"},
    {"basename_keeps_name_that_is_only_ext", "basename", R"({"path":"/a/.pdf","ext":".pdf"})", R"(".pdf")"},
    {"extname_of_file", "extname", R"({"path":"/a/b.tar.gz"})", R"(".gz")"},
    {"extname_of_dotfile_is_empty", "extname", R"({"path":"/a/.bashrc"})", R"("")"},
    {"is_absolute_yes", "is_absolute", R"({"path":"/a"})", "true"},
    {"is_absolute_no", "is_absolute", R"({"path":"a/b"})", "false"},
    {"app_data_folder", "resolve_directory", R"({"directory":14})", R"("/xdg/data/com.example.paths")"},
    {"app_config_folder_and_path", "resolve_directory", R"({"directory":13,"path":"x/../y.json"})",
     R"("/xdg/config/com.example.paths/y.json")"},
    {"home_folder", "resolve_directory", R"({"directory":21})", R"("/home/anna")"},
    {"unknown_folder", "resolve_directory", R"({"directory":99})", "unknown base directory 99", false},
    {"paths_must_be_texts", "join", R"({"paths":["a",1]})",
     "invalid args `paths` for command `plugin:path|join`: expected a list of texts", false},
};

class PathCommands : public testing::TestWithParam<PathCommandCase> {};

TEST_P(PathCommands, MatchTable) {
  // Set before the driver is built, so resolve_directory sees them. For example, the app data
  // folder for com.example.paths comes out as /xdg/data/com.example.paths.
  setenv("HOME", "/home/anna", 1);
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  AppContext context;
  context.identifier = "com.example.paths";
  // The same full name is both granted and called, so each case is allowed exactly the command it
  // tests.
  const std::string command = std::string("plugin:path|") + GetParam().command;
  context.capability = testing_facilities::granting({command});
  testing_facilities::FacilityDriver driver(std::move(context), {});
  auto answer = driver.call(command, json::parse(GetParam().args));
  // The XDG variables are cleared as soon as the answer is in; HOME stays as set.
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  // Streaming the value shows the reply or refusal whenever ok does not match.
  EXPECT_EQ(answer.ok, GetParam().ok) << answer.value;
  if (GetParam().ok) {
    EXPECT_EQ(answer.value, json::parse(GetParam().reply));
  } else {
    EXPECT_EQ(answer.error(), GetParam().reply);
  }
}
// Each instance is named after its row, so a failure points at the case by name.
INSTANTIATE_TEST_SUITE_P(All, PathCommands, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::framework
