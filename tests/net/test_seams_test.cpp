#include "net/test_seams.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/test_build.h"

namespace morvane::net {
namespace {

// The environment counts once, at the first call; nothing else in this test program calls it.
TEST(TestSeams, ReadOnceAndOnlyInTestBuilds) {
  ::setenv("MORVANE_TEST_OLLAMA_URL", "http://127.0.0.1:9/", 1);
  ::setenv("MORVANE_TEST_CONNECT_TO", "morvane.app:443:127.0.0.1:9,,api.morvane.app:443:127.0.0.1:9", 1);
  ::setenv("MORVANE_TEST_CA_FILE", "", 1);
  ::setenv("MORVANE_TEST_INSTALLER_KIND", "msi", 1);
  ::setenv("MORVANE_TEST_INSTALL_LOG", "/tmp/install.log", 1);
  ::unsetenv("MORVANE_TEST_UPDATE_PUBKEY");
  const TestSeams& seams = test_seams();
  ::setenv("MORVANE_TEST_OLLAMA_URL", "http://127.0.0.1:10/", 1);
#ifdef MORVANE_TEST_HOOKS
  EXPECT_EQ(seams.ollama_url, "http://127.0.0.1:9/");
  EXPECT_EQ(seams.connect_to,
            (std::vector<std::string>{"morvane.app:443:127.0.0.1:9", "api.morvane.app:443:127.0.0.1:9"}));
  EXPECT_FALSE(seams.ca_file);         // empty counts as unset
  EXPECT_FALSE(seams.installer_kind);  // only "appimage" and "nsis" are kinds
  EXPECT_FALSE(seams.update_pubkey);
  EXPECT_EQ(seams.install_log, "/tmp/install.log");
  EXPECT_EQ(test_seams().ollama_url, "http://127.0.0.1:9/");
#else
  EXPECT_FALSE(seams.ollama_url);
  EXPECT_TRUE(seams.connect_to.empty());
  EXPECT_FALSE(seams.install_log);
#endif
}

}  // namespace
}  // namespace morvane::net
