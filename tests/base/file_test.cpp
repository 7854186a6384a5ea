/*
 * Tests the whole-file helpers of base/file: read_all and read_all_bytes with their size limit,
 * write_file, replace_file_durably, copy_file_synced, copy_file_durably and
 * create_private_directories. Each test works in a fresh TempDir and compares both content and the
 * returned error text, "message (os error N)". Pipes, devices and folders must be refused with
 * kNotRegularText or the directory error, without blocking. With MORVANE_TEST_HOOKS,
 * fail_writes_after_for_testing makes writes fail after N bytes, and each sweep resets the hook
 * before its assertions so a failure cannot leave it set.
 */
#include "base/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/test_build.h"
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
  // If the path were cut at the NUL it would name the existing file "a" and succeed; EINVAL shows
  // the whole path is passed on.
  EXPECT_EQ(read_all(dir / std::string("a\0b", 3)).error().text, "Invalid argument (os error 22)");
  // The last byte is the "d" of "end", so the bytes form reads to the end too.
  EXPECT_EQ(read_all_bytes(dir / "a")->back(), 'd');
}

TEST(WriteFile, TruncatesAndWritesEveryByte) {
  TempDir dir;
  testing_support::write_file(dir / "f", "a much longer old content");
  // The shorter new text must truncate the longer old content.
  ASSERT_TRUE(morvane::write_file(dir / "f", "new", 0644).ok());
  EXPECT_EQ(read_file(dir / "f"), "new");
  // A missing parent folder is an I/O error.
  EXPECT_EQ(morvane::write_file(dir / "no" / "f", "x", 0644).error().kind, ErrorKind::kIo);
}

TEST(ReplaceFileDurably, LeavesNoTemporaryAndTheMode) {
  TempDir dir;
  // The second path is the temporary; it must be gone after success, and the target must have
  // exactly mode 0600.
  ASSERT_TRUE(replace_file_durably(dir / "f", dir / "f.tmp", "content", 0600).ok());
  EXPECT_EQ(read_file(dir / "f"), "content");
  EXPECT_FALSE(fs::exists(dir / "f.tmp"));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The kinds of file that a whole-file read or write refuses, each made fresh in the test's folder
// (or a device every system has). None may block the caller: a pipe has no other end here.
struct SpecialFile {
  const char* name;
  std::string (*make)(const TempDir& dir);
  // The exact text every refusing call must return.
  const char* error;
};
// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const SpecialFile& c, std::ostream* os) { *os << c.name; }

// The FIFO has no reader or writer, so a blocking open of it would wait forever; the test hangs
// unless the helpers refuse it without such an open.
std::string make_fifo(const TempDir& dir) {
  std::string path = (dir / "fifo").string();
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return path;
}

const SpecialFile kSpecialFiles[] = {
    {"named_pipe", make_fifo, kNotRegularText},
    {"zero_device", [](const TempDir&) { return std::string("/dev/zero"); }, kNotRegularText},
    {"null_device", [](const TempDir&) { return std::string("/dev/null"); }, kNotRegularText},
    {"folder", [](const TempDir& dir) { return dir.path().string(); }, "Is a directory (os error 21)"},
};

class SpecialFiles : public testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialFiles, AreRefusedWithoutWaiting) {
  TempDir dir;
  std::string path = GetParam().make(dir);
  EXPECT_EQ(read_all(path).error().text, GetParam().error);
  EXPECT_EQ(morvane::write_file(path, "data", 0600).error().text, GetParam().error);
  EXPECT_EQ(copy_file_synced(path, dir / "copy", 0600).error().text, GetParam().error);
  // As a copy target behind a missing source, the call still ends in kIo without blocking.
  EXPECT_EQ(copy_file_synced(dir / "missing", path, 0600).error().kind, ErrorKind::kIo);
}
INSTANTIATE_TEST_SUITE_P(All, SpecialFiles, testing::ValuesIn(kSpecialFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A reader on the other end makes the pipe writable; it is refused all the same, and gets nothing.
TEST(WriteFile, APipeWithAReaderIsRefusedAndGetsNothing) {
  TempDir dir;
  std::string path = make_fifo(dir);
  // Opening read-only with O_NONBLOCK succeeds without a writer and gives the pipe a reader, so a
  // write-side open would no longer wait.
  int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(morvane::write_file(path, "forged", 0600).error().text, kNotRegularText);
  char byte;
  // read returns 0 (end of file, no writer) only if write_file left no byte in the pipe.
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST(ReadAll, StopsAtItsLimit) {
  TempDir dir;
  testing_support::write_file(dir / "f", std::string(10, 'x'));
  EXPECT_EQ(read_all(dir / "f", 10)->size(), 10u);
  // The limit is inclusive: ten bytes pass a limit of 10, but a limit of 9 refuses them and names
  // the limit.
  EXPECT_EQ(read_all(dir / "f", 9).error().text, "File too large (more than 9 bytes)");
  EXPECT_EQ(read_all_bytes(dir / "f", 9).error().text, "File too large (more than 9 bytes)");
  // A sparse file costs nothing to make; the size is refused before any byte is read.
  ASSERT_EQ(::truncate((dir / "f").c_str(), static_cast<off_t>(kWholeFileReadLimit) + 1), 0);
  // One byte over kWholeFileReadLimit, which the message shows as 67108864 bytes, is refused.
  EXPECT_EQ(read_all(dir / "f").error().text, "File too large (more than 67108864 bytes)");
}

TEST(CopyFileDurably, ReplacesTheTargetWholeWithTheMode) {
  TempDir dir;
  testing_support::write_file(dir / "from", std::string(300'000, 'c'));
  testing_support::write_file(dir / "to", "old");
  // A 300,000-byte copy replaces the short old target whole; the temporary is then gone and the
  // mode is 0600.
  ASSERT_TRUE(copy_file_durably(dir / "from", dir / "to", dir / "to.tmp", 0600).ok());
  EXPECT_EQ(read_file(dir / "to"), std::string(300'000, 'c'));
  EXPECT_FALSE(fs::exists(dir / "to.tmp"));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "to").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CreatePrivateDirectories, MakesEveryMissingFolderPrivateAndTightensTheLastOne) {
  TempDir dir;
  auto mode = [](const fs::path& p) {
    struct stat info {};
    EXPECT_EQ(::stat(p.c_str(), &info), 0);
    return info.st_mode & 0777;
  };
  // Every folder created is 0700. A second call over an existing last folder at 0755 tightens it
  // back to 0700.
  ASSERT_TRUE(create_private_directories(dir / "a" / "b").ok());
  EXPECT_EQ(mode(dir / "a"), 0700u);
  EXPECT_EQ(mode(dir / "a" / "b"), 0700u);
  ASSERT_EQ(::chmod((dir / "a" / "b").c_str(), 0755), 0);
  ASSERT_TRUE(create_private_directories(dir / "a" / "b").ok());
  EXPECT_EQ(mode(dir / "a" / "b"), 0700u);
  testing_support::write_file(dir / "file", "");
  // A file in the way gives ENOTDIR.
  EXPECT_EQ(create_private_directories(dir / "file").error().text, "Not a directory (os error 20)");
}

#ifdef MORVANE_TEST_HOOKS
// A write failing after N bytes, N swept from 0 until the call succeeds: the file holds the old
// content or the new one, never a part of either.
TEST(ReplaceFileDurably, AFailedWriteLeavesTheOldContent) {
  TempDir dir;
  const std::string old_content = "old content";
  const std::string new_content(5000, 'n');
  testing_support::write_file(dir / "f", old_content);
  // n grows one byte at a time, and the first success must come at n equal to the content size, so
  // every partial length is tried.
  for (size_t n = 0;; ++n) {
    fail_writes_after_for_testing(n);
    auto replaced = replace_file_durably(dir / "f", dir / "f.tmp", new_content, 0644);
    fail_writes_after_for_testing(std::nullopt);
    if (replaced.ok()) {
      EXPECT_EQ(n, new_content.size());
      EXPECT_EQ(read_file(dir / "f"), new_content);
      break;
    }
    // The hooked failure reports ENOSPC.
    EXPECT_EQ(replaced.error().text, "No space left on device (os error 28)");
    ASSERT_EQ(read_file(dir / "f"), old_content) << "after " << n << " bytes";
  }
}

// The same sweep for a copy: the target is the old file or the whole copy.
TEST(CopyFileDurably, AFailedWriteLeavesTheOldTarget) {
  TempDir dir;
  const std::string content(70'000, 'n');
  testing_support::write_file(dir / "from", content);
  testing_support::write_file(dir / "to", "old");
  // n grows by 4093 each round, so for 70,000 bytes the first n that can succeed is 18 × 4093 =
  // 73,674.
  for (size_t n = 0;; n += 4093) {
    fail_writes_after_for_testing(n);
    auto copied = copy_file_durably(dir / "from", dir / "to", dir / "to.tmp", 0600);
    fail_writes_after_for_testing(std::nullopt);
    if (copied.ok()) {
      EXPECT_GE(n, content.size());
      EXPECT_EQ(read_file(dir / "to"), content);
      break;
    }
    ASSERT_EQ(read_file(dir / "to"), "old") << "after " << n << " bytes";
  }
}

// write_file writes in place, unlike the durable forms: a failure after 3 bytes leaves "abc" in
// the file and reports kIo.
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
