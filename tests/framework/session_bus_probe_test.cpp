#include "framework/session_bus_probe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace morvane::framework {
namespace {

namespace fs = std::filesystem;
using State = SessionBusProbe::State;
using testing_support::TempDir;

// Long enough for any bus that answers; a probe still asking after it meets a silent bus.
constexpr auto kAnswerTime = std::chrono::seconds(20);
constexpr auto kSilence = std::chrono::milliseconds(300);

// How a scripted bus behaves towards its one client.
enum class Script {
  kSilent,          // takes the connection, says nothing
  kAuthOnly,        // takes the authentication, then says nothing
  kAnswers,         // takes the authentication and answers Hello
  kRejects,         // rejects the authentication
  kFailsHello,      // takes the authentication, answers Hello with an error
  kHangsUp,         // closes the connection at once
  kHangsUpAfterOk,  // takes the authentication, then closes
};

// A bus on a unix socket (a file, or an abstract name), serving one client by its script on a
// thread of its own. It records what the client sent.
class ScriptedBus {
 public:
  ScriptedBus(Script script, const std::string& name, bool abstract) : script_(script) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listen_fd_, 4) != 0 ||
        ::pipe(stop_) != 0) {
      ::close(listen_fd_);
      listen_fd_ = -1;
      return;
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedBus() {
    if (thread_.joinable()) {
      (void)!::write(stop_[1], "x", 1);
      thread_.join();
    }
    for (int fd : {listen_fd_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }
  bool ok() const { return listen_fd_ >= 0; }
  std::string received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  // Waits for the client or the stop; false on the stop.
  bool readable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    return ::poll(fds, 2, -1) > 0 && fds[1].revents == 0;
  }
  // Reads until `text` has come (or the client or the test ends).
  bool read_until(int fd, const std::string& text) {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (received_.find(text) != std::string::npos) return true;
      }
      char buffer[256];
      ssize_t n = readable(fd) ? ::read(fd, buffer, sizeof buffer) : 0;
      if (n <= 0) return false;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, static_cast<size_t>(n));
    }
  }
  void say(int fd, const std::string& text) { (void)!::write(fd, text.data(), text.size()); }

  void serve() {
    if (!readable(listen_fd_)) return;
    int client = ::accept(listen_fd_, nullptr, nullptr);
    if (client < 0) return;
    const std::string ok = "OK 0123456789abcdef0123456789abcdef\r\n";
    bool hold = true;
    switch (script_) {
      case Script::kSilent:
        break;
      case Script::kHangsUp:
        hold = false;
        break;
      case Script::kRejects:
        if (read_until(client, "\r\n")) say(client, "REJECTED EXTERNAL\r\n");
        break;
      case Script::kAuthOnly:
      case Script::kAnswers:
      case Script::kFailsHello:
      case Script::kHangsUpAfterOk:
        if (!read_until(client, "\r\n")) break;
        say(client, ok);
        if (script_ == Script::kHangsUpAfterOk) hold = false;
        if (script_ == Script::kAnswers || script_ == Script::kFailsHello) {
          if (!read_until(client, "Hello")) break;
          // The fixed start of a reply message: little-endian, then its type.
          say(client, std::string{'l', script_ == Script::kAnswers ? '\2' : '\3', 1, 1} + std::string(12, '\0'));
        }
        break;
    }
    // Holding: read on (so the client's bytes are taken) until the test ends.
    while (hold && read_until(client, std::string(1, '\xff') + "never")) {
    }
    ::close(client);
  }

  Script script_;
  int listen_fd_ = -1;
  int stop_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

struct ProbeCase {
  const char* name;
  Script script;
  State state;  // where the probe stands once the bus has done what it does
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
const ProbeCase kProbeCases[] = {
    {"answering_bus", Script::kAnswers, State::kAnswered},
    {"bus_that_says_nothing_is_still_asked", Script::kSilent, State::kAsking},
    {"bus_silent_after_the_authentication_is_still_asked", Script::kAuthOnly, State::kAsking},
    {"rejected_authentication", Script::kRejects, State::kRefused},
    {"error_for_hello", Script::kFailsHello, State::kRefused},
    {"hang_up_unheard", Script::kHangsUp, State::kUnreachable},
    {"hang_up_after_speaking", Script::kHangsUpAfterOk, State::kRefused},
};
class Probes : public testing::TestWithParam<ProbeCase> {};

TEST_P(Probes, TellWhetherTheBusAnswers) {
  const ProbeCase& c = GetParam();
  TempDir dir;
  ScriptedBus bus(c.script, (dir / "bus").string(), false);
  ASSERT_TRUE(bus.ok());
  SessionBusProbe probe("unix:path=" + (dir / "bus").string());
  const State state = probe.wait(c.state == State::kAsking ? kSilence : kAnswerTime);
  EXPECT_EQ(state, c.state);
  EXPECT_EQ(probe.fd() >= 0, state == State::kAsking);
  EXPECT_EQ(probe.socket_path(), (dir / "bus").string());
  // A bus that listens hears the authentication; only one that took it hears Hello.
  const std::string heard = bus.received();
  if (c.script != Script::kHangsUp) {
    EXPECT_EQ(heard.rfind(std::string("\0AUTH EXTERNAL ", 15), 0), 0u) << heard;
  }
  const bool authenticated = c.script == Script::kAnswers || c.script == Script::kFailsHello ||
                             c.script == Script::kAuthOnly || c.script == Script::kHangsUpAfterOk;
  if (c.script != Script::kHangsUpAfterOk) {
    EXPECT_EQ(heard.find("BEGIN\r\n") != std::string::npos, authenticated) << heard;
  }
}
INSTANTIATE_TEST_SUITE_P(All, Probes, testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
  const char* name;
  const char* address;  // "@" stands for the test's folder
  State state;
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }
const AddressCase kAddressCases[] = {
    {"file_socket", "unix:path=@/bus", State::kAnswered},
    {"escaped_file_name", "unix:path=@/b%75s", State::kAnswered},
    {"with_a_guid", "unix:path=@/bus,guid=0123456789abcdef0123456789abcdef", State::kAnswered},
    {"first_entry_that_connects", "unix:path=@/none;unix:path=@/bus", State::kAnswered},
    {"server_only_entry_passed_over", "unix:tmpdir=/tmp;unix:path=@/bus", State::kAnswered},
    {"missing_socket", "unix:path=@/none", State::kUnreachable},
    {"no_entry", "", State::kUnreachable},
    {"malformed_escape", "unix:path=@/bus%zz", State::kUnreachable},
    {"tcp_is_not_asked", "tcp:host=127.0.0.1,port=9", State::kCannotAsk},
    {"launcher_is_not_asked", "unix:path=@/none;autolaunch:", State::kCannotAsk},
};
class ProbeAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(ProbeAddresses, AreAskedAsClientsReadThem) {
  const AddressCase& c = GetParam();
  TempDir dir;
  ScriptedBus bus(Script::kAnswers, (dir / "bus").string(), false);
  ASSERT_TRUE(bus.ok());
  std::string address = c.address;
  for (size_t at; (at = address.find('@')) != std::string::npos;) address.replace(at, 1, dir.path().string());
  SessionBusProbe probe(address);
  EXPECT_EQ(probe.wait(kAnswerTime), c.state);
}
INSTANTIATE_TEST_SUITE_P(All, ProbeAddresses, testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionBusProbe, AsksABusOnAnAbstractSocket) {
  const std::string name = "/morvane-test-bus-" + std::to_string(::getpid());
  ScriptedBus bus(Script::kAnswers, name, true);
  ASSERT_TRUE(bus.ok());
  SessionBusProbe probe("unix:abstract=" + name);
  EXPECT_EQ(probe.wait(kAnswerTime), State::kAnswered);
  EXPECT_EQ(probe.socket_path(), "");
}

// A bus whose queue of connections is full takes none: the probe keeps trying, and asks once
// the bus takes it.
TEST(SessionBusProbe, KeepsKnockingWhileTheBusTakesNoConnection) {
  TempDir dir;
  const fs::path path = dir / "bus";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 16; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      break;
    }
    queued.push_back(fd);
  }
  SessionBusProbe probe("unix:path=" + path.string());
  EXPECT_EQ(probe.wait(kSilence), State::kAsking);
  EXPECT_EQ(probe.fd(), -1);
  // The bus takes what queued up; the probe's next try gets in, and meets a bus that is silent.
  for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0;) ::close(fd);
  for (int fd : queued) ::close(fd);
  for (int i = 0; i < 100 && probe.fd() < 0; ++i) probe.wait(std::chrono::milliseconds(100));
  EXPECT_GE(probe.fd(), 0);
  EXPECT_EQ(probe.state(), State::kAsking);
  ::close(listener);
}

// The probe's Hello is one a real bus takes: dbus-daemon answers it (it hangs up on a malformed
// message).
TEST(SessionBusProbe, ARealBusAnswersItsHello) {
  TempDir dir;
  const fs::path config = dir / "bus.conf";
  testing_support::write_file(config,
                              "<busconfig><type>session</type><listen>unix:dir=" + dir.path().string() +
                                  "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n");
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t daemon = ::fork();
  if (daemon == 0) {
    ::close(report[0]);
    const std::string config_arg = "--config-file=" + config.string();
    const std::string print_arg = "--print-address=" + std::to_string(report[1]);
    ::execlp("dbus-daemon", "dbus-daemon", config_arg.c_str(), print_arg.c_str(), "--nofork", "--nopidfile",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(report[1]);
  std::string address;
  char c;
  while (::read(report[0], &c, 1) == 1 && c != '\n') address += c;
  ::close(report[0]);
  if (address.empty()) {
    ::waitpid(daemon, nullptr, 0);
    GTEST_SKIP() << "dbus-daemon did not start";
  }
  SessionBusProbe probe(address);
  EXPECT_EQ(probe.wait(kAnswerTime), State::kAnswered) << address;
  ::kill(daemon, SIGTERM);
  ::waitpid(daemon, nullptr, 0);
}

TEST(SessionBusProbe, HelloIsAWholeMessage) {
  const std::string hello = hello_message();
  ASSERT_GE(hello.size(), 16u);
  EXPECT_EQ(hello.substr(0, 4), std::string("l\1\0\1", 4));
  EXPECT_EQ(hello.size() % 8, 0u);
  // Header fields' length plus the fixed part, padded to 8: the whole message (no body).
  const uint32_t fields = static_cast<unsigned char>(hello[12]) | static_cast<unsigned char>(hello[13]) << 8;
  EXPECT_EQ((16 + fields + 7) / 8 * 8, hello.size());
}

}  // namespace
}  // namespace morvane::framework
