// autostart.h: starting the program when the user logs in, through an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop (~/.config/autostart/... by default). The entry
// is the program's own; disabling removes it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::framework {

struct AutostartEntry {
  std::string identifier;  // names the file and the icon
  std::string name;
  std::string comment;
  std::filesystem::path program;
};

Result<std::filesystem::path> autostart_file(std::string_view identifier);
Result<void> enable_autostart(const AutostartEntry& entry);
Result<void> disable_autostart(std::string_view identifier);
Result<bool> autostart_enabled(std::string_view identifier);

// The entry's text, and the Exec value that starts `program` with no arguments (quoted by the
// desktop entry rules when the path needs it).
std::string autostart_entry_text(const AutostartEntry& entry);
std::string desktop_exec_value(const std::filesystem::path& program);

}  // namespace morvane::framework
