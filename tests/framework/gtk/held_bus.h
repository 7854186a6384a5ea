// held_bus.h: a session bus that accepts connections and answers nothing until the test lets it:
// a socket of its own in front of a real bus, keeping every byte its clients send until
// release(), then relaying both ways. Before the release it is a bus that never answers.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace morvane::gtk_test {

class HeldBus {
 public:
  // Listens in `folder`; `upstream_address` is the real bus's ("unix:path=..." or "unix:abstract=...").
  HeldBus(const std::filesystem::path& folder, const std::string& upstream_address);
  ~HeldBus();
  HeldBus(const HeldBus&) = delete;
  HeldBus& operator=(const HeldBus&) = delete;

  bool ok() const { return listen_fd_ >= 0; }
  std::string address() const { return "unix:path=" + path_.string(); }
  // Connections taken so far, and whether any byte went back to a client yet.
  int accepted() const { return accepted_; }
  bool answered() const { return answered_; }
  // From now on every client talks to the real bus, starting with what it sent meanwhile.
  void release();

 private:
  void run();

  std::filesystem::path path_;
  std::string upstream_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<int> accepted_{0};
  std::atomic<bool> answered_{false};
  std::atomic<bool> released_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace morvane::gtk_test
