#include "base/session_bus_address.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace morvane {
namespace {

const char* variable(const char* name) { return std::getenv(name); }

// "NAME=" at the start of an environment entry.
bool names(const char* entry, std::string_view name) {
  // The '=' check keeps a longer name that merely starts with `name` from matching; strncmp has
  // matched name.size() non-NUL bytes, so entry[name.size()] is at worst the terminator.
  return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

// The environment without the two variables, for the caller to add them as it needs them.
std::vector<std::string> environment_without_bus() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (names(*entry, kBusVariable) || names(*entry, kRealBusVariable)) continue;
    entries.emplace_back(*entry);
  }
  return entries;
}

// The bus address the user's session gave: nothing when it gave none.
std::optional<std::string> users_bus_variable() {
  const char* value = session_bus_stood_in() ? variable(kRealBusVariable) : variable(kBusVariable);
  // An empty value counts as absent, since kRealBusVariable is written empty when the user's
  // session gave no address.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

bool session_bus_stood_in() { return variable(kRealBusVariable) != nullptr; }

std::optional<std::string> session_bus_address() {
  if (auto set = users_bus_variable()) return set;
  // Without the variable GLib and libdbus try the runtime folder's socket next.
  const char* runtime = variable("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  const std::string socket = (std::filesystem::path(runtime) / "bus").string();
  struct stat info {};
  // Only a socket counts; a missing path or any other kind of file gives nothing.
  if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
  return "unix:path=" + escaped_address_value(socket);
}

std::string escaped_address_value(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : value) {
    // Letters, digits and -_/.\* stay; every other byte becomes %XX in lowercase hex, e.g. a space
    // (0x20) becomes %20.
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       std::strchr("-_/.\\*", c) != nullptr;
    // strchr finds the string's own terminator when c is 0, so this test keeps a NUL byte from
    // passing as plain.
    if (plain && c != '\0') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> unescaped_address_value(std::string_view value) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // A '%' needs two hex digits after it, in either case; "%2" at the end or "%zz" makes the
    // whole value malformed.
    const int high = i + 1 < value.size() ? digit(value[i + 1]) : -1;
    const int low = i + 2 < value.size() ? digit(value[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2*16+15 = 47, the byte '/'; i then skips the two digits.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::vector<std::string> environment_behind_stand_in(const std::string& stand_in) {
  std::vector<std::string> entries = environment_without_bus();
  entries.push_back(std::string(kBusVariable) + "=" + stand_in);
  entries.push_back(std::string(kRealBusVariable) + "=" + users_bus_variable().value_or(""));
  return entries;
}

ChildEnvironment::ChildEnvironment() {
  if (session_bus_stood_in()) {
    entries_ = environment_without_bus();
    // The user's address goes back under DBUS_SESSION_BUS_ADDRESS only when there is one, and
    // kRealBusVariable stays out.
    if (auto users = users_bus_variable()) entries_.push_back(std::string(kBusVariable) + "=" + *users);
    // Pointers are taken only once entries_ is complete, as growing the vector could move the
    // strings they point into.
    for (auto& entry : entries_) pointers_.push_back(entry.data());
  } else {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) pointers_.push_back(*entry);
  }
  // execve(2) expects the array to end with a null pointer.
  pointers_.push_back(nullptr);
}

}  // namespace morvane
