#include "framework/session_bus_stand_in.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/io_error.h"
#include "base/session_bus_address.h"

namespace morvane::framework {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kFolderPrefix = "morvane-bus-";
constexpr std::string_view kPathKey = "unix:path=";

// A socket path longer than this fits no socket address.
constexpr size_t kLongestSocketPath = sizeof(sockaddr_un{}.sun_path) - 1;

// Where the folder goes: the runtime folder, which is the user's alone, else the temporary one
// (mkdtemp makes the folder the user's alone there too).
std::vector<fs::path> places() {
  std::vector<fs::path> out;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    out.push_back(runtime);
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/') out.push_back(tmp);
  out.push_back("/tmp");
  return out;
}

bool is_link(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

Result<SessionBusStandIn> SessionBusStandIn::create() {
  CommandError failure = io_error(std::make_error_code(std::errc::filename_too_long));
  for (const fs::path& place : places()) {
    std::string folder = (place / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (folder.size() + 4 > kLongestSocketPath) continue;
    if (::mkdtemp(folder.data()) != nullptr) return SessionBusStandIn(folder);
    failure = last_io_error();
  }
  return failure;
}

std::optional<SessionBusStandIn> SessionBusStandIn::adopt(const std::string& address) {
  if (address.rfind(kPathKey, 0) != 0 || address.find_first_of(",;") != std::string::npos) return std::nullopt;
  auto path = unescaped_address_value(std::string_view(address).substr(kPathKey.size()));
  if (!path) return std::nullopt;
  const fs::path socket(*path);
  const fs::path folder = socket.parent_path();
  // Never anything else: the destructor removes what it adopts.
  if (socket.filename() != "bus" || folder.filename().string().rfind(kFolderPrefix, 0) != 0) return std::nullopt;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
  return SessionBusStandIn(folder);
}

SessionBusStandIn::~SessionBusStandIn() {
  if (folder_.empty()) return;
  if (is_link(socket())) ::unlink(socket().c_str());
  ::rmdir(folder_.c_str());
}

std::string SessionBusStandIn::address() const {
  return std::string(kPathKey) + escaped_address_value(socket().string());
}

Result<void> SessionBusStandIn::open(const fs::path& bus_socket) {
  std::error_code ec;
  // A relative socket path means the working folder, for the bus's clients as for this link.
  const fs::path target = fs::absolute(bus_socket, ec);
  if (ec) return io_error(ec);
  const fs::path next = folder_ / "bus.next";
  ::unlink(next.c_str());
  if (::symlink(target.c_str(), next.c_str()) != 0) return last_io_error();
  if (::rename(next.c_str(), socket().c_str()) != 0) {
    auto failed = last_io_error();
    ::unlink(next.c_str());
    return failed;
  }
  return success();
}

}  // namespace morvane::framework
