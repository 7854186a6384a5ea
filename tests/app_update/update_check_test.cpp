/*
 * Tests update_check_with. A build with an installer kind asks for the signed manifest and records
 * a pending update; when that path fails, or there is no installer kind, the call returns the
 * service's notice. Also tests how the language and channel are chosen, and which manifests
 * read_manifest refuses.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app_update/update_commands.h"
#include "app_update/update_manifest.h"
#include "json/writer.h"
#include "maker_fixture.h"

namespace morvane::app_update {
namespace {

using testing_maker::MakerTest;
using testing_maker::ScriptedReply;

// A URL on morvane.app, a host the fixture points at the fake server.
const std::string kPackageUrl = "https://morvane.app/releases/1.1.0/Morvane.AppImage";

// A package verified earlier for 1.0.9 sits in the slot. Finding 1.1.0 replaces the pending update
// and empties that slot, so the older bytes cannot be installed as the newer version.
TEST_F(MakerTest, CheckKeepsAFoundUpdate) {
  offer("1.1.0", kPackageUrl, "sig");
  **state_.package_bytes.lock() = VerifiedPackage{{"1.0.9", std::nullopt, kPackageUrl, "old"}, nullptr};
  auto reply = update_check_with(app_, state_, std::nullopt, settings_);
  ASSERT_TRUE(reply.ok()) << reply.error().text;
  // The mode is "install" and download_url is null, because the package is fetched later by
  // update_download.
  EXPECT_EQ(json::value_text(*reply),
            R"({"available":true,"download_url":null,"latest_version":"1.1.0","mode":"install",)"
            R"("release_notes":"Neu: Szenarien"})");
  EXPECT_EQ(**state_.pending_update.lock(), (PendingUpdate{"1.1.0", "Neu: Szenarien", kPackageUrl, "sig"}));
  EXPECT_FALSE(**state_.package_bytes.lock());
  // current_version comes from the build (1.0.3); the channel defaults to stable and the language
  // to de.
  EXPECT_EQ(server_.requests().at(0).target,
            "/v1/update/manifest?os=linux&arch=x86_64&bundle=appimage&current_version=1.0.3&channel=stable&lang=de");
  EXPECT_EQ(server_.requests().at(0).headers["Host"], "api.morvane.app");
}

TEST_F(MakerTest, CheckWithoutNewerVersion) {
  **state_.pending_update.lock() = PendingUpdate{"1.1.0", std::nullopt, kPackageUrl, "sig"};
  **state_.package_bytes.lock() = VerifiedPackage{{"1.1.0", std::nullopt, kPackageUrl, "sig"}, nullptr};
  // An equal version, an equal one with build metadata, a pre-release of it and an older one are
  // none of them newer. Each clears the pending update but keeps the verified package.
  for (const char* version : {"1.0.3", "1.0.3+build.9", "1.0.3-rc.1", "0.9.0"}) {
    offer(version, kPackageUrl, "sig");
    auto reply = update_check_with(app_, state_, std::nullopt, settings_);
    ASSERT_TRUE(reply.ok()) << reply.error().text;
    EXPECT_EQ(json::value_text(*reply), R"({"available":false,"mode":"install"})") << version;
  }
  EXPECT_FALSE(**state_.pending_update.lock());
  EXPECT_TRUE(**state_.package_bytes.lock());  // not emptied by a check that finds nothing
}

TEST_F(MakerTest, CheckReplyWithoutNotes) {
  offer("1.0.4", kPackageUrl, "sig", nullptr);
  // A manifest without notes gives release_notes null, and the chosen language "en" is sent as
  // lang=en.
  EXPECT_EQ((*update_check_with(app_, state_, "en", settings_))["release_notes"], nullptr);
  EXPECT_NE(server_.requests().at(0).target.find("&lang=en"), std::string::npos);
}

TEST_F(MakerTest, CheckFallsBackToTheNotice) {
  // A manifest answering 500 makes the check fall back to the notice. The notice object comes back
  // with mode set to "download", written with its keys sorted. The failure is logged at INFO and
  // the pending update is untouched.
  notice(200, R"({"mode":"install","latest":"1.1.0","a":1})");
  server_.script("/v1/update/manifest", ScriptedReply::json(500, "{}"));
  **state_.pending_update.lock() = PendingUpdate{"1.0.9", std::nullopt, kPackageUrl, "sig"};
  auto reply = update_check_with(app_, state_, std::nullopt, settings_);
  ASSERT_TRUE(reply.ok()) << reply.error().text;
  EXPECT_EQ(json::value_text(*reply), R"({"a":1,"latest":"1.1.0","mode":"download"})");
  EXPECT_TRUE(**state_.pending_update.lock());  // a fallback leaves the state alone
  EXPECT_NE(log_text().find("[INFO] [update] Manifest-Prüfung fehlgeschlagen, Rückfall auf Hinweis: "
                            "the manifest request answered 500 Internal Server Error\n"),
            std::string::npos)
      << log_text();

  // A manifest without this platform's package is a failure of the manifest path too.
  server_.script(
      "/v1/update/manifest",
      ScriptedReply::json(200, R"({"version":"2.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})"));
  // A manifest with no linux-x86_64 entry also falls back, and its reason is logged.
  EXPECT_EQ((*update_check_with(app_, state_, std::nullopt, settings_))["mode"], "download");
  EXPECT_NE(log_text().find("the manifest has no package for linux-x86_64"), std::string::npos);

  notice(200, R"("just text")");
  // A notice that is not an object is returned as it is, with no mode added.
  EXPECT_EQ(*update_check_with(app_, state_, std::nullopt, settings_), "just text");
  notice(200, "<html>");
  // An unparsable notice is an error, since there is nothing further to fall back on.
  EXPECT_EQ(update_check_with(app_, state_, std::nullopt, settings_).error().text.rfind("parse_error:", 0), 0u);
}

TEST_F(MakerTest, CheckOfABuildWithoutInstallerKindAsksOnlyForTheNotice) {
  // Without an installer kind the manifest is never requested and nothing is logged, so the log
  // file is never created.
  settings_.installer_kind.reset();
  notice(200, R"({"latest":"1.1.0"})");
  auto reply = update_check_with(app_, state_, std::nullopt, settings_);
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(json::value_text(*reply), R"({"latest":"1.1.0","mode":"download"})");
  EXPECT_EQ(server_.request_count("/v1/update/manifest"), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "morvane.log"));
}

TEST(UpdateCheckInputs, LanguageAndChannel) {
  // Only "en", in any case and surrounded by Unicode white space (tab and no-break space here),
  // gives "en"; any other language or none gives "de".
  for (auto [lang, expected] : {std::pair<std::optional<std::string>, const char*>{std::nullopt, "de"},
                                {"de", "de"},
                                {"fr", "de"},
                                {"en-GB", "de"},
                                {"english", "de"},
                                {"en", "en"},
                                {"EN", "en"},
                                {" \ten \u00a0", "en"}})
    EXPECT_EQ(update_lang(lang), expected) << lang.value_or("<none>");
  for (auto [value, expected] : {std::pair<const char*, const char*>{" Test ", "test"},
                                 {"TEST", "test"},
                                 {"testing", "stable"},
                                 {"", "stable"},
                                 {"\xff", "stable"}}) {
    ::setenv("MORVANE_UPDATE_CHANNEL", value, 1);
    EXPECT_EQ(update_channel(), expected) << value;
  }
  ::unsetenv("MORVANE_UPDATE_CHANNEL");
  EXPECT_EQ(update_channel(), "stable");
}

TEST(ReadManifest, RefusesWhatItCannotUse) {
  std::string platforms = R"("platforms":{"linux-x86_64":{"url":"u","signature":"s"}})";
  // Refused: JSON that is not an object, a missing version, a "v" prefix, notes that are not a
  // string, a platform entry without a signature, and text that is not JSON.
  for (const std::string& text :
       {std::string("[]"), std::string("{") + platforms + "}", std::string(R"({"version":"v1.2.0",)") + platforms + "}",
        std::string(R"({"version":"1.2.0","notes":5,)") + platforms + "}",
        std::string(R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"u"}}})"), std::string("not json")})
    EXPECT_FALSE(read_manifest(text, "1.0.3", "linux-x86_64").ok()) << text;
  auto found = read_manifest(R"({"version":"1.2.0",)" + platforms + "}", "1.0.3", "linux-x86_64");
  ASSERT_TRUE(found.ok());
  // Notes that are absent from the manifest come through as nullopt.
  EXPECT_EQ(**found, (PendingUpdate{"1.2.0", std::nullopt, "u", "s"}));
}

}  // namespace
}  // namespace morvane::app_update
