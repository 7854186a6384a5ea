#include "base/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;

TEST(ReadAll, TheWholeFileOrTheSystemsError) {
  TempDir dir;
  testing_support::write_file(dir / "a", std::string(200'000, 'x') + "end");
  auto text = read_all(dir / "a");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->size(), 200'003u);
  EXPECT_EQ(read_all(dir / "missing").error().text, "No such file or directory (os error 2)");
  EXPECT_EQ(read_all(dir.path()).error().text, "Is a directory (os error 21)");
  EXPECT_EQ(read_all(dir / std::string("a\0b", 3)).error().text, "Invalid argument (os error 22)");
  EXPECT_EQ(read_all_bytes(dir / "a")->back(), 'd');
}

TEST(WriteFile, TruncatesAndWritesEveryByte) {
  TempDir dir;
  testing_support::write_file(dir / "f", "a much longer old content");
  ASSERT_TRUE(morvane::write_file(dir / "f", "new", 0644).ok());
  EXPECT_EQ(read_file(dir / "f"), "new");
  EXPECT_EQ(morvane::write_file(dir / "no" / "f", "x", 0644).error().kind, ErrorKind::kIo);
}

TEST(ReplaceFileDurably, LeavesNoTemporaryAndTheMode) {
  TempDir dir;
  ASSERT_TRUE(replace_file_durably(dir / "f", dir / "f.tmp", "content", 0600).ok());
  EXPECT_EQ(read_file(dir / "f"), "content");
  EXPECT_FALSE(fs::exists(dir / "f.tmp"));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

#ifdef MORVANE_TEST_HOOKS
// A write failing after N bytes, N swept from 0 until the call succeeds: the file holds the old
// content or the new one, never a part of either.
TEST(ReplaceFileDurably, AFailedWriteLeavesTheOldContent) {
  TempDir dir;
  const std::string old_content = "old content";
  const std::string new_content(5000, 'n');
  testing_support::write_file(dir / "f", old_content);
  for (size_t n = 0;; ++n) {
    fail_writes_after_for_testing(n);
    auto replaced = replace_file_durably(dir / "f", dir / "f.tmp", new_content, 0644);
    fail_writes_after_for_testing(std::nullopt);
    if (replaced.ok()) {
      EXPECT_EQ(n, new_content.size());
      EXPECT_EQ(read_file(dir / "f"), new_content);
      break;
    }
    EXPECT_EQ(replaced.error().text, "No space left on device (os error 28)");
    ASSERT_EQ(read_file(dir / "f"), old_content) << "after " << n << " bytes";
  }
}

TEST(WriteFile, AFailedWriteIsReportedNotHidden) {
  TempDir dir;
  fail_writes_after_for_testing(3);
  auto written = morvane::write_file(dir / "f", "abcdef", 0644);
  fail_writes_after_for_testing(std::nullopt);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().kind, ErrorKind::kIo);
  EXPECT_EQ(read_file(dir / "f"), "abc");
}
#endif

}  // namespace
}  // namespace morvane
