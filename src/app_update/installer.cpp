/*
 * Chooses and runs the step that puts a verified update package in place of the running program.
 * installer_for picks one of three installers. A test install log gives the recording installer,
 * which appends text lines. The kind "appimage" gives the installer that overwrites the $APPIMAGE
 * file through replace_executable and then execs it. Any other kind gives one that fails every
 * call with a fixed reason. For the AppImage kind, restart runs whatever file sits at $APPIMAGE,
 * so it only starts the new version after install has succeeded.
 */
#include "app_update/installer.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/hex.h"
#include "base/io_error.h"
#include "net/test_seams.h"

namespace morvane::app_update {
namespace {

namespace fs = std::filesystem;

// Reads errno when it is called, so it must be built before any later call such as close or unlink
// can overwrite it.
CommandError errno_error(const std::string& what) {
  return CommandError{what + ": " + io_error_text(std::error_code(errno, std::system_category()))};
}

// Each byte becomes two characters from kLowerHexDigits, high four bits first, so the output is
// always exactly twice `size` long.
std::string hex_of(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kLowerHexDigits[data[i] >> 4];
    out += kLowerHexDigits[data[i] & 0xF];
  }
  return out;
}

// Loops because write may accept fewer bytes than asked. EINTR is retried, and a zero-byte write
// counts as failure so the loop cannot spin. On false, errno is whatever the failing write left.
bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Opens, appends and closes for every line, so no descriptor is held between calls. O_APPEND puts
// each write at the current end, and a new log is created readable by its owner only.
Result<void> append_line(const std::string& path, const std::string& line) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return errno_error("the install log could not be opened");
  std::string text = line + "\n";
  bool written = write_all(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ::close(fd);
  if (!written) return errno_error("the install log could not be written");
  return success();
}

// An unset and an empty APPIMAGE are both treated as absent.
std::optional<std::string> appimage_path() {
  const char* path = std::getenv("APPIMAGE");
  if (!path || !*path) return std::nullopt;
  return std::string(path);
}

class AppImageInstaller : public Installer {
 public:
  // Only the bytes are used; the pending update's details play no part here.
  Result<void> install(const std::vector<uint8_t>& bytes, const PendingUpdate&) override {
    auto target = appimage_path();
    if (!target) return CommandError{"APPIMAGE is not set: this program is not running as an AppImage"};
    return replace_executable(*target, bytes);
  }

  Result<void> restart(framework::AppHandle&) override {
    auto target = appimage_path();
    if (!target) return CommandError{"APPIMAGE is not set: this program is not running as an AppImage"};
    // execv takes non-const strings, so the writable buffer of `target` is passed. The new process
    // gets the path as its only argument.
    char* argv[] = {target->data(), nullptr};
    ::execv(target->c_str(), argv);
    // execv returns only when it failed, so errno here describes why.
    return errno_error("the new version could not be started");
  }
};

// Lets callers always hold an Installer; every call reports the same reason given at construction.
class UnsupportedInstaller : public Installer {
 public:
  explicit UnsupportedInstaller(std::string reason) : reason_(std::move(reason)) {}
  Result<void> install(const std::vector<uint8_t>&, const PendingUpdate&) override { return CommandError{reason_}; }
  Result<void> restart(framework::AppHandle&) override { return CommandError{reason_}; }

 private:
  std::string reason_;
};

class RecordingInstaller : public Installer {
 public:
  explicit RecordingInstaller(std::string log_path) : log_path_(std::move(log_path)) {}

  // Logs the SHA-256 of the package as 64 hex digits, then the version, for example "install <64
  // hex digits> 1.2.0".
  Result<void> install(const std::vector<uint8_t>& bytes, const PendingUpdate& update) override {
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    return append_line(log_path_, "install " + hex_of(digest, sizeof digest) + " " + update.version);
  }
  Result<void> restart(framework::AppHandle&) override { return append_line(log_path_, "restart"); }

 private:
  std::string log_path_;
};

}  // namespace

// A test seam's kind wins. Otherwise the compiled-in MORVANE_INSTALLER_KIND is used, and an empty
// value means the build has no installer.
std::optional<std::string> build_installer_kind() {
  if (const auto& kind = net::test_seams().installer_kind) return *kind;
  std::string packaged = MORVANE_INSTALLER_KIND;
  if (packaged.empty()) return std::nullopt;
  return packaged;
}

// An install log from the test seams overrides every kind. A nullopt kind compares unequal to both
// strings, so it reaches the last fallback.
std::shared_ptr<Installer> installer_for(const std::optional<std::string>& kind) {
  if (const auto& log = net::test_seams().install_log) return recording_installer(*log);
  if (kind == "appimage") return std::make_shared<AppImageInstaller>();
  if (kind == "nsis") return std::make_shared<UnsupportedInstaller>("an NSIS installer cannot run on Linux");
  return std::make_shared<UnsupportedInstaller>("this build was not packaged with an installer");
}

std::shared_ptr<Installer> recording_installer(std::string log_path) {
  return std::make_shared<RecordingInstaller>(std::move(log_path));
}

// The target must exist: stat fails otherwise, and its permission bits are reused for the new
// file.
Result<void> replace_executable(const std::string& target, const std::vector<uint8_t>& bytes) {
  struct stat current {};
  if (::stat(target.c_str(), &current) != 0) return errno_error("the program file could not be read");
  fs::path target_path(target);
  // Eight random bytes give a 16-digit hex suffix beside the target. For example,
  // "/opt/App.AppImage" becomes "/opt/.App.AppImage.update-<16 hex digits>". Staying in the same
  // folder keeps the later rename on one file system.
  uint8_t random[8];
  randombytes_buf(random, sizeof random);
  fs::path fresh =
      target_path.parent_path() / ("." + target_path.filename().string() + ".update-" + hex_of(random, sizeof random));
  // O_EXCL refuses any existing file at that name instead of writing into it.
  int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) return errno_error("the new program file could not be created");
  // Captures the error first, while errno still belongs to the failed step, then closes the
  // descriptor and deletes the partial file. The target is never touched on these paths.
  auto fail = [&](const std::string& what) {
    CommandError error = errno_error(what);
    ::close(fd);
    ::unlink(fresh.c_str());
    return error;
  };
  if (!write_all(fd, bytes.data(), bytes.size())) return fail("the new program file could not be written");
  // Syncing before the rename ensures the contents reach the disk before the target name points at
  // them.
  if (::fsync(fd) != 0) return fail("the new program file could not be synced");
  // Executable as the old one was, and always by its owner.
  if (::fchmod(fd, (current.st_mode & 0777) | S_IRWXU) != 0)
    return fail("the new program file could not be made executable");
  // close can report a delayed write error, so it is checked. The descriptor is gone whatever the
  // outcome, so only the unlink remains.
  if (::close(fd) != 0) {
    CommandError error = errno_error("the new program file could not be closed");
    ::unlink(fresh.c_str());
    return error;
  }
  // rename swaps in one step, so the target names either the old file or the complete new one,
  // never a partial one. On failure the old program stays as it was.
  if (::rename(fresh.c_str(), target.c_str()) != 0) {
    CommandError error = errno_error("the new program file could not replace the old one");
    ::unlink(fresh.c_str());
    return error;
  }
  // The rename itself reaches the disk with the folder.
  int folder = ::open(target_path.parent_path().empty() ? "." : target_path.parent_path().c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is skipped. The result stays success because the file has
  // already been replaced.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return success();
}

}  // namespace morvane::app_update
