// The file commands through the application, as the front end calls them, in a temporary data
// folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "base/file.h"
#include "base/test_build.h"
#include "facility_driver.h"
#include "support/temp_dir.h"

namespace morvane::framework {
namespace {

using nlohmann::json;
using testing_facilities::FacilityDriver;
namespace fs = std::filesystem;

// plugin:resources|close is included so an opened file can be closed through its resource id.
const std::initializer_list<std::string> kFsCommands = {"plugin:fs|exists",
                                                        "plugin:fs|mkdir",
                                                        "plugin:fs|open",
                                                        "plugin:fs|read_dir",
                                                        "plugin:fs|read_file",
                                                        "plugin:fs|write_file",
                                                        "plugin:fs|read_text_file",
                                                        "plugin:fs|read_text_file_lines",
                                                        "plugin:fs|read_text_file_lines_next",
                                                        "plugin:fs|write",
                                                        "plugin:resources|close"};

class FileCommands : public testing::Test {
 protected:
  FileCommands() {
    // Pointing XDG_DATA_HOME at the temporary folder before the driver is built places the
    // application's data folder at tmp_/com.example.files.
    setenv("XDG_DATA_HOME", tmp_.path().c_str(), 1);
    AppContext context;
    context.identifier = "com.example.files";
    context.capability = testing_facilities::granting(kFsCommands);
    driver_ = std::make_unique<FacilityDriver>(std::move(context), std::initializer_list<const char*>{"fs"});
    // The data folder is created here, so the commands find an existing folder.
    data_ = tmp_ / "com.example.files";
    fs::create_directories(data_);
  }
  // Unset again so that later tests do not inherit the temporary data folder.
  ~FileCommands() override { unsetenv("XDG_DATA_HOME"); }

  testing_facilities::Answer call(const std::string& command, json args) {
    return driver_->call("plugin:fs|" + command, std::move(args));
  }
  std::string in_data(const std::string& name) const { return (data_ / name).string(); }

  testing_support::TempDir tmp_;
  std::unique_ptr<FacilityDriver> driver_;
  fs::path data_;
};

TEST_F(FileCommands, BytesGoInAndComeOutAsBytes) {
  // 0 and bytes above 0x7f show that the body passes through with no text conversion.
  std::vector<uint8_t> body = {0, 1, 2, 0x7f, 0x80, 0xff};
  // options is passed as the string "{}" here, while the later calls pass it as an object.
  auto written = driver_->call_bytes("plugin:fs|write_file", body, {{"path", in_data("a.bin")}, {"options", "{}"}});
  ASSERT_TRUE(written.ok) << written.value;
  auto read = call("read_file", {{"path", in_data("a.bin")}});
  ASSERT_TRUE(read.bytes) << read.value;
  EXPECT_EQ(*read.bytes, body);
  // A list of byte values and a base folder (the application's data folder) work too.
  EXPECT_TRUE(call("write_file", {{"path", "b.bin"}, {"data", {65, 66}}, {"options", {{"baseDir", 14}}}}).ok);
  EXPECT_EQ(testing_support::read_file(data_ / "b.bin"), "AB");
  auto by_url = call("read_text_file", {{"path", "file://" + in_data("b.bin")}});
  EXPECT_EQ(by_url.value, "AB");
}

TEST_F(FileCommands, TextIsReadAsUtf8WithBrokenBytesReplaced) {
  // The lone 0xff byte comes back as U+FFFD; the line reader strips CRLF, keeps the empty line,
  // and yields a last line that has no break.
  testing_support::write_file(data_ / "t.txt",
                              "Gr\xc3\xbc\xc3\x9f"
                              "e \xff\nzweite\r\n\ndritte");
  EXPECT_EQ(call("read_text_file", {{"path", in_data("t.txt")}}).value, "Grüße \xEF\xBF\xBD\nzweite\r\n\ndritte");
  auto rid = call("read_text_file_lines", {{"path", in_data("t.txt")}});
  ASSERT_TRUE(rid.ok && rid.value.is_number()) << rid.value;
  std::vector<json> lines;
  // Five reads: four lines, then null at the end.
  for (int i = 0; i < 5; ++i) lines.push_back(call("read_text_file_lines_next", {{"rid", rid.value}}).value);
  EXPECT_EQ(lines, (std::vector<json>{"Grüße \xEF\xBF\xBD", "zweite", "", "dritte", nullptr}));
  // The reader closed itself at the end.
  auto after = call("read_text_file_lines_next", {{"rid", rid.value}});
  EXPECT_FALSE(after.ok);
  EXPECT_EQ(after.error(), "resource id " + rid.value.dump() + " is invalid");
}

TEST_F(FileCommands, WriteOptionsDecideAboutExistingAndMissingFiles) {
  const std::string file = in_data("w.txt");
  // With create false, a missing file is an error whose text contains "does not exist".
  EXPECT_NE(call("write_file", {{"path", file}, {"data", "x"}, {"options", {{"create", false}}}})
                .error()
                .find("does not exist"),
            std::string::npos);
  // 0600 is octal; only the permission bits are compared afterwards.
  EXPECT_TRUE(call("write_file", {{"path", file}, {"data", "eins"}, {"options", {{"mode", 0600}}}}).ok);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // createNew on an existing file fails with the system's "File exists" text.
  EXPECT_NE(call("write_file", {{"path", file}, {"data", "x"}, {"options", {{"createNew", true}}}})
                .error()
                .find("File exists"),
            std::string::npos);
  // After the append, a plain write replaces the whole content, so only "drei" remains.
  EXPECT_TRUE(call("write_file", {{"path", file}, {"data", " zwei"}, {"options", {{"append", true}}}}).ok);
  EXPECT_TRUE(call("write_file", {{"path", file}, {"data", "drei"}}).ok);
  EXPECT_EQ(testing_support::read_file(file), "drei");
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // a replaced file keeps its mode
  EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1);  // no temporary left
}

#ifdef MORVANE_TEST_HOOKS
TEST_F(FileCommands, AFailedReplaceLeavesTheOldContent) {
  testing_support::write_file(data_ / "konto.csv", "alt");
  // The hook is switched on only around this one call and reset with nullopt, so later writes in
  // the process are unaffected.
  fail_writes_after_for_testing(2);
  auto failed = call("write_file", {{"path", in_data("konto.csv")}, {"data", "neuer Inhalt"}});
  fail_writes_after_for_testing(std::nullopt);
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error().find("No space left on device"), std::string::npos) << failed.value;
  EXPECT_EQ(testing_support::read_file(data_ / "konto.csv"), "alt");
  EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1);  // no temporary left
}
#endif

TEST_F(FileCommands, OpenedFilesTakeWritesUntilClosed) {
  auto rid = call("open", {{"path", in_data("log.txt")}, {"options", {{"write", true}, {"create", true}}}});
  ASSERT_TRUE(rid.ok) << rid.value;
  // write answers with the number of bytes written: 2, then 1.
  EXPECT_EQ(driver_->call_bytes("plugin:fs|write", {'a', 'b'}, {{"rid", rid.value}}).value, 2);
  EXPECT_EQ(call("write", {{"rid", rid.value}, {"data", "c"}}).value, 1);
  EXPECT_TRUE(driver_->call("plugin:resources|close", {{"rid", rid.value}}).ok);
  // Once the resource is closed, its id is refused.
  EXPECT_FALSE(call("write", {{"rid", rid.value}, {"data", "d"}}).ok);
  EXPECT_EQ(testing_support::read_file(data_ / "log.txt"), "abc");
}

TEST_F(FileCommands, FoldersAreMadeAndListed) {
  // Without recursive the missing parent makes mkdir fail; with recursive, making an existing
  // folder again still succeeds.
  EXPECT_FALSE(call("mkdir", {{"path", in_data("a/b")}}).ok);  // the parent is missing
  EXPECT_TRUE(call("mkdir", {{"path", in_data("a/b")}, {"options", {{"recursive", true}}}}).ok);
  EXPECT_TRUE(call("mkdir", {{"path", in_data("a/b")}, {"options", {{"recursive", true}}}}).ok);
  testing_support::write_file(data_ / "a" / "z.txt", "");
  EXPECT_EQ(call("exists", {{"path", in_data("a/b")}}).value, true);
  EXPECT_EQ(call("exists", {{"path", in_data("nope")}}).value, false);
  auto listing = call("read_dir", {{"path", in_data("a")}});
  // The array comparison is order-sensitive, so b must come before z.txt.
  EXPECT_EQ(listing.value, json::parse(R"([{"isDirectory":true,"isFile":false,"isSymlink":false,"name":"b"},
                                           {"isDirectory":false,"isFile":true,"isSymlink":false,"name":"z.txt"}])"));
}

TEST_F(FileCommands, NothingOutsideTheScopeIsTouched) {
  testing_support::write_file(tmp_ / "outside.txt", "geheim");
  const std::string outside = (tmp_ / "outside.txt").string();
  struct Case {
    const char* command;
    json args;
  };
  // The cases cover absolute paths outside the data folder, a ".." escape from inside it, listing
  // the parent folder, and creating a folder beside it.
  const Case cases[] = {
      {"read_file", {{"path", outside}}},
      {"read_text_file", {{"path", outside}}},
      {"exists", {{"path", outside}}},
      {"write_file", {{"path", outside}, {"data", "x"}}},
      {"write_file", {{"path", in_data("../outside.txt")}, {"data", "x"}}},
      {"open", {{"path", outside}, {"options", {{"write", true}}}}},
      {"read_dir", {{"path", tmp_.path().string()}}},
      {"mkdir", {{"path", (tmp_ / "made").string()}}},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_NE(answer.error().find("is not allowed"), std::string::npos) << c.command << ": " << answer.value;
  }
  // After the refusals the outside file still holds its old text, and no folder was made.
  EXPECT_EQ(testing_support::read_file(tmp_ / "outside.txt"), "geheim");
  EXPECT_FALSE(fs::exists(tmp_ / "made"));
  // A relative path with no base directory fails in argument reading, not in the scope check.
  EXPECT_EQ(call("read_file", {{"path", "relative.txt"}}).error(),
            "invalid args `path` for command `plugin:fs|read_file`: a path must be absolute unless a base directory "
            "is given");
}

// read_file and menu|new are both granted, but only the fs plugin is loaded.
TEST(FrameworkCommands, TheCheckComesBeforeAnyArgumentAndMissingFacilitiesSaySo) {
  AppContext context;
  context.capability = testing_facilities::granting({"plugin:fs|read_file", "plugin:menu|new"});
  FacilityDriver driver(std::move(context), {"fs"});
  // Malformed arguments from a caller without the grant: refused by the check, not by the reader.
  auto other = driver.call("plugin:fs|read_file", json::array({1}), {"other", "other", true});
  EXPECT_EQ(other.error(), "Command plugin:fs|read_file not allowed by ACL");
  // The same window with its last caller field false is refused as well.
  EXPECT_EQ(driver.call("plugin:fs|read_file", json::object(), {"main", "main", false}).error(),
            "Command plugin:fs|read_file not allowed by ACL");
  // A command that is granted but whose plugin is not loaded reports that it is not supported.
  EXPECT_EQ(driver.call("plugin:menu|new").error(), "Command plugin:menu|new is not supported on this system");
  // A granted caller with no path gets the argument error instead.
  EXPECT_EQ(driver.call("plugin:fs|read_file", json::object()).error(),
            "invalid args `path` for command `plugin:fs|read_file`: a text is required");
}

}  // namespace
}  // namespace morvane::framework
