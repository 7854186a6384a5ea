// test_ca.h: a certificate authority made with the openssl command when a test first asks for
// one, and a server certificate it issued for the maker's host names. Nothing of it is stored
// beyond the test run; clients trust it only when told to (a CA file), never by switching
// verification off.
#pragma once

#include <string>

namespace morvane::testing_support {

struct TestCa {
  std::string ca_file;    // PEM: the authority's certificate
  std::string cert_file;  // PEM: the server's certificate, for the names below
  std::string key_file;   // PEM: the server's key
};

// Names on the server certificate: morvane.app, api.morvane.app, downloads.morvane.app.
const TestCa& test_ca();

}  // namespace morvane::testing_support
