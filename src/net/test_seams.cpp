/*
 * Reads the test variables from the environment once, on the first test_seams() call, into a
 * function-local static. Builds without MORVANE_TEST_HOOKS return an empty TestSeams.
 */
#include "net/test_seams.h"

#include <cstdlib>
#include <string_view>

#include "base/test_build.h"

namespace morvane::net {
namespace {

#ifdef MORVANE_TEST_HOOKS
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty are treated alike.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// Splits on commas and drops empty entries without trimming spaces: "a,,b," gives a and b.
std::vector<std::string> split_commas(const std::optional<std::string>& text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::string_view rest = *text;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view entry = rest.substr(0, comma);
    if (!entry.empty()) out.emplace_back(entry);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

TestSeams read_environment() {
  TestSeams seams;
  seams.ollama_url = variable("MORVANE_TEST_OLLAMA_URL");
  seams.connect_to = split_commas(variable("MORVANE_TEST_CONNECT_TO"));
  seams.ca_file = variable("MORVANE_TEST_CA_FILE");
  seams.update_pubkey = variable("MORVANE_TEST_UPDATE_PUBKEY");
  seams.installer_kind = variable("MORVANE_TEST_INSTALLER_KIND");
  // An installer kind other than the two known values is dropped, as if unset.
  if (seams.installer_kind && *seams.installer_kind != "appimage" && *seams.installer_kind != "nsis")
    seams.installer_kind.reset();
  seams.install_log = variable("MORVANE_TEST_INSTALL_LOG");
  return seams;
}
#else
TestSeams read_environment() { return {}; }
#endif

}  // namespace

const TestSeams& test_seams() {
  static const TestSeams seams = read_environment();
  return seams;
}

}  // namespace morvane::net
