/*
 * Hands closures to the GLib main loop: each is boxed on the heap, run once by an idle source, and
 * freed when that source goes. The main thread's id is kept so calls can check where they run.
 */
#include "framework/gtk/main_thread.h"

#include <glib.h>

#include <atomic>

namespace morvane::framework::gtk {
namespace {

std::atomic<std::thread::id> main_thread_id;

gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  (*work)();
  return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)), drop_posted);
}

void remember_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

}  // namespace morvane::framework::gtk
