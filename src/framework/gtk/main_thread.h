// main_thread.h: hands work to the GTK main loop from any thread. Work posted from one thread
// runs in the order it was posted, always later (never inside the caller), on the main thread.
#pragma once

#include <functional>
#include <thread>

namespace morvane::framework::gtk {

void post_to_main(std::function<void()> work);

// Set once by the host when it takes the main thread.
void remember_main_thread();
bool on_main_thread();

}  // namespace morvane::framework::gtk
