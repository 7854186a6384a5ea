/*
 * Checks without blocking whether a D-Bus bus answers. The constructor splits the address into
 * entries and starts connecting. Each advance() then runs flush, take_input and use_input in turn
 * until the socket would block or the probe settles. step_ moves from kConnect to kAuthenticate to
 * kHello, while outbox_ and inbox_ hold bytes not yet sent or not yet used. settle() closes the
 * socket and fixes the final state, after which advance() only returns that state. wait() drives
 * advance() from poll(2) against a deadline.
 */
#include "framework/session_bus_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/session_bus_address.h"

namespace morvane::framework {
namespace {

constexpr auto kRetryShutDoor = std::chrono::milliseconds(50);

// The "\0AUTH EXTERNAL <uid as hex of its decimal digits>\r\n" a client opens with.
std::string authentication() {
  static constexpr char kHex[] = "0123456789abcdef";
  // The explicit length 15 is needed because the text begins with a NUL byte, where the C-string
  // constructor would stop.
  std::string line("\0AUTH EXTERNAL ", 15);
  // Each decimal digit's character code is written as two hex digits, so uid 1000 becomes
  // 31303030.
  for (char digit : std::to_string(::geteuid())) {
    line += kHex[static_cast<unsigned char>(digit) >> 4];
    line += kHex[static_cast<unsigned char>(digit) & 15];
  }
  return line + "\r\n";
}

void put_u32(std::string* out, uint32_t value) {
  // Writes the value low byte first, matching the little-endian mark that hello_message sets.
  for (int i = 0; i < 4; ++i) *out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Does nothing when the size is already a multiple of alignment.
void pad_to(std::string* out, size_t alignment) {
  while (out->size() % alignment != 0) *out += '\0';
}

}  // namespace

std::string hello_message() {
  struct Field {
    char code;
    char type;
    const char* value;
  };
  static constexpr Field kFields[] = {
      {1, 'o', "/org/freedesktop/DBus"},  // path
      {6, 's', "org.freedesktop.DBus"},   // destination
      {2, 's', "org.freedesktop.DBus"},   // interface
      {3, 's', "Hello"},                  // member
  };
  std::string out = {'l', 1, 0, 1};  // little-endian method call, no flags, protocol 1
  put_u32(&out, 0);                  // no body
  put_u32(&out, 1);                  // serial
  // Offset of the header fields' byte length, which is written as zero now and patched once the
  // fields are known.
  const size_t length_at = out.size();
  put_u32(&out, 0);  // the fields' length, known below
  for (const Field& field : kFields) {
    // Each field starts on an 8-byte boundary. Then come the field code, a one-character signature
    // (length 1, type, NUL), the string's length on a 4-byte boundary, its bytes and a NUL.
    pad_to(&out, 8);
    out += field.code;
    out += '\1';
    out += field.type;
    out += '\0';
    pad_to(&out, 4);
    put_u32(&out, static_cast<uint32_t>(std::strlen(field.value)));
    out += field.value;
    out += '\0';
  }
  // The fixed header is 16 bytes, so length_at is 12 and the length counts everything after byte
  // 16, excluding the padding added next.
  const uint32_t length = static_cast<uint32_t>(out.size() - (length_at + 4));
  for (int i = 0; i < 4; ++i) out[length_at + i] = static_cast<char>((length >> (8 * i)) & 0xff);
  // The header ends on an 8-byte boundary; with no body, that ends the message.
  pad_to(&out, 8);
  return out;
}

SessionBusProbe::SessionBusProbe(const std::string& address) {
  size_t start = 0;
  // Using <= lets an empty address, or one ending in ';', produce an empty last entry, which is
  // skipped. An address with no usable entry leaves entries_ empty, and connect_entry then settles
  // kUnreachable.
  while (start <= address.size()) {
    size_t end = address.find(';', start);
    if (end == std::string::npos) end = address.size();
    const std::string_view entry(address.data() + start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    Entry parsed;
    const size_t colon = entry.find(':');
    // Non-unix entries are kept, so that reaching one in order settles kCannotAsk instead of
    // trying a later entry.
    parsed.spoken = colon != std::string_view::npos && entry.substr(0, colon) == "unix";
    if (parsed.spoken) {
      bool named = false;
      for (std::string_view rest = entry.substr(colon + 1); !rest.empty();) {
        const size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = pair.substr(0, equals);
        // With several path or abstract keys, the last one decides: a later malformed value clears
        // named and the entry is dropped.
        if (key != "path" && key != "abstract") continue;
        auto value = unescaped_address_value(pair.substr(equals + 1));
        named = value.has_value();
        if (named) parsed.name = std::move(*value);
        parsed.abstract = key == "abstract";
      }
      // An entry a client cannot use (a server's dir=, a malformed value) is passed over.
      if (!named) continue;
    }
    entries_.push_back(std::move(parsed));
  }
  connect_entry();
}

SessionBusProbe::~SessionBusProbe() { hang_up(); }

SessionBusProbe::SessionBusProbe(SessionBusProbe&& other) noexcept { *this = std::move(other); }

// The source is left with fd -1 and kUnreachable, so its destructor closes nothing and its
// advance() returns at once.
SessionBusProbe& SessionBusProbe::operator=(SessionBusProbe&& other) noexcept {
  if (this == &other) return *this;
  hang_up();
  entries_ = std::move(other.entries_);
  next_entry_ = other.next_entry_;
  step_ = other.step_;
  state_ = other.state_;
  fd_ = std::exchange(other.fd_, -1);
  socket_path_ = std::move(other.socket_path_);
  outbox_ = std::move(other.outbox_);
  inbox_ = std::move(other.inbox_);
  heard_ = other.heard_;
  other.state_ = State::kUnreachable;
  return *this;
}

short SessionBusProbe::events() const {
  if (fd_ < 0) return 0;
  // POLLOUT is asked for only while bytes wait to be sent, so an idle, writable socket does not
  // wake poll again and again.
  return static_cast<short>(outbox_.empty() ? POLLIN : POLLIN | POLLOUT);
}

void SessionBusProbe::hang_up() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SessionBusProbe::settle(State state) {
  hang_up();
  outbox_.clear();
  inbox_.clear();
  state_ = state;
}

void SessionBusProbe::connect_entry() {
  // Resumes at next_entry_, so after EAGAIN a later advance() retries the same entry with step_
  // still kConnect and fd_ at -1.
  for (; next_entry_ < entries_.size(); ++next_entry_) {
    const Entry& entry = entries_[next_entry_];
    if (!entry.spoken) return settle(State::kCannotAsk);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name follows a leading NUL byte in sun_path (already zero), and its address
    // length has no terminator; a file path's length counts its terminating NUL.
    const size_t offset = entry.abstract ? 1 : 0;
    if (entry.name.size() + offset >= sizeof address.sun_path) continue;
    std::memcpy(address.sun_path + offset, entry.name.data(), entry.name.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + entry.name.size() + (entry.abstract ? 0 : 1));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    // On success the authentication line is queued; any error other than EAGAIN closes the socket
    // and tries the next entry.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      fd_ = fd;
      socket_path_ = entry.abstract ? std::string() : entry.name;
      step_ = Step::kAuthenticate;
      outbox_ = authentication();
      return;
    }
    const int error = errno;
    ::close(fd);
    // A full queue of connections: the bus has stopped taking them, and a client that waits for
    // its turn (as GLib's do) waits for the bus.
    if (error == EAGAIN) return;
  }
  settle(State::kUnreachable);
}

// Sends what is waiting; false once nothing more can go now (or the probe has settled).
bool SessionBusProbe::flush() {
  // A partial send erases what went and loops; EAGAIN leaves the rest for the next POLLOUT.
  while (!outbox_.empty()) {
    ssize_t n = ::send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) settle(heard_ ? State::kRefused : State::kUnreachable);
      return false;
    }
    outbox_.erase(0, static_cast<size_t>(n));
  }
  return true;
}

// Reads what has come; false when the bus has hung up (the probe has then settled).
bool SessionBusProbe::take_input() {
  char buffer[512];
  for (;;) {
    // Reads until the socket would block. A return of 0 (the bus hung up) or any error other than
    // EINTR or EAGAIN settles, with kRefused only if a byte had arrived.
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      heard_ = true;
      inbox_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    settle(heard_ ? State::kRefused : State::kUnreachable);
    return false;
  }
}

// Takes the next step once its answer is whole; true when there is something new to send.
bool SessionBusProbe::use_input() {
  // Only the first CRLF line counts: "OK" alone or followed by a space and more text is accepted.
  // BEGIN and Hello are queued together, so one flush sends both.
  if (step_ == Step::kAuthenticate) {
    const size_t end = inbox_.find("\r\n");
    if (end == std::string::npos) return false;
    const std::string line = inbox_.substr(0, end);
    inbox_.erase(0, end + 2);
    if (line != "OK" && line.rfind("OK ", 0) != 0) {
      settle(State::kRefused);
      return false;
    }
    step_ = Step::kHello;
    outbox_ = "BEGIN\r\n" + hello_message();
    return true;
  }
  // The first message is the bus's answer to Hello: a method return, or an error.
  if (inbox_.size() < 2) return false;
  const bool little_or_big = inbox_[0] == 'l' || inbox_[0] == 'B';
  settle(little_or_big && inbox_[1] == 2 ? State::kAnswered : State::kRefused);
  return false;
}

SessionBusProbe::State SessionBusProbe::advance() {
  if (state_ != State::kAsking) return state_;
  // Still connecting (after EAGAIN): if connect_entry leaves step_ at kConnect, either the queue
  // is still full or the probe settled, and state_ tells which.
  if (step_ == Step::kConnect) {
    connect_entry();
    if (step_ == Step::kConnect) return state_;
  }
  // use_input returning true means there is new outbox text, so the loop sends it at once instead
  // of waiting for another call.
  for (;;) {
    if (!flush()) return state_;
    if (!take_input()) return state_;
    if (!use_input()) return state_;
  }
}

SessionBusProbe::State SessionBusProbe::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (advance() == State::kAsking) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // With no descriptor there is nothing to poll, so it sleeps at most 50 ms before advance()
    // retries the connect.
    if (fd_ < 0) {
      ::poll(nullptr, 0, static_cast<int>(std::min(left, kRetryShutDoor).count()));
      continue;
    }
    pollfd watched{fd_, events(), 0};
    // A poll timeout ends the wait with kAsking; readiness or a poll error just loops back into
    // advance().
    if (::poll(&watched, 1, static_cast<int>(left.count())) == 0) break;
  }
  return state_;
}

}  // namespace morvane::framework
