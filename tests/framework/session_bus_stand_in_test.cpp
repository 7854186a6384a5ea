#include "framework/session_bus_stand_in.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace morvane::framework {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Sets an environment variable for one test (the tests run one to a process).
class ScopedVariable {
 public:
  // The earlier value is kept so the destructor can restore it, or unset the variable when there
  // was none.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The address starts zeroed, and at most one byte less than sun_path is copied, so the path always
// ends in a zero.
sockaddr_un socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), std::min(path.native().size(), sizeof address.sun_path - 1));
  return address;
}

// 0 when a client's connect to `path` goes through, else its errno.
int connect_error(const fs::path& path) {
  const sockaddr_un address = socket_address(path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // errno is returned instead of a bool so a test can tell "nothing at this path" (ENOENT) from a
  // refused connect.
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

int listen_at(const fs::path& path) {
  const sockaddr_un address = socket_address(path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On a failed bind or listen the socket is closed and -1 returned; callers assert on that.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Assumes the address begins with unix:path= and returns the rest as it stands, with no
// unescaping.
fs::path path_of(const std::string& address) { return address.substr(std::string("unix:path=").size()); }

TEST(SessionBusStandIn, LeadsNowhereUntilItIsOpenedAndGoesWithItsOwner) {
  TempDir dir;
  ScopedVariable runtime("XDG_RUNTIME_DIR", dir.path().string());
  const int bus = listen_at(dir / "real-bus");
  ASSERT_GE(bus, 0);
  fs::path folder;
  {
    auto stand_in = SessionBusStandIn::create();
    ASSERT_TRUE(stand_in.ok()) << stand_in.error().text;
    const fs::path socket = path_of(stand_in->address());
    folder = socket.parent_path();
    EXPECT_EQ(folder.parent_path(), dir.path());
    EXPECT_TRUE(folder.filename().string().starts_with("morvane-bus-")) << folder;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // Before open() the socket path does not exist yet, so a client gets ENOENT, not a refusal.
    EXPECT_EQ(connect_error(socket), ENOENT);
    ASSERT_TRUE(stand_in->open(dir / "real-bus").ok());
    EXPECT_EQ(connect_error(socket), 0);
    // A second open() on the same bus must succeed and leave the address still connecting.
    ASSERT_TRUE(stand_in->open(dir / "real-bus").ok()) << "opened again";
    EXPECT_EQ(connect_error(socket), 0);
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(dir / "real-bus"));
  ::close(bus);
}

TEST(SessionBusStandIn, GoesToTheTemporaryFolderWhenTheRuntimeFolderWillNotDo) {
  TempDir dir;
  // A 120-character folder name makes any socket path under it longer than sun_path holds, so
  // create() has to use TMPDIR instead.
  ScopedVariable runtime("XDG_RUNTIME_DIR", (dir / std::string(120, 'r')).string());
  ScopedVariable tmp("TMPDIR", dir.path().string());
  auto stand_in = SessionBusStandIn::create();
  ASSERT_TRUE(stand_in.ok()) << stand_in.error().text;
  EXPECT_EQ(path_of(stand_in->address()).parent_path().parent_path(), dir.path());
}

// The address, written as create() writes it, survives an exec; the program started anew takes
// the stand-in over by it, and by no other address.
TEST(SessionBusStandIn, IsAdoptedByItsAddressAlone) {
  TempDir dir;
  // The space in this folder name must come out escaped as %20 in the address.
  ScopedVariable runtime("XDG_RUNTIME_DIR", (dir / "with space").string());
  fs::create_directory(dir / "with space");
  auto made = SessionBusStandIn::create();
  ASSERT_TRUE(made.ok());
  const std::string address = made->address();
  EXPECT_NE(address.find("with%20space"), std::string::npos) << address;
  auto adopted = SessionBusStandIn::adopt(address);
  ASSERT_TRUE(adopted.has_value());
  EXPECT_EQ(adopted->address(), address);

  fs::create_directory(dir / "morvane-bus-fremd");
  // Each of these is refused: a socket outside a morvane-bus- folder, a foreign name inside one, a
  // missing folder, an extra guid key, an abstract socket, another transport and the empty
  // address.
  for (const std::string& other :
       {std::string("unix:path=") + (dir / "bus").string(), "unix:path=" + (dir / "morvane-bus-fremd" / "x").string(),
        "unix:path=" + (dir / "morvane-bus-fehlt" / "bus").string(), address + ",guid=0123",
        std::string("unix:abstract=/bus"), std::string("disabled:"), std::string()}) {
    EXPECT_FALSE(SessionBusStandIn::adopt(other).has_value()) << other;
  }
}

// What it adopts it removes only as its own: a socket that is not its link stays.
TEST(SessionBusStandIn, NeverRemovesASocketItDidNotLink) {
  TempDir dir;
  const fs::path folder = dir / "morvane-bus-abcdef";
  fs::create_directory(folder);
  const int bus = listen_at(folder / "bus");
  ASSERT_GE(bus, 0);
  { auto adopted = SessionBusStandIn::adopt("unix:path=" + (folder / "bus").string()); }
  EXPECT_TRUE(fs::exists(folder / "bus"));
  ::close(bus);
}

}  // namespace
}  // namespace morvane::framework
