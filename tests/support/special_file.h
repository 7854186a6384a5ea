// special_file.h: the kinds of file that no whole-file write may replace or write into (a device,
// a named pipe, a socket, a folder), made fresh in a test's folder, and what a test compares to
// see that one is still the same file afterwards.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

namespace morvane::testing_support {

enum class SpecialKind { kDevice, kFifo, kSocket, kFolder };

// Makes one at `dir / name` and returns its path. The device is a null device made there when
// the system lets the test make device nodes (running as root), so that a write that wrongly
// replaced it would spoil nothing but the test's folder; else it is "/dev/null" itself, which a
// process without those rights cannot replace either. Empty when the file cannot be made.
inline std::filesystem::path make_special_file(SpecialKind kind, const std::filesystem::path& dir,
                                               const std::string& name) {
  const std::filesystem::path path = dir / name;
  switch (kind) {
    case SpecialKind::kDevice:
      if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return path;
      return "/dev/null";
    case SpecialKind::kFifo:
      return ::mkfifo(path.c_str(), 0600) == 0 ? path : std::filesystem::path();
    case SpecialKind::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.native().size() >= sizeof address.sun_path) return {};
      std::memcpy(address.sun_path, path.c_str(), path.native().size());
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) ::close(fd);  // the socket file stays behind
      return bound ? path : std::filesystem::path();
    }
    case SpecialKind::kFolder:
      return std::filesystem::create_directory(path) ? path : std::filesystem::path();
  }
  return {};
}

// The file's identity and kind: equal before and after means it was neither replaced nor changed
// into something else.
using FileIdentity = std::tuple<dev_t, ino_t, mode_t, dev_t, off_t>;
inline FileIdentity identity_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {info.st_dev, info.st_ino, info.st_mode, info.st_rdev, S_ISDIR(info.st_mode) ? 0 : info.st_size};
}

// The entries of `folder`, for checking that nothing was left beside a target.
inline size_t entries_in(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace morvane::testing_support
