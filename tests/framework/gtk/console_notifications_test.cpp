// Notifications from the console host, whose page is a script: a session bus that takes the
// connection and never answers costs each send a bounded wait and holds no worker, so the
// console still ends with its input; once the bus answers, notifications reach the service.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "held_bus.h"
#include "notification_service.h"
#include "session_bus.h"
#include "support/temp_dir.h"

extern char** environ;

namespace morvane::gtk_test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Far beyond any bounded wait of a send: a console that has not answered by then waits for the
// bus for good.
constexpr auto kAnswerBound = std::chrono::seconds(90);

// `morvane --console` with a session bus of the test's choosing, spoken to over pipes.
class Console {
 public:
  Console(const std::filesystem::path& home, const std::string& bus) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The test's own environment, with the bus and the folders of this console's own.
    auto own = [](const std::string& entry) {
      for (const char* name : {"DBUS_SESSION_BUS_ADDRESS=", "MORVANE_REAL_SESSION_BUS_ADDRESS=", "HOME=",
                               "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME="}) {
        if (entry.starts_with(name)) return true;
      }
      return false;
    };
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!own(*e)) entries.emplace_back(*e);
    }
    entries.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    entries.push_back("HOME=" + home.string());
    entries.push_back("XDG_DATA_HOME=" + (home / "data").string());
    entries.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = MORVANE_EXE, console = "--console";
    char* argv[] = {program.data(), console.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Console() {
    end_input();
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool ok() const { return pid_ > 0; }
  void send(const json& line) {
    const std::string text = line.dump() + "\n";
    ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void end_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // The next line the console writes, or nothing when it ends or `deadline` passes first.
  std::optional<json> next(Clock::time_point deadline) {
    for (;;) {
      if (size_t end = buffer_.find('\n'); end != std::string::npos) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return json::parse(line);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd wait{output_, POLLIN, 0};
      if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) return std::nullopt;
      char chunk[4096];
      ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // The exit status once the console has ended, waiting until `deadline`; -1 when it runs on.
  int exit_status(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::usleep(20 * 1000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

json notify_line(int id) {
  return {{"id", id},
          {"cmd", "plugin:notification|notify"},
          {"args", {{"options", {{"title", "Erinnerung " + std::to_string(id)}, {"body", "Miete überweisen"}}}}}};
}

TEST(ConsoleNotifications, ASilentBusHoldsNoWorkerAndAnAnsweringOneGetsThem) {
  testing_support::TempDir tmp;
  for (const char* dir : {"bus", "held", "home", "home/data", "home/run"}) ::mkdir((tmp / dir).c_str(), 0700);
  SessionBus bus(tmp / "bus");
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  NotificationService service(bus.address());
  for (int i = 0; i < 100 && !service.ready(); ++i) ::usleep(50 * 1000);
  ASSERT_TRUE(service.ready());
  HeldBus held(tmp / "held", bus.address());
  ASSERT_TRUE(held.ok());

  {
    // Sends at once, more than one worker's worth, on the silent bus; then the input ends.
    Console console(tmp / "home", held.address());
    ASSERT_TRUE(console.ok());
    constexpr int kSends = 6;
    for (int id = 1; id <= kSends; ++id) console.send(notify_line(id));
    console.end_input();
    const auto deadline = Clock::now() + kAnswerBound;
    std::set<int> answered;
    while (auto line = console.next(deadline)) {
      EXPECT_EQ((*line)["err"], "the notification service cannot be reached") << line->dump();
      answered.insert((*line)["id"].get<int>());
    }
    EXPECT_EQ(answered.size(), static_cast<size_t>(kSends));
    // The console ends once no task runs: none waits for the bus any more.
    EXPECT_EQ(console.exit_status(deadline), 0);
    EXPECT_GE(held.accepted(), 1) << "the console never reached for the bus";
    EXPECT_FALSE(held.answered());
    EXPECT_TRUE(service.received().empty());
  }

  held.release();
  Console console(tmp / "home", held.address());
  ASSERT_TRUE(console.ok());
  console.send(notify_line(7));
  console.send(notify_line(8));
  console.end_input();
  const auto deadline = Clock::now() + kAnswerBound;
  std::set<int> shown;
  while (auto line = console.next(deadline)) {
    EXPECT_EQ((*line)["ok"], nullptr) << line->dump();
    shown.insert((*line)["id"].get<int>());
  }
  EXPECT_EQ(shown, std::set<int>({7, 8}));
  EXPECT_EQ(console.exit_status(deadline), 0);
  std::set<std::string> summaries;
  for (const auto& received : service.received()) {
    summaries.insert(received.summary);
    EXPECT_EQ(received.app_name, "Morvane");
    EXPECT_EQ(received.body, "Miete überweisen");
    EXPECT_EQ(received.desktop_entry, "com.morvane.app");
  }
  EXPECT_EQ(summaries, std::set<std::string>({"Erinnerung 7", "Erinnerung 8"}));
}

}  // namespace
}  // namespace morvane::gtk_test
