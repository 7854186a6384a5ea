// dispatcher.h: the one command handler of the application. It finds the command by its exact
// name and hands the invocation to that command's wrapper; every handled invocation is answered
// exactly once, now or when its task ends. Runs on the thread that delivers the invocation.
#pragma once

#include "framework/invocation.h"

namespace morvane::commands {

// Handled (true): the invocation was consumed and is answered. Not handled (false): no command has
// that name; the invocation was released unanswered and the host replies its not-found error.
// Nothing escapes: a failure inside a command becomes its error reply.
bool invoke_handler(framework::Invocation invocation) noexcept;

// The entry the host holds; forwards to invoke_handler and its answer back unchanged.
bool invoke_handler_shim(framework::Invocation invocation) noexcept;

}  // namespace morvane::commands
