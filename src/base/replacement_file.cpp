#include "base/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/io_error.h"
#include "base/test_build.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 16;
// As many links as the system follows in one path before it reports a loop.
constexpr int kMaxLinks = 40;
constexpr mode_t kPrivateMode = 0600;
// Where the umask cannot be read: new files are for their owner alone.
constexpr mode_t kUmaskUnknown = 077;

CommandError system_error(int code) { return io_error(std::error_code(code, std::system_category())); }

// The file that opening `target` for writing would reach. What exists there, the system finds
// (also through the links of /proc, whose text names no path): a regular file by its real path,
// anything else as it is, for the caller to refuse. Where nothing exists yet, the links are
// followed one by one to the first path that is not a link, where the file will be made; what
// keeps that path from being made (a missing folder) is left to the open, which fails with the
// system's text for it.
Result<fs::path> written_path(const fs::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return target;
    std::error_code ec;
    fs::path real = fs::canonical(target, ec);
    return ec ? target : real;
  }
  if (errno != ENOENT) return last_io_error();  // a loop of links among them
  fs::path path = target;
  for (int links = 0;; ++links) {
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (links == kMaxLinks) return system_error(ELOOP);
    std::error_code ec;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) return io_error(ec);
    // Not normalised: ".." after a folder that is itself a link means what the system makes of it.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

// The mode of the file that `target` is, or what a file the user creates there would get.
mode_t mode_for(const fs::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  return 0666 & ~process_umask().value_or(kUmaskUnknown);
}

std::atomic<uint64_t> names_made{0};
#ifdef MORVANE_TEST_HOOKS
std::atomic<bool> random_fails{false};
std::atomic<bool> mode_change_fails{false};
std::mutex commit_look_mutex;
std::function<void(const fs::path&)> commit_look;
#endif

bool random_word(uint64_t* word) {
#ifdef MORVANE_TEST_HOOKS
  if (random_fails) return false;
#endif
  return getrandom(word, sizeof *word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof *word);
}

// splitmix64's finaliser: a bijection, so different inputs stay different.
uint64_t mixed(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

// Sixteen hex digits. The name only has to be new in its folder (O_EXCL makes sure it is), but a
// guess that is taken costs an attempt, so every attempt guesses anew: from the random source,
// or, when that fails, from this process's count of names, the time and the process id.
std::string temp_suffix() {
  uint64_t word = 0;
  if (!random_word(&word)) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t when = static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
    const uint64_t who = static_cast<uint64_t>(::getpid()) << 40;
    word = mixed(mixed(when ^ who) + names_made.fetch_add(1));
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(word));
  return out;
}

Result<void> give_mode(int fd, mode_t mode) {
#ifdef MORVANE_TEST_HOOKS
  if (mode_change_fails) return system_error(EPERM);
#endif
  if (::fchmod(fd, mode) != 0) return last_io_error();
  return success();
}

// A rename would replace a file whatever its own permissions say; opening it for writing would not.
Result<void> require_replaceable(const fs::path& target) {
  if (auto regular = require_regular_or_absent(target); !regular.ok()) return regular.error();
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return last_io_error();
  return success();
}

}  // namespace

Result<ReplacementFile> ReplacementFile::create(const fs::path& target) {
  // The system would cut a path short at a NUL and write another file.
  if (target.native().find('\0') != std::string::npos) return system_error(EINVAL);
  auto real = written_path(target);
  if (!real.ok()) return real.error();
  if (auto replaceable = require_replaceable(*real); !replaceable.ok()) return replaceable.error();
  const std::string prefix = "." + real->filename().string() + ".";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    fs::path temp = real->parent_path() / (prefix + temp_suffix() + ".tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return last_io_error();
    }
    UniqueFd owned(fd);
    // A umask may have taken the owner's own rights, which a writer reopening the file needs.
    if (::fchmod(fd, kPrivateMode) != 0) {
      auto failed = last_io_error();
      ::unlink(temp.c_str());
      return failed;
    }
    return ReplacementFile(std::move(real).value(), std::move(temp), std::move(owned));
  }
  return system_error(EEXIST);
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})), fd_(std::move(other.fd_)) {}

ReplacementFile::~ReplacementFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

Result<void> ReplacementFile::write(std::string_view content) { return write_all(fd_.get(), content); }

Result<void> ReplacementFile::commit() {
#ifdef MORVANE_TEST_HOOKS
  {
    std::lock_guard<std::mutex> lock(commit_look_mutex);
    if (commit_look) commit_look(temp_);
  }
#endif
  // A writer that opened the file by name has written through a descriptor of its own: sync it
  // by name.
  auto fd = open_file(temp_, O_RDONLY);
  if (!fd.ok()) return fd.error();
  if (::fsync(fd->get()) != 0) return last_io_error();
  // The target may have changed while the content was written.
  if (auto replaceable = require_replaceable(target_); !replaceable.ok()) return replaceable.error();
  // Others may read it, if the mode says so, only once it is whole and on disk, just before it
  // takes the target's place. Nothing after the rename can fail: a failure leaves the target as it
  // was, and a file that took its place has its mode.
  if (auto moded = give_mode(fd->get(), mode_for(target_)); !moded.ok()) return moded.error();
  if (auto closed = fd->close(); !closed.ok()) return closed.error();
  if (auto renamed = rename_durably(temp_, target_); !renamed.ok()) return renamed.error();
  temp_.clear();
  return success();
}

Result<void> replace_whole_file(const fs::path& target, std::string_view content) {
  auto file = ReplacementFile::create(target);
  if (!file.ok()) return file.error();
  if (auto written = file->write(content); !written.ok()) return written.error();
  return file->commit();
}

#ifdef MORVANE_TEST_HOOKS
void fail_random_names_for_testing(bool fail) { random_fails = fail; }

void fail_mode_change_for_testing(bool fail) { mode_change_fails = fail; }

void on_commit_for_testing(std::function<void(const fs::path& temp)> look) {
  std::lock_guard<std::mutex> lock(commit_look_mutex);
  commit_look = std::move(look);
}
#endif

}  // namespace morvane
