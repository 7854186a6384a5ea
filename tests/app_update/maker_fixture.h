// maker_fixture.h: the maker's web service faked on loopback behind a CA made at test time. The
// clients keep the production host names (api.morvane.app, morvane.app) and verify the
// certificate; only the connection is pointed at the fake.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app_update/installer.h"
#include "app_update/updater.h"
#include "store/db_state.h"
#include "support/minisign_signer.h"
#include "support/recording_app.h"
#include "support/scripted_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"

namespace morvane::app_update::testing_maker {

using testing_support::ScriptedReply;

class MakerTest : public ::testing::Test {
 protected:
  MakerTest() : server_(testing_support::test_ca().cert_file, testing_support::test_ca().key_file) {
    std::string port = std::to_string(server_.port());
    service_.api_base = "https://api.morvane.app/v1";
    service_.connect_to = {"api.morvane.app:443:127.0.0.1:" + port, "morvane.app:443:127.0.0.1:" + port,
                           "downloads.morvane.app:443:127.0.0.1:" + port};
    service_.ca_file = testing_support::test_ca().ca_file;
    settings_.service = service_;
    settings_.update_host = "morvane.app";
    settings_.public_key = signer_.public_key();
    settings_.installer_kind = "appimage";
    settings_.installer = recording_installer((dir_ / "install.log").string());
    app_.state().manage(std::make_unique<store::DbState>(dir_ / "finanz.sqlite"));
  }

  store::DbState& db() { return *app_.state().try_get<store::DbState>(); }
  std::string log_text() const { return testing_support::read_file(dir_ / "morvane.log"); }
  std::string install_log() const { return testing_support::read_file(dir_ / "install.log"); }

  // A manifest that offers `version` of a package at `url`, signed over `package`.
  void offer(const std::string& version, const std::string& url, const std::string& signature,
             const char* notes = "Neu: Szenarien") {
    nlohmann::json manifest = {{"version", version},
                               {"pub_date", "2026-01-02T03:04:05Z"},
                               {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
    if (notes) manifest["notes"] = notes;
    server_.script("/v1/update/manifest", ScriptedReply::json(200, manifest.dump()));
  }
  void notice(int status, const std::string& body) {
    server_.script("/v1/update/check", ScriptedReply::json(status, body));
  }

  testing_support::TempDir dir_;
  testing_support::ScriptedServer server_;
  testing_support::MinisignSigner signer_;
  testing_support::RecordingApp app_;
  MakerService service_;
  UpdaterSettings settings_;
  UpdateState state_;
};

}  // namespace morvane::app_update::testing_maker
