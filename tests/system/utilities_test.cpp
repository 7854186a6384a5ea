/*
 * Tests the system utilities against real files, environment variables and processes: the device
 * id hash and where its user name comes from, whole-file reads and writes with their error texts,
 * the refusal of special files, of the program's own streams and of paths holding NUL, base64
 * decoding into a file, white-space stripping and launching an external URL handler. Each test
 * works inside its own TempDir, and ScopedEnv and the FakeUrlHandler fixture change the
 * environment only for one test. The full-disk sweep is compiled only when MORVANE_TEST_HOOKS is
 * defined.
 */
#include "system/utilities.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "base/test_build.h"
#include "support/special_file.h"
#include "support/temp_dir.h"

namespace morvane::system {
namespace {

using testing_support::entries_in;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Sets or unsets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before setenv, because the pointer getenv returns may not survive the
  // change; name_ is kept only as a pointer, so the caller's string must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string host() {
  // The last byte is never handed to gethostname, so the result is NUL-terminated even when the
  // host name fills the buffer.
  char buffer[256] = {};
  ::gethostname(buffer, sizeof buffer - 1);
  return buffer;
}

TEST(DeviceId, HashesHostColonUser) {
  EXPECT_EQ(device_id_of("pc1", "anna"), "32c67b88d360091140f1ccb6ef70630a4e33fa4fc45df6f1cb9023b7078f6b9c");
  EXPECT_EQ(device_id_of("unknown", "unknown"), "e771e26e1ef56f0a69414a083b04cb8684b4e930056175db42f68a9aeffb5d86");
}

TEST(DeviceId, UserComesFromUsernameThenUserThenUnknown) {
  // USER stays bert for the whole test so that each inner block can check the fallback to it;
  // inner ScopedEnvs restore their variables as their blocks end.
  ScopedEnv user("USER", "bert");
  {
    ScopedEnv username("USERNAME", "anna");
    EXPECT_EQ(api_device_id(), device_id_of(host(), "anna"));
  }
  {
    ScopedEnv username("USERNAME", nullptr);
    EXPECT_EQ(api_device_id(), device_id_of(host(), "bert"));
    // Declared after the USERNAME override in the same block, so it is undone first: USER goes
    // back to bert, then USERNAME is restored.
    ScopedEnv no_user("USER", nullptr);
    EXPECT_EQ(api_device_id(), device_id_of(host(), "unknown"));
  }
  {
    // A USERNAME that is not valid UTF-8 is passed over as if it were unset, so USER is used.
    ScopedEnv not_utf8("USERNAME", "\xff\xfe");
    EXPECT_EQ(api_device_id(), device_id_of(host(), "bert"));
  }
}

TEST(DeviceId, IsStableAcrossCalls) { EXPECT_EQ(api_device_id(), api_device_id()); }

TEST(ReadBinaryFile, ReturnsEveryByte) {
  TempDir dir;
  write_file(dir / "empty", "");
  write_file(dir / "three", std::string("\x00\x0a\xff", 3));
  EXPECT_EQ(read_binary_file(dir / "empty").value(), std::vector<uint8_t>{});
  EXPECT_EQ(read_binary_file(dir / "three").value(), (std::vector<uint8_t>{0, 10, 255}));
}

TEST(ReadBinaryFile, FailuresCarryTheReadPrefixAndSystemText) {
  TempDir dir;
  EXPECT_EQ(read_binary_file(dir / "missing").error().text,
            "Datei konnte nicht gelesen werden: No such file or directory (os error 2)");
  // The folder exists, so this checks that a directory gives its own system text rather than the
  // missing-file one.
  EXPECT_EQ(read_binary_file(dir.path()).error().text,
            "Datei konnte nicht gelesen werden: Is a directory (os error 21)");
}

TEST(WriteBinaryFile, TruncatesAnExistingLongerFile) {
  TempDir dir;
  write_file(dir / "f", "a much longer old content");
  ASSERT_TRUE(write_binary_file(dir / "f", {'n', 'e', 'w'}).ok());
  EXPECT_EQ(read_file(dir / "f"), "new");
}

TEST(WriteBinaryFile, MissingFolderIsTheSystemTextUnchanged) {
  TempDir dir;
  // Unlike reads, write errors carry no prefix, and the write must not create missing parent
  // folders.
  EXPECT_EQ(write_binary_file(dir / "no" / "f", {1}).error().text, "No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

#ifdef MORVANE_TEST_HOOKS
// One way of writing a file, so the full-disk sweep runs once for raw bytes and once for base64
// text.
struct FileWriter {
  const char* name;
  Result<void> (*write)(const std::filesystem::path& path, const std::string& content);
};
const FileWriter kFileWriters[] = {
    {"binary",
     [](const std::filesystem::path& path, const std::string& content) {
       return write_binary_file(path, std::vector<uint8_t>(content.begin(), content.end()));
     }},
    {"base64",
     [](const std::filesystem::path& path, const std::string& content) {
       std::string text;
       // One group per started three input bytes: 9000 bytes give 3000 groups, so this writer also
       // ends with 9000 bytes of n and the final comparison holds for both.
       for (size_t i = 0; i < content.size(); i += 3) text += "bm5u";  // "nnn"
       return write_base64_file(path, text);
     }},
};
class FileWriters : public ::testing::TestWithParam<FileWriter> {};

// A full disk after N bytes, N swept until the write succeeds: the old file stays whole and
// nothing is left beside it.
TEST_P(FileWriters, AFailedOverwriteKeepsTheOldFile) {
  TempDir dir;
  const std::string new_content(9'000, 'n');
  write_file(dir / "f", "the old content");
  // Steps of 1024 from zero put the failure at the start, in the middle and near the end of the
  // 9000 bytes; the loop ends at the first limit the write gets through.
  for (size_t n = 0;; n += 1024) {
    fail_writes_after_for_testing(n);
    auto written = GetParam().write(dir / "f", new_content);
    // The limit is cleared before any check, so read_file and a failing ASSERT do not run under it
    // and later tests are unaffected.
    fail_writes_after_for_testing(std::nullopt);
    if (written.ok()) break;
    EXPECT_EQ(written.error().text, "No space left on device (os error 28)");
    ASSERT_EQ(read_file(dir / "f"), "the old content") << "after " << n << " bytes";
    // Exactly one entry means no partial or temporary file was left beside f.
    ASSERT_EQ(entries_in(dir.path()), 1u) << "after " << n << " bytes";
  }
  EXPECT_EQ(read_file(dir / "f"), new_content);
  EXPECT_EQ(entries_in(dir.path()), 1u);
}
// The name field becomes each instance's suffix, for example
// All/FileWriters.AFailedOverwriteKeepsTheOldFile/binary.
INSTANTIATE_TEST_SUITE_P(All, FileWriters, ::testing::ValuesIn(kFileWriters),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// Only regular files: a pipe without a writer would hold the console for good, "/dev/zero" would
// fill the memory, a pipe or terminal behind "/dev/stdout" would take bytes that read as replies.
// The writes go to a device made in the test's folder: one that wrongly replaced it would spoil
// nothing else.
TEST(FileUtilities, SpecialFilesAreRefusedAtOnce) {
  TempDir dir;
  std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    EXPECT_EQ(read_binary_file(path).error().text, "Datei konnte nicht gelesen werden: Not a regular file") << path;
  }
  const auto device = testing_support::make_special_file(testing_support::SpecialKind::kDevice, dir.path(), "null");
  for (const std::string& path : {fifo, device.string()}) {
    const auto before = testing_support::identity_of(path);
    EXPECT_EQ(write_binary_file(path, {'x'}).error().text, "Not a regular file") << path;
    EXPECT_EQ(write_base64_file(path, "QUJD").error().text, "Not a regular file") << path;
    // The identity taken before the writes must still match afterwards, so neither writer may
    // replace or recreate the path.
    EXPECT_EQ(testing_support::identity_of(path), before) << path;
  }
}

TEST(ReadBinaryFile, RefusesAFileOverTheLimit) {
  TempDir dir;
  write_file(dir / "big", "");
  // truncate makes the file one byte over kReadLimitBytes (64 MiB) without storing data, so the
  // test costs no real disk space.
  ASSERT_EQ(::truncate((dir / "big").c_str(), static_cast<off_t>(kReadLimitBytes) + 1), 0);  // sparse
  EXPECT_EQ(read_binary_file(dir / "big").error().text,
            "Datei konnte nicht gelesen werden: File too large (more than 67108864 bytes)");
}

// The console's own output may be a regular file; what is written there would read as replies.
TEST(WriteBinaryFile, TheProgramsOwnStreamsAreRefused) {
  TempDir dir;
  write_file(dir / "input", "the console's input");
  // stdin is saved and then pointed at the file, which makes that file one of the program's own
  // streams; it is restored before the expectations so that a failing check cannot leave the
  // process reading from the file.
  int saved = ::dup(STDIN_FILENO);
  int input = ::open((dir / "input").c_str(), O_RDONLY);
  ASSERT_GE(::dup2(input, STDIN_FILENO), 0);
  auto written = write_binary_file(dir / "input", {'x'});
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ::close(input);
  EXPECT_EQ(written.error().text, kOwnStreamText);
  EXPECT_EQ(read_file(dir / "input"), "the console's input");
}

// A NUL would end the C string the system sees: "f\0.bak" must not reach the file "f".
TEST(FilePaths, NulInsideIsRefusedAndNoOtherFileIsTouched) {
  TempDir dir;
  write_file(dir / "f", "old");
  // std::string(1, '\0') is needed because a string literal would end at the NUL; the full value
  // is the path of f, then NUL, then ".bak".
  std::string cut = (dir / "f").string() + std::string(1, '\0') + ".bak";
  EXPECT_EQ(read_binary_file(cut).error().text, "Datei konnte nicht gelesen werden: Invalid argument (os error 22)");
  EXPECT_EQ(write_binary_file(cut, {'n', 'e', 'w'}).error().text, "Invalid argument (os error 22)");
  EXPECT_EQ(write_base64_file(cut, "QUJD").error().text, "Invalid argument (os error 22)");
  // f still holds old, so none of the three calls cut the path at the NUL and reached f.
  EXPECT_EQ(read_file(dir / "f"), "old");
}

struct Base64Case {
  const char* name;
  std::string_view text;
  std::optional<std::string_view> bytes;  // none: decoding fails
  // Expected error text, used only when bytes is none.
  const char* error = "";
};
// These cases pin down the decoder's leniency: white space anywhere is dropped, padding is
// optional, the first = ends decoding without checking what follows, unused low bits are ignored,
// and one leftover character yields no byte; only the standard alphabet is accepted, and a bad
// character is shown whole even when it takes several bytes.
const Base64Case kBase64Cases[] = {
    {"full_group", "QUJD", "ABC"},
    {"two_lines", "QUJD\nRA==", "ABCD"},
    {"blanks_tabs_and_wide_spaces_anywhere", " Q U\tJ\r\nD\u3000\u00a0", "ABC"},
    {"padded_single_byte", "QQ==", "A"},
    {"unpadded_single_byte", "QQ", "A"},
    {"three_leftover_give_two_bytes", "QUI", "AB"},
    {"one_leftover_gives_nothing", "Q", ""},
    {"empty", "", ""},
    {"first_padding_ends_everything", "QQ==QUJD", "A"},
    {"garbage_after_padding_is_not_checked", "QQ=*-_", "A"},
    {"low_bits_not_checked", "QR==", "A"},
    {"whole_alphabet", "+/9z", std::string_view("\xfb\xff\x73", 3)},
    {"asterisk", "QU*D", std::nullopt, "Invalid base64 char: *"},
    {"url_safe_hyphen", "QU-D", std::nullopt, "Invalid base64 char: -"},
    {"url_safe_underscore", "QU_D", std::nullopt, "Invalid base64 char: _"},
    {"non_ascii_shown_whole", "QU\u00e4D", std::nullopt, "Invalid base64 char: \u00e4"},
    {"zero_width_space_is_not_white", "QU\u200bJD", std::nullopt, "Invalid base64 char: \u200b"},
};
class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, WritesTheDecodedBytesOrNothing) {
  const auto& c = GetParam();
  TempDir dir;
  auto written = write_base64_file(dir / "out", std::string(c.text));
  if (c.bytes) {
    ASSERT_TRUE(written.ok()) << written.error().text;
    EXPECT_EQ(read_file(dir / "out"), *c.bytes);
  } else {
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().text, c.error);
    // A decoding error must not create the file at all, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
}
INSTANTIATE_TEST_SUITE_P(All, Base64, ::testing::ValuesIn(kBase64Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteBase64File, DecodingErrorLeavesAnExistingFileAlone) {
  TempDir dir;
  write_file(dir / "out", "keep");
  EXPECT_FALSE(write_base64_file(dir / "out", "QU*D").ok());
  EXPECT_EQ(read_file(dir / "out"), "keep");
}

TEST(StripWhitespace, RemovesExactlyTheWhiteSpaceProperty) {
  // U+200B is kept because it lacks the White_Space property, even though it is invisible.
  EXPECT_EQ(strip_whitespace(" a\u00a0b\u3000c\u200b\t"), "abc\u200b");
  std::string all_white =
      "\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a"
      "\u2028\u2029\u202f\u205f\u3000";
  EXPECT_EQ(strip_whitespace(all_white), "");
  // Format and control characters such as U+180E, U+FEFF and 0x1F are also kept.
  EXPECT_EQ(strip_whitespace("\u180e\u200b\u2060\ufeff\x1f"), "\u180e\u200b\u2060\ufeff\x1f");
  EXPECT_EQ(strip_whitespace(""), "");
}

// A stand-in URL handler on PATH that records its arguments (NUL-separated) and where its
// standard output went, then exits.
class FakeUrlHandler : public ::testing::Test {
 protected:
  // The script checks whether its stdout is the same file as /dev/null and records that, then
  // writes its arguments to args.tmp and renames it, so args appears only when complete and
  // recorded_args never reads half a file.
  void SetUp() override {
    std::string script =
        "#!/bin/sh\n"
        "if [ /proc/$$/fd/1 -ef /dev/null ]; then out=null; else out=other; fi\n"
        "echo $out > '" +
        (dir_ / "stdout").string() +
        "'\n"
        "printf '%s\\0' \"$@\" > '" +
        (dir_ / "args.tmp").string() +
        "'\n"
        "mv '" +
        (dir_ / "args.tmp").string() + "' '" + (dir_ / "args").string() + "'\n";
    write_file(dir_ / "xdg-open", script);
    ::chmod((dir_ / "xdg-open").c_str(), 0755);
    const char* old_path = std::getenv("PATH");
    // The test folder goes first on PATH so this xdg-open is found before any other; when PATH is
    // unset, /usr/bin:/bin is used so sh and mv are still found.
    path_.emplace("PATH", (dir_.path().string() + ":" + (old_path ? old_path : "/usr/bin:/bin")).c_str());
  }

  // The recorded arguments, once the handler has run (it runs on its own; we only wait for it).
  std::string recorded_args() {
    // Polls up to 1000 times at 10 ms, about ten seconds, because the handler runs detached and
    // may not have written yet.
    for (int i = 0; i < 1000 && !std::filesystem::exists(dir_ / "args"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return read_file(dir_ / "args");
  }

  TempDir dir_;
  // Declared after dir_, so it is destroyed first and PATH is restored before the folder holding
  // the script is removed.
  std::optional<ScopedEnv> path_;
};

// Children of this process that have ended but were not reaped.
int zombie_children() {
  int zombies = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // Each thread lists its child pids in its children file; a child's state is read after the
    // last ')' because the command name in parentheses may itself hold ')' or spaces, and Z there
    // marks a zombie.
    std::istringstream children(read_file(task.path() / "children"));
    for (std::string pid; children >> pid;) {
      std::string stat = read_file("/proc/" + pid + "/stat");
      auto close = stat.rfind(')');
      if (close != std::string::npos && stat.compare(close, 3, ") Z") == 0) ++zombies;
    }
  }
  return zombies;
}

TEST_F(FakeUrlHandler, HandsTheUrlOverAsOneArgumentWithoutAShell) {
  // The URL holds spaces, quotes, a pipe, a semicolon and command substitutions; if a shell read
  // it, the arguments would be split or pwned would be created.
  std::string url = "https://example.test/a b?x=1&y='2'|\"3\";touch " + (dir_ / "pwned").string() + "$(id)`id`";
  ASSERT_TRUE(open_external_url(url).ok());
  // Exactly one argument, followed by its NUL, equal to the URL.
  EXPECT_EQ(recorded_args(), url + std::string(1, '\0'));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
  EXPECT_EQ(read_file(dir_ / "stdout"), "null\n");
  int zombies = zombie_children();
  // The handler may still be exiting, so zombies are polled for up to about ten seconds before the
  // test requires that the child was reaped.
  for (int i = 0; i < 1000 && zombies > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = zombie_children();
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(FakeUrlHandler, UrlHoldingNulIsRefusedAndNothingStarts) {
  std::string url = "https://example.test/" + std::string(1, '\0') + "rest";
  EXPECT_EQ(open_external_url(url).error().text, "Invalid argument (os error 22)");
  // A later call must still work, and args holds only this URL, so the refused call started
  // nothing.
  ASSERT_TRUE(open_external_url("https://example.test/after").ok());
  EXPECT_EQ(recorded_args(), "https://example.test/after" + std::string(1, '\0'));
}

TEST(OpenExternalUrl, MissingHandlerIsTheSystemText) {
  TempDir empty;
  // An empty folder as the whole PATH leaves no xdg-open to be found.
  ScopedEnv path("PATH", empty.path().c_str());
  EXPECT_EQ(open_external_url("https://example.test").error().text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace morvane::system
