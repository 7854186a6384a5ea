/*
 * Checks that an FsScope built on a data folder admits paths inside that folder, inside the
 * folders and files allowed later, and nothing else. Paths through links count by where the links
 * lead. The fixture builds a temporary tree with links pointing both in and out. Each case turns a
 * relative path into an absolute, normalised one and asks the scope.
 */
#include "framework/facilities/fs_scope.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace morvane::framework {
namespace {

namespace fs = std::filesystem;

class Scope : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"data/sub", "data2", "picked/inner", "other"}) fs::create_directories(tmp_ / dir);
    testing_support::write_file(tmp_ / "other" / "secret.txt", "x");
    // link-out lies inside the data folder but leads to other, so a path through it begins with
    // data yet must be refused.
    fs::create_symlink(tmp_ / "other", tmp_ / "data" / "link-out");
    fs::create_symlink(tmp_ / "data", tmp_ / "data-link");
    scope_.allow_folder(tmp_ / "picked");
    scope_.allow_file(tmp_ / "other" / "chosen.csv");
  }
  // Normalising lexically turns data/../other/secret.txt into other/secret.txt before the scope
  // sees it, and an empty string becomes the temporary root itself.
  bool allowed(const std::string& relative) { return scope_.check((tmp_.path() / relative).lexically_normal()).ok(); }

  testing_support::TempDir tmp_;
  // Declared after tmp_, so the temporary folder exists when the scope is built from it.
  FsScope scope_{tmp_ / "data"};
};

TEST_F(Scope, ReachesTheDataFolderAndWhatWasPickedOnly) {
  struct Case {
    const char* path;
    bool allowed;
  };
  const Case cases[] = {
      {"data", true},
      {"data/finanz.sqlite", true},
      {"data/sub/new/deeper.txt", true},  // not there yet: writes may create it
      {"data-link/finanz.sqlite", true},  // the data folder through a link is the data folder
      {"data2/x", false},                 // a common prefix of the name is not the folder
      {"data/../other/secret.txt", false},
      {"data/link-out/secret.txt", false},  // a link inside leads outside
      {"picked", true},
      {"picked/inner/a.pdf", true},
      {"other/chosen.csv", true},
      {"other/chosen.csv.bak", false},  // a picked file, not its folder
      {"other/secret.txt", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed(c.path), c.allowed) << c.path;
  // A relative path is refused, whatever it names.
  EXPECT_FALSE(scope_.check("relative/path").ok());
}

TEST_F(Scope, TheRefusalNamesThePath) {
  auto refused = scope_.check(tmp_ / "other" / "secret.txt");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text, outside_scope_text(tmp_ / "other" / "secret.txt"));
  EXPECT_NE(refused.error().text.find("is not allowed"), std::string::npos);
}

TEST(ScopeWithoutDataFolder, ReachesOnlyWhatWasPicked) {
  FsScope scope(std::nullopt);
  EXPECT_FALSE(scope.check("/tmp").ok());
  scope.allow_folder("/tmp");
  EXPECT_TRUE(scope.check("/tmp/x").ok());
}

}  // namespace
}  // namespace morvane::framework
