#include "base/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Sets the process's umask for one test and puts the old one back.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

struct ModeCase {
  const char* name;
  std::optional<mode_t> existing;  // the target's mode; nothing: there is no target yet
  mode_t umask;
  mode_t result;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
const ModeCase kModeCases[] = {
    {"private_target_stays_private", 0600, 022, 0600},
    {"shared_target_stays_shared", 0644, 077, 0644},
    {"group_target_keeps_its_mode", 0640, 0, 0640},
    {"new_target_as_the_usual_umask_makes_it", std::nullopt, 022, 0644},
    {"new_target_as_a_strict_umask_makes_it", std::nullopt, 077, 0600},
    {"new_target_as_a_group_umask_makes_it", std::nullopt, 002, 0664},
    {"new_target_with_no_umask", std::nullopt, 0, 0666},
};
class Modes : public testing::TestWithParam<ModeCase> {};

// While the content is written, by the caller in parts or by a writer that reopens the file by
// name and truncates it (the XLSX writer), the new file is its owner's alone; only the result
// takes the target's mode (or the umask's, for a new file).
TEST_P(Modes, TheNewFileIsTheOwnersAloneUntilItTakesTheTargetsPlace) {
  const ModeCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir / "export.csv";
  if (c.existing) {
    write_file(target, "alt");
    ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
  }
  ScopedUmask mask(c.umask);
  auto file = ReplacementFile::create(target);
  ASSERT_TRUE(file.ok()) << file.error().text;
  const fs::path temp = file->temp_path();
  EXPECT_EQ(mode_of(temp), 0600u) << "as made";
  ASSERT_TRUE(file->write("erste Hälfte, ").ok());
  EXPECT_EQ(mode_of(temp), 0600u) << "half written";
  ASSERT_TRUE(file->write("zweite Hälfte").ok());
  EXPECT_EQ(mode_of(temp), 0600u) << "written";
  {
    int by_name = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(by_name, 0);
    ASSERT_EQ(::write(by_name, "neu", 3), 3);
    ::close(by_name);
  }
  EXPECT_EQ(mode_of(temp), 0600u) << "rewritten by name";
  if (c.existing) {
    EXPECT_EQ(mode_of(target), *c.existing) << "the target until the commit";
  }
  ASSERT_TRUE(file->commit().ok());
  EXPECT_EQ(read_file(target), "neu");
  EXPECT_EQ(mode_of(target), c.result);
  EXPECT_EQ(entries_in(dir.path()), 1u);
}
INSTANTIATE_TEST_SUITE_P(All, Modes, testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Links and files of a case; "@" at the start of a link's target stands for the test's folder.
struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // path, target; in this order
  std::vector<std::pair<std::string, std::string>> files;  // path, content
  const char* written;                                     // the path handed to the write
  const char* error;                                       // nullptr: the write succeeds
  const char* lands;                                       // where the new content is then
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
const LinkCase kLinkCases[] = {
    {"dangling_link_creates_its_target", {{"l.csv", "@/ziel.csv"}}, {}, "l.csv", nullptr, "ziel.csv"},
    {"dangling_link_into_a_missing_folder_fails",
     {{"l.csv", "@/fehlt/ziel.csv"}},
     {},
     "l.csv",
     "No such file or directory (os error 2)",
     nullptr},
    {"link_to_a_file_replaces_the_file",
     {{"l.csv", "@/ziel/echt.csv"}},
     {{"ziel/echt.csv", "alt"}},
     "l.csv",
     nullptr,
     "ziel/echt.csv"},
    {"relative_link_counts_from_its_own_folder",
     {{"sub/l.csv", "../ziel/echt.csv"}},
     {{"ziel/echt.csv", "alt"}},
     "sub/l.csv",
     nullptr,
     "ziel/echt.csv"},
    {"relative_dangling_link_creates_beside_itself",
     {{"sub/l.csv", "neu.csv"}},
     {},
     "sub/l.csv",
     nullptr,
     "sub/neu.csv"},
    {"chain_of_links_is_followed_to_its_end",
     {{"a.csv", "b.csv"}, {"b.csv", "sub/c.csv"}, {"sub/c.csv", "../ziel.csv"}},
     {{"ziel.csv", "alt"}},
     "a.csv",
     nullptr,
     "ziel.csv"},
    {"chain_ending_nowhere_creates_its_end",
     {{"a.csv", "b.csv"}, {"b.csv", "@/sub/c.csv"}},
     {{"sub/anderes.csv", "x"}},
     "a.csv",
     nullptr,
     "sub/c.csv"},
    {"loop_fails_as_the_system_does",
     {{"a.csv", "b.csv"}, {"b.csv", "a.csv"}},
     {},
     "a.csv",
     "Too many levels of symbolic links (os error 40)",
     nullptr},
    {"link_to_itself_fails_as_the_system_does",
     {{"a.csv", "a.csv"}},
     {},
     "a.csv",
     "Too many levels of symbolic links (os error 40)",
     nullptr},
};
class Links : public testing::TestWithParam<LinkCase> {};

// Writing through a link writes where the link leads, as opening it would; every link stays as
// it was, and nothing is left beside the file.
TEST_P(Links, AreWrittenThroughAndStay) {
  const LinkCase& c = GetParam();
  TempDir dir;
  for (const auto& [path, content] : c.files) {
    fs::create_directories((dir / path).parent_path());
    write_file(dir / path, content);
  }
  for (const auto& [path, target] : c.links) {
    fs::create_directories((dir / path).parent_path());
    fs::create_symlink(target[0] == '@' ? dir.path().string() + target.substr(1) : target, dir / path);
  }
  auto links_now = [&] {
    std::vector<std::string> targets;
    for (const auto& link : c.links) {
      std::error_code ec;
      targets.push_back(fs::read_symlink(dir / link.first, ec).string());
    }
    return targets;
  };
  const auto links_before = links_now();

  auto replaced = replace_whole_file(dir / c.written, "neu");
  if (c.error) {
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().text, c.error);
  } else {
    ASSERT_TRUE(replaced.ok()) << replaced.error().text;
    EXPECT_EQ(read_file(dir / c.lands), "neu");
  }
  EXPECT_EQ(links_now(), links_before);
  for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(dir / link.first)) << link.first;
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    if (!entry.is_symlink() && entry.is_regular_file()) ++files;
  }
  const bool created =
      !c.error && std::none_of(c.files.begin(), c.files.end(), [&](const auto& file) { return file.first == c.lands; });
  EXPECT_EQ(files, c.files.size() + (created ? 1 : 0));
  EXPECT_FALSE(fs::exists(dir / "fehlt"));
}
INSTANTIATE_TEST_SUITE_P(All, Links, testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
// Without the system's random source every new file still gets a name of its own: many at once
// for one target, each found at its first attempt or a later one.
TEST(ReplacementFile, NamesStayNewWithoutTheRandomSource) {
  TempDir dir;
  fail_random_names_for_testing(true);
  std::vector<ReplacementFile> open;
  open.reserve(40);
  std::set<fs::path> names;
  for (int i = 0; i < 40; ++i) {
    auto file = ReplacementFile::create(dir / "f");
    ASSERT_TRUE(file.ok()) << "file " << i << ": " << file.error().text;
    names.insert(file->temp_path());
    open.push_back(std::move(*file));
  }
  fail_random_names_for_testing(false);
  EXPECT_EQ(names.size(), 40u);
  EXPECT_EQ(entries_in(dir.path()), 40u);
  open.clear();
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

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

// A mode that cannot be given ends the replacement before the new file takes the target's place:
// the failure it reports leaves an old file with its content and mode, and no new one.
TEST(ReplaceWholeFile, AModeThatCannotBeGivenKeepsTheOldFile) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an old file" : "where none stood");
    TempDir dir;
    const fs::path target = dir / "export.xlsx";
    if (existing) {
      write_file(target, "alt");
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    }
    fail_mode_change_for_testing(true);
    auto replaced = replace_whole_file(target, "neu");
    fail_mode_change_for_testing(false);
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().text, "Operation not permitted (os error 1)");
    EXPECT_EQ(entries_in(dir.path()), existing ? 1u : 0u);
    if (existing) {
      EXPECT_EQ(read_file(target), "alt");
      EXPECT_EQ(mode_of(target), 0640u);
    }
  }
}
#endif

}  // namespace
}  // namespace morvane
