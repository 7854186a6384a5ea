// morvane-desktop: the program with its GTK window; `morvane` hands desktop starts to it.
#include "framework/gtk/gtk_host.h"
#include "startup/run.h"

int main(int argc, char** argv) {
  return morvane::startup::main_entry(
      argc, argv, [](morvane::framework::App& app) { return morvane::framework::gtk::run_gtk_host(app); });
}
