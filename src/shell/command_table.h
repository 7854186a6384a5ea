// command_table.h: the names of the front-end commands and the wrapper that serves each. The table
// is the only place that knows command names; it is sorted by name in byte order, which the build
// checks, so a lookup is one binary search without allocation.
#pragma once

#include <span>
#include <string_view>

#include "framework/invocation.h"

namespace morvane::shell {

// Serves one command: answers the invocation, or moves it into a task that answers later. May
// throw; the dispatcher turns what escapes into the error reply.
using CommandWrapper = void (*)(framework::Invocation& invocation);

struct CommandEntry {
  std::string_view name;
  CommandWrapper wrapper;
};

std::span<const CommandEntry> command_table();

// Exact match, byte for byte over the whole name; nullptr when no command has that name.
const CommandEntry* find_command(std::string_view name);

}  // namespace morvane::shell
