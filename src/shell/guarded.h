// guarded.h: runs a command so that no exception leaves it. What escapes becomes the command's
// error reply, and the program goes on; a mutex the failed body held stays poisoned.
#pragma once

#include <string>
#include <string_view>

#include "framework/invocation.h"
#include "shell/command_table.h"

namespace morvane::shell {

// "internal error in command `{command}`: {what}".
std::string internal_error_text(std::string_view command, std::string_view what);

void run_guarded(framework::Invocation& invocation, CommandWrapper serve) noexcept;

// Moves the invocation into a task on the application's worker threads, where `serve` answers it.
// Returns at once; the front end's call stays open until the task answers.
void spawn_task(framework::Invocation& invocation, CommandWrapper serve);

}  // namespace morvane::shell
