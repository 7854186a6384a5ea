// morvane-desktop: the program with its GTK window; `morvane` hands desktop starts to it.
#include "framework/gtk/gtk_host.h"
#include "startup/run.h"
#include "startup/window_events.h"

int main(int argc, char** argv) {
  using namespace morvane;
  return startup::main_entry(argc, argv, [](framework::App& app, startup::ShowRequests* show_requests) {
    framework::gtk::GtkHostOptions options;
    if (show_requests) {
      options.watch_fd = show_requests->fd();
      options.on_watch_readable = [&app, show_requests] {
        if (show_requests->take()) startup::show_main_window(app);
      };
    }
    return framework::gtk::run_gtk_host(app, options);
  });
}
