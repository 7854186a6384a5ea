/*
 * Builds one short-lived test certificate authority with the openssl command line: a self-signed
 * CA, then a server key and signing request, then a server certificate that the CA signs with the
 * extensions written to server.ext. test_ca builds this once per process and hands the same three
 * file paths to every caller.
 */
#include "support/test_ca.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace morvane::testing_support {
namespace {

// Output is discarded, and any nonzero exit becomes an exception, so a missing openssl fails the
// first test that asks for the CA.
void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("openssl failed while making the test CA");
}

TestCa make_ca() {
  const char* base = std::getenv("MORVANE_TEST_TMP");
  std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(root);
  std::string pattern = (root / "morvane-ca-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  std::string dir = pattern;
  TestCa ca{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
  {
    std::ofstream ext(dir + "/server.ext");
    ext << "basicConstraints=critical,CA:FALSE\n"
           "keyUsage=critical,digitalSignature,keyEncipherment\n"
           "extendedKeyUsage=serverAuth\n"
           "subjectAltName=DNS:morvane.app,DNS:api.morvane.app,DNS:downloads.morvane.app\n";
  }
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj '/CN=Morvane Test CA' -addext basicConstraints=critical,CA:TRUE"
      " -addext keyUsage=critical,keyCertSign,cRLSign -keyout " +
      dir + "/ca.key -out " + ca.ca_file);
  run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=morvane.app -keyout " +
      ca.key_file + " -out " + dir + "/server.csr");
  run("openssl x509 -req -days 2 -in " + dir + "/server.csr -CA " + ca.ca_file + " -CAkey " + dir +
      "/ca.key -CAcreateserial -extfile " + dir + "/server.ext -out " + ca.cert_file);
  return ca;
}

}  // namespace

const TestCa& test_ca() {
  // A function-local static is built on the first call, and the language makes that thread-safe;
  // if make_ca throws, it stays unbuilt and the next call tries again.
  static const TestCa ca = make_ca();
  return ca;
}

}  // namespace morvane::testing_support
