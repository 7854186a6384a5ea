/*
 * Stands between clients and an upstream D-Bus socket. It listens on its own unix socket, and
 * until release it keeps what each client sends without connecting upstream, so clients wait for a
 * reply that never comes. After release, one poll thread connects each open client upstream,
 * forwards what was held, then relays both ways. The constructor starts that thread, release and
 * the destructor wake it through a self-pipe, and the accepted and answered counters tell the test
 * whether clients came and whether upstream ever replied.
 */
#include "held_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace morvane::gtk_test {
namespace {

// A unix socket address from a D-Bus address of the form unix:path=... or unix:abstract=...
bool socket_address_of(const std::string& address, sockaddr_un* out, socklen_t* length) {
  *out = {};
  out->sun_family = AF_UNIX;
  // An abstract name keeps a zero first byte in sun_path, hence the offset of one.
  for (const char* key : {"path=", "abstract="}) {
    size_t at = address.find(key);
    if (at == std::string::npos) continue;
    at += std::strlen(key);
    // The value runs to the next comma, or to the end of the address when there is none.
    std::string value = address.substr(at, address.find(',', at) - at);
    const bool abstract = key[0] == 'a';
    // The extra byte is the leading zero of an abstract name or the terminating zero of a path.
    if (value.size() + 1 > sizeof out->sun_path) return false;
    std::memcpy(out->sun_path + (abstract ? 1 : 0), value.data(), value.size());
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + value.size() + 1);
    return true;
  }
  return false;
}

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// The client end, plus the upstream end once relaying, with -1 for a closed or absent end.
struct Client {
  int client = -1;
  int upstream = -1;
  std::string held;  // what the client sent before the release
};

}  // namespace

HeldBus::HeldBus(const std::filesystem::path& folder, const std::string& upstream_address)
    : path_(folder / "held-bus"), upstream_(upstream_address) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // On a path too long for sun_path or a failed pipe, no socket is listened on and no thread
  // starts.
  if (path_.native().size() >= sizeof address.sun_path || ::pipe(wake_) != 0) return;
  std::memcpy(address.sun_path, path_.c_str(), path_.native().size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return;
  }
  listen_fd_ = fd;
  thread_ = std::thread([this] { run(); });
}

HeldBus::~HeldBus() {
  // Set before the wake byte so the loop, woken from poll, sees it and leaves.
  stopping_ = true;
  if (wake_[1] >= 0) write_all(wake_[1], "s", 1);
  if (thread_.joinable()) thread_.join();
  for (int fd : {listen_fd_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

void HeldBus::release() {
  // Set before waking, so the next pass of the loop starts relaying.
  released_ = true;
  write_all(wake_[1], "r", 1);
}

void HeldBus::run() {
  std::vector<Client> clients;
  bool relaying = false;
  auto drop = [](Client& c) {
    for (int* fd : {&c.client, &c.upstream}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  };
  auto connect_upstream = [this](Client& c) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!socket_address_of(upstream_, &address, &length)) return;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      ::close(fd);
      fd = -1;
    }
    c.upstream = fd;
    if (fd >= 0) write_all(fd, c.held.data(), c.held.size());
    c.held.clear();
  };

  while (!stopping_) {
    // Happens once: each client accepted while held is connected, and its held bytes go upstream
    // first to keep the stream in order.
    if (released_ && !relaying) {
      relaying = true;
      for (auto& c : clients)
        if (c.client >= 0) connect_upstream(c);
    }
    std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (const auto& c : clients) {
      fds.push_back({c.client, POLLIN, 0});
      fds.push_back({c.upstream, POLLIN, 0});  // a negative descriptor is left out by poll
    }
    // No timeout: only a client, the listener or a wake byte ends the wait.
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[1].revents != 0) {
      char drain[16];
      (void)::read(wake_[0], drain, sizeof drain);
    }
    char buffer[64 * 1024];
    for (size_t i = 0; i < clients.size(); ++i) {
      Client& c = clients[i];
      // Client i's descriptors sit at 2+2i and 3+2i. A client accepted below is added only after
      // this pass, so the indices match.
      if (fds[2 + 2 * i].revents != 0 && c.client >= 0) {
        ssize_t n = ::read(c.client, buffer, sizeof buffer);
        if (n <= 0) {
          drop(c);
        } else if (c.upstream >= 0) {
          write_all(c.upstream, buffer, static_cast<size_t>(n));
        } else if (!relaying) {
          c.held.append(buffer, static_cast<size_t>(n));
        }
      }
      if (fds[3 + 2 * i].revents != 0 && c.upstream >= 0) {
        ssize_t n = ::read(c.upstream, buffer, sizeof buffer);
        if (n <= 0) {
          drop(c);
        } else {
          // Any byte from upstream counts as an answer.
          answered_ = true;
          write_all(c.client, buffer, static_cast<size_t>(n));
        }
      }
    }
    if (fds[0].revents & POLLIN) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        ++accepted_;
        Client client;
        client.client = fd;
        clients.push_back(std::move(client));
        // After release, a new client is connected upstream at once.
        if (relaying) connect_upstream(clients.back());
      }
    }
  }
  for (auto& c : clients) drop(c);
}

}  // namespace morvane::gtk_test
