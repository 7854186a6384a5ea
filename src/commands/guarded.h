// guarded.h: runs a command so that no exception leaves it. What escapes becomes the command's
// error reply, and the program goes on; a mutex the failed body held stays poisoned.
#pragma once

#include <string>
#include <string_view>

#include "commands/command.h"
#include "framework/invocation.h"

namespace morvane::commands {

// "internal error in command `{command}`: {what}".
std::string internal_error_text(std::string_view command, std::string_view what);

void run_guarded(framework::Invocation& invocation, CommandWrapper serve) noexcept;

}  // namespace morvane::commands
