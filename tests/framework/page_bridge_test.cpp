/*
 * Tests of the page bridge helpers. These build the scripts that settle a call or deliver an event
 * through window.__MORVANE__, and decide whether a URI is the app's own local origin.
 */
#include "framework/page_bridge.h"

#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

// The JSON text is spliced in as given: key order and 100.0 stay as written, and an empty text
// becomes null.
TEST(PageBridge, ReplyScriptsSpliceTheJsonText) {
  EXPECT_EQ(reply_script("7", true, R"({"b":1,"a":100.0})"),
            R"(window.__MORVANE__.__settle([7,true,{"b":1,"a":100.0}]);)");
  EXPECT_EQ(reply_script("8", false, R"("Falsches Passwort.")"),
            R"(window.__MORVANE__.__settle([8,false,"Falsches Passwort."]);)");
  EXPECT_EQ(reply_script("9", true, ""), "window.__MORVANE__.__settle([9,true,null]);");
}

TEST(PageBridge, LineSeparatorsAreEscapedForTheScript) {
  EXPECT_EQ(event_script("n",
                         "\"a\xE2\x80\xA8"
                         "b\xE2\x80\xA9\""),
            "window.__MORVANE__.__deliver([\"n\",\"a\\u2028b\\u2029\"]);");
  EXPECT_EQ(event_script("tray-minimized", "null"), R"(window.__MORVANE__.__deliver(["tray-minimized",null]);)");
}

TEST(PageBridge, LocalOrigin) {
  for (const char* uri :
       {"morvane://localhost", "morvane://localhost/", "morvane://localhost/index.html?x#y", "morvane://localhost?x"}) {
    EXPECT_TRUE(is_local_origin(uri)) << uri;
  }
  // Only the morvane scheme with exactly the host localhost counts; a longer host, the text
  // appearing later inside another URL, another scheme and the empty string are all refused.
  for (const char* uri : {"morvane://localhost.evil/", "morvane://localhostx", "http://localhost/",
                          "https://example.com/morvane://localhost/", "about:blank", ""}) {
    EXPECT_FALSE(is_local_origin(uri)) << uri;
  }
}

}  // namespace
}  // namespace morvane::framework
