/*
 * Tests update_download_with. It takes the pending update, fetches its package only from https on
 * morvane.app, checks the minisign signature against the configured key, and stores the bytes
 * together with their record in package_bytes. It reports progress as "update-progress" events.
 * Each failure is checked for its error text, its log line, and whether the package kept earlier
 * survives.
 */
#include <gtest/gtest.h>

#include "app_update/update_commands.h"
#include "maker_fixture.h"

namespace morvane::app_update {
namespace {

using testing_maker::MakerTest;
using testing_maker::ScriptedReply;

// A fixture that adds helpers for setting up a pending update and reading back the progress events
// and the kept bytes.
class DownloadTest : public MakerTest {
 protected:
  // A pending update whose package the fake serves at `path`, signed by the test key.
  void pending(const std::string& path, const std::string& package, const std::string& signature) {
    **state_.pending_update.lock() = PendingUpdate{"1.1.0", std::nullopt, "https://morvane.app" + path, signature};
    server_.script(path, ScriptedReply::json(200, package));
  }
  std::vector<std::string> progress() const { return app_.payloads("update-progress"); }
  // Returns the shared pointer itself, so tests can tell whether the stored package was replaced,
  // not only whether its bytes are equal.
  std::shared_ptr<const std::vector<uint8_t>> kept_bytes() {
    auto slot = state_.package_bytes.lock();
    return **slot ? (**slot)->bytes : nullptr;
  }

  const std::string package_ = std::string(100000, 'A') + "end";
};

// The stored record equals the pending update. The last event reports 100003 of 100003 bytes,
// which the server announced in advance, and the request asks for application/octet-stream.
TEST_F(DownloadTest, KeepsAVerifiedPackageWithItsRecord) {
  pending("/releases/p", package_, signer_.sign(package_));
  auto done = update_download_with(app_, state_, settings_);
  ASSERT_TRUE(done.ok()) << done.error().text;
  auto slot = state_.package_bytes.lock();
  ASSERT_TRUE(**slot);
  EXPECT_EQ((**slot)->update, **state_.pending_update.lock());
  EXPECT_EQ(std::string((**slot)->bytes->begin(), (**slot)->bytes->end()), package_);
  EXPECT_EQ(progress().back(), R"({"downloaded":100003,"total":100003})");
  EXPECT_EQ(server_.requests().at(0).headers["Accept"], "application/octet-stream");
  EXPECT_NE(log_text().find("[INFO] [update] Update 1.1.0 heruntergeladen und Signatur geprüft\n"), std::string::npos);
}

// The reply is chunked with no announced length, so every event carries "total":null. The pauses
// between chunks produce at least two events. A legacy signature is accepted here as well.
TEST_F(DownloadTest, ReportsEveryPieceWithoutALength) {
  ScriptedReply chunked;
  chunked.chunks = {"abc", "defg", "h"};
  chunked.between_chunks = std::chrono::milliseconds(20);
  chunked.content_type = "application/octet-stream";
  **state_.pending_update.lock() =
      PendingUpdate{"1.1.0", std::nullopt, "https://morvane.app/p",
                    signer_.sign("abcdefgh", testing_support::MinisignSigner::Algorithm::kLegacy)};
  server_.script("/p", chunked);
  ASSERT_TRUE(update_download_with(app_, state_, settings_).ok());
  auto events = progress();
  ASSERT_GE(events.size(), 2u);
  for (const std::string& event : events) EXPECT_NE(event.find(R"("total":null)"), std::string::npos) << event;
  EXPECT_EQ(events.back(), R"({"downloaded":8,"total":null})");
}

TEST_F(DownloadTest, NothingPending) {
  // With no pending update the call fails with update_none before any request is sent.
  EXPECT_EQ(update_download_with(app_, state_, settings_).error().text, "update_none");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DownloadTest, RefusedSources) {
  // Plain http, another subdomain (even one the fixture routes to the fake) and any port other
  // than 443 are refused. The refusal comes before any request or progress event, and the URL is
  // logged.
  for (const char* url :
       {"http://morvane.app/p", "https://downloads.morvane.app/p", "https://morvane.app:8443/p", "not a url"}) {
    **state_.pending_update.lock() = PendingUpdate{"1.1.0", std::nullopt, url, signer_.sign(package_)};
    EXPECT_EQ(update_download_with(app_, state_, settings_).error().text, "update_bad_source") << url;
    EXPECT_NE(log_text().find(std::string("Update abgelehnt, Quelle nicht erlaubt: ") + url + "\n"), std::string::npos)
        << url;
  }
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(progress().empty());

  // An explicit default port is the same address.
  pending("/p", package_, signer_.sign(package_));
  (*state_.pending_update.lock())->value().download_url = "https://morvane.app:443/p";
  EXPECT_TRUE(update_download_with(app_, state_, settings_).ok());
}

TEST_F(DownloadTest, FollowsRedirectsOnlyOnTheMakersDomain) {
  // A relative redirect on the same host is followed, and progress counts only the final body.
  pending("/final", package_, signer_.sign(package_));
  ScriptedReply hop;
  hop.status = 302;
  hop.headers = {{"Location", "/final"}};
  hop.chunks = {"moved"};
  server_.script("/start", hop);
  (*state_.pending_update.lock())->value().download_url = "https://morvane.app/start";
  ASSERT_TRUE(update_download_with(app_, state_, settings_).ok());
  EXPECT_EQ(progress().back(), R"({"downloaded":100003,"total":100003})");

  for (const char* location :
       {"https://downloads.morvane.app/final", "http://morvane.app/final", "https://morvane.app:8443/final"}) {
    hop.headers = {{"Location", location}};
    server_.script("/start", hop);
    size_t before = server_.requests().size();
    EXPECT_EQ(update_download_with(app_, state_, settings_).error().text, "update_bad_source") << location;
    // Only /start is requested: a Location outside the allowed source is refused before it is
    // fetched.
    EXPECT_EQ(server_.requests().size(), before + 1) << "the refused hop is never requested";
    EXPECT_NE(log_text().find(std::string("Update abgelehnt, Quelle nicht erlaubt: ") + location), std::string::npos);
  }
}

TEST_F(DownloadTest, SignatureFailuresKeepTheEarlierPackage) {
  pending("/p", package_, signer_.sign(package_));
  ASSERT_TRUE(update_download_with(app_, state_, settings_).ok());
  auto earlier = kept_bytes();
  testing_support::MinisignSigner stranger;
  // The four signatures cover other content, another key, text that is not a signature, and an
  // altered trusted comment. Each fails with update_signature and leaves the earlier package in
  // place, the very same pointer.
  for (const std::string& signature : {signer_.sign(package_ + "x"), stranger.sign(package_), std::string("garbage"),
                                       signer_.sign_with_swapped_comment(std::span<const uint8_t>(
                                           reinterpret_cast<const uint8_t*>(package_.data()), package_.size()))}) {
    (*state_.pending_update.lock())->value().signature = signature;
    EXPECT_EQ(update_download_with(app_, state_, settings_).error().text, "update_signature");
  }
  EXPECT_EQ(kept_bytes(), earlier);
  EXPECT_NE(log_text().find("Update-Download fehlgeschlagen: update_signature\n"), std::string::npos);

  // A public key that does not parse also reports update_signature.
  settings_.public_key = "not a key";
  EXPECT_EQ(update_download_with(app_, state_, settings_).error().text, "update_signature");
}

TEST_F(DownloadTest, TransferFailures) {
  **state_.pending_update.lock() = PendingUpdate{"1.1.0", std::nullopt, "https://morvane.app/missing", "s"};
  server_.script("/missing", ScriptedReply::json(404, "not here"));
  // A non-2xx reply gives "update_download:" plus the request and status, emits no progress, and
  // is logged.
  EXPECT_EQ(update_download_with(app_, state_, settings_).error().text,
            "update_download:the package request answered 404 Not Found");
  EXPECT_TRUE(progress().empty());
  EXPECT_NE(log_text().find("Update-Download fehlgeschlagen: update_download:the package request answered 404"),
            std::string::npos);

  ScriptedReply cut;
  cut.chunks = {"abc"};
  // The server announces 1000 bytes but sends only 3 before closing, and the download must fail
  // with the update_download prefix.
  cut.cut_short = true;
  cut.announced_length = 1000;
  server_.script("/missing", cut);
  std::string broken = update_download_with(app_, state_, settings_).error().text;
  EXPECT_EQ(broken.rfind("update_download:", 0), 0u) << broken;
}

TEST_F(DownloadTest, PoisonedSlots) {
  pending("/p", package_, signer_.sign(package_));
  // A poisoned package_bytes lock fails with kPoisonedLockText even though a valid update is
  // pending. Poisoning pending_update as well gives the same text.
  state_.package_bytes.poison();
  EXPECT_EQ(update_download_with(app_, state_, settings_).error().text, kPoisonedLockText);
  state_.pending_update.poison();
  EXPECT_EQ(update_download_with(app_, state_, settings_).error().text, kPoisonedLockText);
}

}  // namespace
}  // namespace morvane::app_update
