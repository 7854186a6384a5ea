/*
 * Implements the operating-system commands: the device id, reading and writing whole files,
 * decoding base64 text into a file, and opening a URL with xdg-open. Each path is checked for an
 * embedded NUL before it reaches a system call, and each descriptor is held by Fd so that every
 * return closes it. write_base64_file strips white space, then decodes, then hands the bytes to
 * write_binary_file. Failures come back as CommandError texts built from the system's error code.
 */
#include "shell/system_utilities.h"

#include <errno.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

#include "base/detached_process.h"
#include "base/utf8.h"
#include "store/error_text.h"

namespace morvane::shell {
namespace {

// Must be called right after the failing call, before anything else can overwrite errno.
std::error_code last_os_error() { return std::error_code(errno, std::system_category()); }

// The system takes paths and arguments as C strings: a NUL inside would silently cut the text
// short and reach another file or another URL. Refused as the system refuses an invalid argument.
bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }
std::error_code nul_error() { return std::error_code(EINVAL, std::system_category()); }

const char* env_text(const char* name) {
  // A value that is not valid UTF-8 counts as unset, so the caller falls back to the next name.
  const char* value = std::getenv(name);
  return value != nullptr && is_valid_utf8(value) ? value : nullptr;
}

std::string host_name() {
  std::array<char, 256> buffer{};
  // The buffer starts zeroed and one byte is kept back, so the text stays NUL-terminated even when
  // gethostname truncates a long name.
  if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return "unknown";
  return utf8_lossy(buffer.data());
}

// Closes the descriptor on every path; a failed close after writing is a failed write.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Sets the held descriptor to -1 first, so the destructor does not close it a second time;
  // returns close's own result for the caller to check.
  int release_and_close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

}  // namespace

// The device id is the SHA-256 of "host:user" in lowercase hex. For host "h" and user "u", the
// input is the three bytes "h:u", and the result is always 64 characters.
std::string device_id_of(std::string_view host, std::string_view user) {
  std::string input;
  input.reserve(host.size() + 1 + user.size());
  input += host;
  input += ':';
  input += user;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  // sodium_bin2hex writes a terminating NUL, hence the extra byte in hex; the returned string
  // leaves that byte out.
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

// USERNAME is tried before USER, and "unknown" stands in when neither is a valid UTF-8 variable.
std::string api_device_id() {
  const char* user = env_text("USERNAME");
  if (user == nullptr) user = env_text("USER");
  return device_id_of(host_name(), user != nullptr ? user : "unknown");
}

Result<std::vector<uint8_t>> read_binary_file(const std::string& path) {
  // The default argument is evaluated at each call, so failed() picks up errno from the call that
  // just failed.
  auto failed = [](std::error_code error = last_os_error()) {
    return CommandError{"Datei konnte nicht gelesen werden: " + store::io_error_text(error)};
  };
  if (holds_nul(path)) return failed(nul_error());
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return failed();
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failed();
  std::vector<uint8_t> bytes;
  // The size only sizes the reservation; the loop reads to end of file, so a file that grows or
  // shrinks meanwhile is still read whole.
  if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed();  // a folder opens, but reading it fails with EISDIR
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

Result<void> write_binary_file(const std::string& path, const std::vector<uint8_t>& data) {
  if (holds_nul(path)) return store::io_error(nul_error());
  // O_TRUNC drops the old contents. The mode is reduced by the process umask, and O_CLOEXEC keeps
  // the descriptor out of any program started later.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return store::io_error(last_os_error());
  const uint8_t* p = data.data();
  size_t left = data.size();
  // write may take fewer bytes than asked, so the pointer advances by what was written until
  // nothing is left. Empty data writes nothing and leaves an empty file.
  while (left > 0) {
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return store::io_error(last_os_error());
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fd.release_and_close() != 0) return store::io_error(last_os_error());
  return success();
}

Result<std::vector<uint8_t>> decode_base64(std::string_view text) {
  std::vector<uint8_t> bytes;
  // Four characters give three bytes; the extra two cover the bytes of a trailing partial group.
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t group = 0;  // the sextets of the current group, most significant first
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t sextet;
    if (c >= 'A' && c <= 'Z') {
      sextet = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      sextet = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      sextet = c - '0' + 52;
    } else if (c == '+') {
      sextet = 62;
    } else if (c == '/') {
      sextet = 63;
    } else if (c == '=') {
      break;  // the data ends here; what follows is not looked at
    } else {
      size_t length = utf8_sequence_length(text, i);
      // The message quotes the whole UTF-8 sequence at the bad position, or the single byte when
      // no valid sequence starts there.
      return CommandError{"Invalid base64 char: " + std::string(text.substr(i, length == 0 ? 1 : length))};
    }
    ++i;
    group = (group << 6) | sextet;
    if (++count == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // A partial group keeps only its whole bytes; its leftover low bits are dropped unchecked.
  if (count == 2) {
    bytes.push_back(static_cast<uint8_t>(group >> 4));
  } else if (count == 3) {
    bytes.push_back(static_cast<uint8_t>(group >> 10));
    bytes.push_back(static_cast<uint8_t>(group >> 2));
  }
  return bytes;
}

Result<void> write_base64_file(const std::string& path, const std::string& base64_data) {
  // Stripping first lets base64 that is broken across lines decode. A decode error returns before
  // the file is opened, so an existing file stays untouched.
  auto bytes = decode_base64(strip_whitespace(base64_data));
  if (!bytes.ok()) return bytes.error();
  return write_binary_file(path, bytes.value());
}

Result<void> open_external_url(const std::string& url) {
  // A truthy result from start_detached is the failure, and it is passed to io_error as the reply.
  if (auto started = start_detached("xdg-open", url)) return store::io_error(started);
  return success();
}

namespace {

// The listed code points and the range 0x2000 to 0x200A count as white space.
bool is_white_space(uint32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

std::string strip_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t length = utf8_sequence_length(text, i, &cp);
    // A byte that starts no valid sequence is copied alone, so decode_base64 later rejects it and
    // names it.
    if (length == 0) {  // not UTF-8: kept as it is
      out += text[i++];
      continue;
    }
    if (!is_white_space(cp)) out.append(text, i, length);
    i += length;
  }
  return out;
}

}  // namespace morvane::shell
