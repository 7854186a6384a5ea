// command_table.h: the names of the front-end commands and the wrapper that serves each. The table
// is the only place that knows command names; each line names its wrapper template and its body
// (command.h). It is sorted by name in byte order, which the build checks, so a lookup is one
// binary search without allocation.
#pragma once

#include <span>
#include <string_view>

#include "commands/command.h"

namespace morvane::commands {

struct CommandEntry {
  std::string_view name;
  CommandWrapper wrapper;
};

std::span<const CommandEntry> command_table();

// Exact match, byte for byte over the whole name; nullptr when no command has that name.
const CommandEntry* find_command(std::string_view name);

}  // namespace morvane::commands
