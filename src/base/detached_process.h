// detached_process.h: starting a helper program (the URL handler, the file manager) that lives on
// its own. No shell stands in between, so no character of the argument is command syntax.
#pragma once

#include <string_view>
#include <system_error>

#include "base/result.h"

namespace morvane {

// Starts `program` (looked up in PATH) with `argument` as its one argument and returns at once. Its
// stdin and stdout are /dev/null, since the console host speaks its protocol on ours; a background
// thread collects its exit status, so no zombie remains. An argument holding NUL is refused. Its
// environment is this process's, with the user's session bus (base/session_bus_address.h).
// Failures are the system's error text (io_error.h).
Result<void> start_detached(std::string_view program, std::string_view argument);

// Whether the child's stderr is ours (for a helper's complaints) or /dev/null (a server that logs).
enum class ChildStderr { kInherit, kDiscard };

// The same start, with the system's error code itself (ENOENT: no such program on PATH).
std::error_code spawn_detached(std::string_view program, std::string_view argument, ChildStderr child_stderr);

}  // namespace morvane
