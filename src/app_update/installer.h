// installer.h: putting a verified update package in place of the running program, and starting
// the new one. What a build can do is fixed when it is packaged (its installer kind):
//   none      an unpackaged build: it cannot update itself (update_check offers a download)
//   appimage  the package is the new AppImage: written beside $APPIMAGE (O_EXCL, 0700), synced,
//             made executable and renamed over it; the restart replaces this process with it
//   nsis      a Windows installer: a Linux build can only fail to run it
// A test build with MORVANE_TEST_INSTALL_LOG set records what it would do instead (one line
// "install <sha256 of the bytes> <version>", then "restart") and keeps running.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_update/update_state.h"
#include "base/result.h"
#include "framework/app_handle.h"

namespace morvane::app_update {

class Installer {
 public:
  virtual ~Installer() = default;
  // Puts the package in place; the running program is untouched until this succeeds.
  virtual Result<void> install(const std::vector<uint8_t>& bytes, const PendingUpdate& update) = 0;
  // Starts the installed program in place of this process; returns only when that failed.
  virtual Result<void> restart(framework::AppHandle& app) = 0;
};

// This build's kind: the packaging value, or a test build's MORVANE_TEST_INSTALLER_KIND.
std::optional<std::string> build_installer_kind();

// The installer for a kind (the recording one when a test build names an install log).
std::shared_ptr<Installer> installer_for(const std::optional<std::string>& kind);

// Writes `bytes` as the new file at `target` the way the AppImage kind does. Exposed for tests.
Result<void> replace_executable(const std::string& target, const std::vector<uint8_t>& bytes);

// The recording installer, appending its lines to `log_path`.
std::shared_ptr<Installer> recording_installer(std::string log_path);

}  // namespace morvane::app_update
