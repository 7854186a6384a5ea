#include "base/session_bus_address.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace morvane {
namespace {

using testing_support::TempDir;

// Sets (or unsets, for nothing) an environment variable for one test and puts it back after.
class ScopedVariable {
 public:
  // The old value is read before anything changes, so the destructor can tell an unset variable
  // (old_ empty) from one that held text; the overwrite flag 1 makes setenv replace an existing
  // value.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name passed in must outlive this object; string literals and
  // named constants do.
  const char* name_;
  std::optional<std::string> old_;
};

std::map<std::string, std::string> variables_of(char** environment) {
  std::map<std::string, std::string> out;
  for (char** entry = environment; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Each entry is split at its first '=', so a value may itself hold '='; an entry with no '='
    // would map its whole text to itself, since npos plus one wraps to zero.
    out[text.substr(0, text.find('='))] = text.substr(text.find('=') + 1);
  }
  return out;
}

// Binds an AF_UNIX stream socket at path so that a socket file exists there for the address lookup
// to find; closing the descriptor leaves the file in place.
void make_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

struct AddressCase {
  const char* name;
  std::optional<std::string> bus;      // DBUS_SESSION_BUS_ADDRESS
  std::optional<std::string> real;     // the stand-in's keeper
  bool runtime_bus;                    // whether the runtime folder holds a "bus" socket
  std::optional<std::string> address;  // "@" stands for the runtime folder
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }
// The second and third rows differ only in the kept value: a non-empty one comes back as the
// address, while an empty one falls through to the runtime folder's socket, as when no variable is
// set at all.
const AddressCase kAddressCases[] = {
    {"the_variable", "unix:path=/run/bus", std::nullopt, true, "unix:path=/run/bus"},
    {"behind_a_stand_in_the_kept_value", "unix:path=/stand-in/bus", "unix:path=/run/bus", true, "unix:path=/run/bus"},
    {"behind_a_stand_in_for_no_variable_the_runtime_bus", "unix:path=/stand-in/bus", "", true,
     "unix:path=@/bus%20folder/bus"},
    {"no_variable_the_runtime_bus", std::nullopt, std::nullopt, true, "unix:path=@/bus%20folder/bus"},
    {"no_variable_and_no_runtime_bus", std::nullopt, std::nullopt, false, std::nullopt},
    {"disabled_is_what_it_says", "disabled:", std::nullopt, true, "disabled:"},
};
class BusAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(BusAddresses, AreTheUsersSessionBus) {
  const AddressCase& c = GetParam();
  TempDir dir;
  // The folder name holds a space, so every runtime-bus row also checks escaping: "bus folder"
  // must appear as bus%20folder.
  const std::string runtime = (dir / "bus folder").string();
  ::mkdir(runtime.c_str(), 0700);
  if (c.runtime_bus) make_socket(runtime + "/bus");
  ScopedVariable runtime_dir("XDG_RUNTIME_DIR", runtime);
  ScopedVariable bus(kBusVariable, c.bus);
  ScopedVariable real(kRealBusVariable, c.real);
  std::optional<std::string> expected = c.address;
  // Only the first '@' is replaced, and with the escaped temporary directory, so
  // no_variable_the_runtime_bus expects "unix:path=" + escaped(dir) + "/bus%20folder/bus".
  if (expected && expected->find('@') != std::string::npos)
    expected->replace(expected->find('@'), 1, escaped_address_value(dir.path().string()));
  EXPECT_EQ(session_bus_address(), expected);
  // The flag follows only whether the kept variable exists, so the third row's empty kept value
  // still counts as stood in.
  EXPECT_EQ(session_bus_stood_in(), c.real.has_value());
}
INSTANTIATE_TEST_SUITE_P(All, BusAddresses, testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Going behind a stand-in keeps what the variable held; the programs started behind it get that
// back, and other variables as they were.
TEST(ChildEnvironment, GetsTheUsersBusBackFromBehindTheStandIn) {
  // Runs once with the user's bus set and once with it unset; in the unset pass the kept variable
  // must come out as an empty value.
  for (const std::optional<std::string>& users :
       {std::optional<std::string>("unix:path=/run/bus"), std::optional<std::string>()}) {
    ScopedVariable bus(kBusVariable, users);
    ScopedVariable real(kRealBusVariable, std::nullopt);
    ScopedVariable other("MORVANE_TEST_OTHER", "bleibt");
    const auto behind = environment_behind_stand_in("unix:path=/stand-in/bus");
    std::map<std::string, std::string> seen;
    // The same first-'=' split as variables_of, applied to the returned NAME=value strings.
    for (const auto& entry : behind) seen[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    EXPECT_EQ(seen[kBusVariable], "unix:path=/stand-in/bus");
    EXPECT_EQ(seen[kRealBusVariable], users.value_or(""));
    EXPECT_EQ(seen["MORVANE_TEST_OTHER"], "bleibt");

    // As the program started anew behind it sees its environment:
    ScopedVariable stood_in(kBusVariable, seen[kBusVariable]);
    // Together with stood_in these nest inside the pass's first ScopedVariables; destruction runs
    // in reverse order, so the outer ones still restore what was there before the pass.
    ScopedVariable kept(kRealBusVariable, seen[kRealBusVariable]);
    // ChildEnvironment is built from the process environment as it now stands, the way a program
    // started with these two variables would build it.
    ChildEnvironment child;
    const auto child_sees = variables_of(child.get());
    // The kept variable never reaches the child, and an empty kept value leaves the bus variable
    // unset in the child rather than set to empty.
    EXPECT_EQ(child_sees.count(kRealBusVariable), 0u);
    if (users) {
      // The "unset" fallback turns a missing variable into a readable mismatch instead of an
      // exception from at().
      EXPECT_EQ(child_sees.count(kBusVariable) ? child_sees.at(kBusVariable) : "unset", *users);
    } else {
      EXPECT_EQ(child_sees.count(kBusVariable), 0u);
    }
    EXPECT_EQ(child_sees.at("MORVANE_TEST_OTHER"), "bleibt");
  }
}

TEST(ChildEnvironment, IsTheProcesssOwnWithoutAStandIn) {
  ScopedVariable bus(kBusVariable, "unix:path=/run/bus");
  ScopedVariable real(kRealBusVariable, std::nullopt);
  ChildEnvironment child;
  // With no kept variable nothing is rewritten, so the child's variables must match environ entry
  // for entry.
  EXPECT_EQ(variables_of(child.get()), variables_of(environ));
}

TEST(AddressValues, AreEscapedAndBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"/run/user/1000/bus", "/run/user/1000/bus"},
      {"a b,c;d=e%f", "a%20b%2cc%3bd%3de%25f"},
      {"ä", "%c3%a4"},
      {"-_/.\\*", "-_/.\\*"},
  };
  for (const auto& [plain, escaped] : cases) {
    EXPECT_EQ(escaped_address_value(plain), escaped);
    EXPECT_EQ(unescaped_address_value(escaped), plain);
  }
  // Unescaping also accepts upper-case hex, so it reads more than escaping writes.
  EXPECT_EQ(unescaped_address_value("%2C"), ",");
  // A '%' without two hex digits after it, whether at the end or before a non-hex character, makes
  // the whole value unreadable instead of being copied through.
  for (const char* malformed : {"%", "%2", "%zz", "a%g0"}) EXPECT_EQ(unescaped_address_value(malformed), std::nullopt);
}

}  // namespace
}  // namespace morvane
