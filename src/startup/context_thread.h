// context_thread.h: builds the application context on a thread of its own with an 8 MiB stack
// (the generated context is large and deeply nested) while the calling thread waits.
#pragma once

#include <functional>

#include "framework/context.h"

namespace morvane::startup {

inline constexpr size_t kContextThreadStack = 8388608;

// Runs `make` on the new thread and returns its result. The process ends when the thread cannot
// be started ("unable to create thread with 8MiB stack" and the system's error), and with exit
// code 101 after one line on stderr when `make` throws.
framework::AppContext generate_context_on_thread(std::function<framework::AppContext()> make);

}  // namespace morvane::startup
