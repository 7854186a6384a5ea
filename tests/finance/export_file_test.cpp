#include "finance/export_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace morvane::finance {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

size_t entries_in(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(WriteExportFile, CreatesOrReplacesTheTargetAndLeavesNothingElse) {
  TempDir dir;
  ASSERT_TRUE(write_export_file(dir / "export.csv", "eins").ok());
  EXPECT_EQ(read_file(dir / "export.csv"), "eins");
  ASSERT_TRUE(write_export_file(dir / "export.csv", "zwei").ok());
  EXPECT_EQ(read_file(dir / "export.csv"), "zwei");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WriteExportFile, MissingFolderFailsWithTheWriteMessage) {
  TempDir dir;
  auto result = write_export_file(dir / "fehlt" / "export.csv", "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text, "Datei konnte nicht geschrieben werden: No such file or directory (os error 2)");
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(WriteExportFile, AFolderAtThePathIsRefusedAndKept) {
  TempDir dir;
  std::filesystem::create_directory(dir / "export.csv");
  auto result = write_export_file(dir / "export.csv", "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text.rfind("Datei konnte nicht geschrieben werden: ", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "export.csv"));
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(ExportFile, UncommittedFileLeavesTheEarlierExportAlone) {
  TempDir dir;
  write_file(dir / "export.json", "alt");
  {
    auto file = ExportFile::create(dir / "export.json");
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->write("halb").ok());
  }  // a failure before commit
  EXPECT_EQ(read_file(dir / "export.json"), "alt");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(ExportFile, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  write_file(dir / "export.csv", "alt");
  ::chmod((dir / "export.csv").c_str(), 0640);
  ASSERT_TRUE(write_export_file(dir / "export.csv", "neu").ok());
  struct stat st {};
  ASSERT_EQ(::stat((dir / "export.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ExportFile, WritesThroughASymbolicLink) {
  TempDir dir;
  std::filesystem::create_directory(dir / "ziel");
  write_file(dir / "ziel" / "echt.csv", "alt");
  std::filesystem::create_symlink(dir / "ziel" / "echt.csv", dir / "link.csv");
  ASSERT_TRUE(write_export_file(dir / "link.csv", "neu").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.csv"));
  EXPECT_EQ(read_file(dir / "ziel" / "echt.csv"), "neu");
}

}  // namespace
}  // namespace morvane::finance
