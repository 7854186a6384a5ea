/*
 * Tests the two single-instance pieces. InstanceLock::acquire creates the data folder with mode
 * 0700 and takes a lock there, returning an empty optional while another open file holds it.
 * ShowRequests::listen opens a socket in a folder, ask_running_to_show connects to it so that a
 * later start can ask the running one to show itself, take reports whether a request has arrived,
 * and fd lets the caller poll for one.
 */
#include "startup/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <future>

#include "support/temp_dir.h"

namespace morvane::startup {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainWhenItEnds) {
  TempDir tmp;
  const fs::path folder = tmp / "data" / "com.morvane.app";
  {
    // Three outcomes: an error, an empty optional when the lock is already held, or the held lock.
    auto first = InstanceLock::acquire(folder);
    ASSERT_TRUE(first.ok()) << first.error().text;
    ASSERT_TRUE(first->has_value());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the data folder is made for the user alone";

    // flock belongs to the open file, so a second open in this process stands for a second process.
    auto second = InstanceLock::acquire(folder);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->has_value());
  }
  // first and second were destroyed at the end of the block, so the lock is free again.
  auto later = InstanceLock::acquire(folder);
  ASSERT_TRUE(later.ok());
  EXPECT_TRUE(later->has_value());
}

TEST(InstanceLock, AFolderThatCannotBeMadeIsAnError) {
  TempDir tmp;
  testing_support::write_file(tmp / "file", "");
  // A regular file in the path makes the folder impossible to create, which is an error rather
  // than a held lock.
  EXPECT_FALSE(InstanceLock::acquire(tmp / "file" / "data").ok());
}

TEST(ShowRequests, ALaterStartIsAnsweredOnceTheRequestIsTaken) {
  TempDir tmp;
  auto requests = ShowRequests::listen(tmp.path());
  ASSERT_TRUE(requests.ok()) << requests.error().text;
  EXPECT_FALSE(requests->take()) << "nobody asked yet";

  // The ask runs on another thread because its answer comes only once the listener takes the
  // request, which happens here.
  auto asked = std::async(std::launch::async, [&] { return ask_running_to_show(tmp.path()); });
  pollfd ready{requests->fd(), POLLIN, 0};
  // Waits up to ten seconds for the listener's descriptor to become readable.
  ASSERT_EQ(::poll(&ready, 1, 10'000), 1);
  EXPECT_TRUE(requests->take());
  EXPECT_TRUE(asked.get());
}

TEST(ShowRequests, WithoutARunningWindowNobodyAnswers) {
  TempDir tmp;
  // With no socket, or only a leftover regular file at its name, the ask returns false, and listen
  // then replaces that file.
  EXPECT_FALSE(ask_running_to_show(tmp.path()));
  testing_support::write_file(tmp / kShowSocketName, "");  // what an ended program may leave
  EXPECT_FALSE(ask_running_to_show(tmp.path()));
  auto requests = ShowRequests::listen(tmp.path());
  EXPECT_TRUE(requests.ok()) << "a file left in the socket's place is replaced";
}

TEST(ShowRequests, ASocketPathTooLongForTheSystemIsRefused) {
  TempDir tmp;
  // A 120-character folder name pushes the socket path past what a Unix socket address can hold,
  // so both sides refuse it.
  EXPECT_FALSE(ShowRequests::listen(tmp / std::string(120, 'd')).ok());
  EXPECT_FALSE(ask_running_to_show(tmp / std::string(120, 'd')));
}

}  // namespace
}  // namespace morvane::startup
