/*
 * Tests write_export_file in a temporary folder. It creates or overwrites the target and reports a
 * failure as the German write message plus the system text and its os error number. After both
 * success and failure the folder holds only the target, if anything.
 */
#include "finance/export_file.h"

#include <gtest/gtest.h>

#include "support/special_file.h"
#include "support/temp_dir.h"

namespace morvane::finance {
namespace {

using testing_support::entries_in;
using testing_support::read_file;
using testing_support::TempDir;

TEST(WriteExportFile, CreatesOrReplacesTheTargetAndLeavesNothingElse) {
  TempDir dir;
  ASSERT_TRUE(write_export_file(dir / "export.csv", "eins").ok());
  EXPECT_EQ(read_file(dir / "export.csv"), "eins");
  ASSERT_TRUE(write_export_file(dir / "export.csv", "zwei").ok());
  EXPECT_EQ(read_file(dir / "export.csv"), "zwei");
  // One entry after two writes: nothing is left beside the target.
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WriteExportFile, MissingFolderFailsWithTheWriteMessage) {
  TempDir dir;
  auto result = write_export_file(dir / "fehlt" / "export.csv", "x");
  ASSERT_FALSE(result.ok());
  // Prefix, the system's text for the failure and "(os error N)", here 2 for a missing folder; no
  // file is created.
  EXPECT_EQ(result.error().text, "Datei konnte nicht geschrieben werden: No such file or directory (os error 2)");
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(WriteExportFile, AFolderAtThePathIsRefusedAndKept) {
  TempDir dir;
  std::filesystem::create_directory(dir / "export.csv");
  auto result = write_export_file(dir / "export.csv", "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text, "Datei konnte nicht geschrieben werden: Is a directory (os error 21)");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "export.csv"));
  // The folder at the path survives, and nothing is added beside it.
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

}  // namespace
}  // namespace morvane::finance
