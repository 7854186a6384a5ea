// test_seams.h: what a test build reads from its environment, so that tests, also from outside
// the program, can point the network clients at loopback fakes and watch an install. Compiled in
// only with MORVANE_TEST_HOOKS; every other build reads none of these and test_seams() is empty.
// Nothing here switches TLS verification off: a test CA is verified like the system's.
//
// Each variable is optional (unset or empty: the production value stays):
//   MORVANE_TEST_OLLAMA_URL      the language-model server, in place of "http://localhost:11434"
//   MORVANE_TEST_CONNECT_TO      libcurl connect-to entries "HOST:PORT:ADDR:PORT", comma-separated,
//                                for the maker's hosts: the addresses and the source check stay as
//                                in production while the bytes come from a loopback fake
//   MORVANE_TEST_CA_FILE         a PEM CA bundle used instead of the system's, still verified
//   MORVANE_TEST_UPDATE_PUBKEY   in place of the configured updater public key (same Base64 form)
//   MORVANE_TEST_INSTALLER_KIND  "appimage" or "nsis" (anything else is ignored)
//   MORVANE_TEST_INSTALL_LOG     a file path: the recording installer appends one line
//                                "install <sha256 of the bytes> <version>" and then "restart"
//                                instead of installing and restarting
//
// The environment is read once, at the first call (start-up makes it), and never again.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane::net {

struct TestSeams {
  std::optional<std::string> ollama_url;
  std::vector<std::string> connect_to;
  std::optional<std::string> ca_file;
  std::optional<std::string> update_pubkey;
  std::optional<std::string> installer_kind;
  std::optional<std::string> install_log;
};

const TestSeams& test_seams();

}  // namespace morvane::net
