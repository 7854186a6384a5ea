// command_wrappers.h: the wrapper of every command, one function each, grouped by family. Only
// command_table.cpp puts names to them. Each answers its invocation exactly once (or moves it into
// a task that does) and may throw; the dispatcher guards it.
#pragma once

#include "framework/invocation.h"

namespace morvane::shell {

using framework::Invocation;

// system_commands.cpp
void wrap_api_device_id(Invocation& invocation);
void wrap_app_platform(Invocation& invocation);
void wrap_app_quit(Invocation& invocation);

// log_commands.cpp
void wrap_log_clear(Invocation& invocation);

}  // namespace morvane::shell
