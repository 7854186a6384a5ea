/*
 * Tests the autostart facility. A desktop entry under the autostart folder of the user's config
 * directory turns starting at login on, and removing that entry turns it off. desktop_exec_value
 * quotes the program path for the entry's Exec line.
 */
#include "framework/facilities/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_dir.h"

namespace morvane::framework {
namespace {

// A space forces double quotes, while % is doubled without quotes. Inside quotes each of the
// characters " $ ` gets two backslashes in front, and a backslash becomes four.
TEST(DesktopExecValue, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* path;
    const char* exec;
  };
  const Case cases[] = {
      {"/usr/local/bin/morvane", "/usr/local/bin/morvane"},
      {"/opt/My Apps/morvane", "\"/opt/My Apps/morvane\""},
      {"/opt/100%/morvane", "/opt/100%%/morvane"},
      {"/opt/a\"b$c`d\\e/morvane", "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/morvane\""},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_exec_value(c.path), c.exec) << c.path;
}

// With XDG_CONFIG_HOME unset, the file lies under HOME/.config. Disabling when there is no entry
// succeeds, and enabling twice leaves a single entry.
TEST(Autostart, EnableWritesTheEntryAndDisableRemovesIt) {
  testing_support::TempDir tmp;
  setenv("HOME", tmp.path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  const AutostartEntry entry{"com.example.start", "Morvane", "Lokale KI-gestützte Finanzanalyse", "/opt/m/morvane"};
  const auto file = tmp / ".config/autostart/com.example.start.desktop";
  EXPECT_EQ(*autostart_file("com.example.start"), file);
  EXPECT_FALSE(*autostart_enabled("com.example.start"));
  EXPECT_TRUE(disable_autostart("com.example.start").ok());  // nothing to remove is fine
  ASSERT_TRUE(enable_autostart(entry).ok());
  EXPECT_TRUE(*autostart_enabled("com.example.start"));
  EXPECT_EQ(testing_support::read_file(file),
            "[Desktop Entry]\nType=Application\nName=Morvane\nComment=Lokale KI-gestützte Finanzanalyse\n"
            "Exec=/opt/m/morvane\nIcon=com.example.start\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(enable_autostart(entry).ok());  // again: the same one entry
  ASSERT_TRUE(disable_autostart("com.example.start").ok());
  EXPECT_FALSE(*autostart_enabled("com.example.start"));

  // A set XDG_CONFIG_HOME takes the place of HOME/.config.
  setenv("XDG_CONFIG_HOME", (tmp / "cfg").c_str(), 1);
  EXPECT_EQ(*autostart_file("com.example.start"), tmp / "cfg/autostart/com.example.start.desktop");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace morvane::framework
