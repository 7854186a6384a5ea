// capability.h: the front end's permissions for the framework's own commands, resolved when the
// program is built: which "plugin:" commands the window "main" may call from the application's
// own pages. Nothing is read at run time and nothing is added while the program runs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/capability.h"

namespace morvane::config {

struct AllowedCommand {
  std::string_view name;
  uint8_t grants;  // how many grants name the command; each adds one (identical) entry
};

// The allow-list as compiled in, in ascending byte order of the names.
std::span<const AllowedCommand> allowed_commands();

// The resolved capability: the allow-list (each entry: window "main", no webview, no scope, local
// pages), the empty deny-list, no per-command scopes, the empty global scope of "fs", and no
// permissions for the application's own commands.
framework::ResolvedCapability resolved_capability();

}  // namespace morvane::config
