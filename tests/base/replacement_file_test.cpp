#include "base/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/test_build.h"
#include "support/special_file.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing_support::entries_in;
using testing_support::identity_of;
using testing_support::make_special_file;
using testing_support::read_file;
using testing_support::SpecialKind;
using testing_support::TempDir;
using testing_support::write_file;

TEST(ReplaceWholeFile, CreatesOrReplacesTheTargetAndLeavesNothingElse) {
  TempDir dir;
  ASSERT_TRUE(replace_whole_file(dir / "f", "eins").ok());
  EXPECT_EQ(read_file(dir / "f"), "eins");
  ASSERT_TRUE(replace_whole_file(dir / "f", "zwei").ok());
  EXPECT_EQ(read_file(dir / "f"), "zwei");
  EXPECT_EQ(entries_in(dir.path()), 1u);
  EXPECT_EQ(replace_whole_file(dir / "fehlt" / "f", "x").error().text, "No such file or directory (os error 2)");
  EXPECT_EQ(replace_whole_file(dir / std::string("f\0.bak", 6), "x").error().text, "Invalid argument (os error 22)");
  EXPECT_EQ(read_file(dir / "f"), "zwei");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(ReplacementFile, UncommittedFileLeavesTheEarlierOneAlone) {
  TempDir dir;
  write_file(dir / "export.json", "alt");
  {
    auto file = ReplacementFile::create(dir / "export.json");
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->write("halb").ok());
  }  // a failure before commit
  EXPECT_EQ(read_file(dir / "export.json"), "alt");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(ReplacementFile, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  write_file(dir / "export.csv", "alt");
  ::chmod((dir / "export.csv").c_str(), 0640);
  ASSERT_TRUE(replace_whole_file(dir / "export.csv", "neu").ok());
  struct stat st {};
  ASSERT_EQ(::stat((dir / "export.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplacementFile, WritesThroughASymbolicLink) {
  TempDir dir;
  fs::create_directory(dir / "ziel");
  write_file(dir / "ziel" / "echt.csv", "alt");
  fs::create_symlink(dir / "ziel" / "echt.csv", dir / "link.csv");
  ASSERT_TRUE(replace_whole_file(dir / "link.csv", "neu").ok());
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(read_file(dir / "ziel" / "echt.csv"), "neu");
  EXPECT_EQ(entries_in(dir / "ziel"), 1u);
}

// The error text of replace_whole_file(path, "neu") as a user without root's rights sees it
// (root may write every file): run in a child that drops to the unprivileged "nobody".
std::string replaced_as_ordinary_user(const fs::path& path) {
  if (::geteuid() != 0) {
    auto replaced = replace_whole_file(path, "neu");
    return replaced.ok() ? "ok" : replaced.error().text;
  }
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string text = "cannot drop root";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      auto replaced = replace_whole_file(path, "neu");
      text = replaced.ok() ? "ok" : replaced.error().text;
    }
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

// A file the user may not write is not replaced behind its back: a rename would ignore its mode.
TEST(ReplacementFile, AReadOnlyFileIsRefusedAsOpeningItWouldBe) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);  // the folder is writable for everyone, the file for nobody
  write_file(dir / "f", "alt");
  ::chmod((dir / "f").c_str(), 0444);
  EXPECT_EQ(replaced_as_ordinary_user(dir / "f"), "Permission denied (os error 13)");
  EXPECT_EQ(read_file(dir / "f"), "alt");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

struct SpecialTarget {
  const char* name;
  SpecialKind kind;
  const char* error;
};
void PrintTo(const SpecialTarget& c, std::ostream* os) { *os << c.name; }
const SpecialTarget kSpecialTargets[] = {
    {"device", SpecialKind::kDevice, kNotRegularText},
    {"named_pipe", SpecialKind::kFifo, kNotRegularText},
    {"socket", SpecialKind::kSocket, kNotRegularText},
    {"folder", SpecialKind::kFolder, "Is a directory (os error 21)"},
};
class SpecialTargets : public testing::TestWithParam<SpecialTarget> {};

// Refused at once (a pipe without a reader is never opened), and the file stays what it was.
TEST_P(SpecialTargets, AreRefusedAndLeftAsTheyWere) {
  TempDir dir;
  const fs::path target = make_special_file(GetParam().kind, dir.path(), "target");
  ASSERT_FALSE(target.empty());
  const auto before = identity_of(target);
  const size_t entries = entries_in(dir.path());
  EXPECT_EQ(replace_whole_file(target, "data").error().text, GetParam().error);
  EXPECT_EQ(identity_of(target), before);
  EXPECT_EQ(entries_in(dir.path()), entries);
}

// The target is looked at again just before the rename: one that became a pipe or a folder while
// the content was written is not replaced either.
TEST_P(SpecialTargets, AreRefusedWhenTheyAppearWhileTheContentIsWritten) {
  if (GetParam().kind == SpecialKind::kDevice && ::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  TempDir dir;
  auto file = ReplacementFile::create(dir / "target");
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->write("data").ok());
  const fs::path target = make_special_file(GetParam().kind, dir.path(), "target");
  ASSERT_EQ(target, dir / "target");
  const auto before = identity_of(target);
  EXPECT_EQ(file->commit().error().text, GetParam().error);
  EXPECT_EQ(identity_of(target), before);
  { auto gone = std::move(*file); }
  EXPECT_EQ(entries_in(dir.path()), 1u);
}
INSTANTIATE_TEST_SUITE_P(All, SpecialTargets, testing::ValuesIn(kSpecialTargets),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef MORVANE_TEST_HOOKS
// A full disk after N bytes, N swept from 0 until the write succeeds: the target keeps its old
// content and nothing is left beside it.
TEST(ReplaceWholeFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string old_content = "old content";
  const std::string new_content(10'000, 'n');
  write_file(dir / "f", old_content);
  for (size_t n = 0;; n += 997) {
    fail_writes_after_for_testing(n);
    auto replaced = replace_whole_file(dir / "f", new_content);
    fail_writes_after_for_testing(std::nullopt);
    if (replaced.ok()) {
      EXPECT_GE(n, new_content.size());
      EXPECT_EQ(read_file(dir / "f"), new_content);
      break;
    }
    EXPECT_EQ(replaced.error().text, "No space left on device (os error 28)");
    ASSERT_EQ(read_file(dir / "f"), old_content) << "after " << n << " bytes";
    ASSERT_EQ(entries_in(dir.path()), 1u) << "after " << n << " bytes";
  }
  EXPECT_EQ(entries_in(dir.path()), 1u);
}
#endif

}  // namespace
}  // namespace morvane
