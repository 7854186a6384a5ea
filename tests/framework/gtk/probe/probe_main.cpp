// morvane_gtk_probe: the desktop program (same builder, context and host) with the probe options
// that tests and benchmarks use to look into the page. Not installed; built with the tests.
//   --first-paint         print "morvane-first-paint <ms>" once the start page has painted
//   --script FILE         run FILE as an async function in the page, print "morvane-probe <json>"
//   --start-script FILE   run FILE at the start of every page, before the page's own scripts
//   --snapshot FILE       after the first paint, write the visible page to FILE as PNG
//   --window-control      let the script send the window a close request (see GtkHostOptions)
//   --page-console        copy the page's console messages to stdout
//   --dialog-answers FILE answer the native dialogs from FILE (see dialog_answers.h)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "dialog_answers.h"
#include "framework/gtk/gtk_host.h"
#include "page_probe.h"
#include "startup/run.h"

int main(int argc, char** argv) {
  morvane::framework::gtk::ProbeOptions options;
  std::vector<std::string> dialog_answers;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--first-paint") {
      options.report_first_paint = true;
    } else if (arg == "--snapshot" && i + 1 < argc) {
      options.snapshot_path = argv[++i];
    } else if (arg == "--window-control") {
      options.probe_window_control = true;
    } else if (arg == "--dialog-answers" && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      for (std::string line; std::getline(in, line);) dialog_answers.push_back(line);
    } else if (arg == "--page-console") {
      options.page_console_to_stdout = true;
    } else if ((arg == "--script" || arg == "--start-script") && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::stringstream text;
      text << in.rdbuf();
      (arg == "--script" ? options.probe_function_body : options.probe_start_script) = text.str();
    } else {
      std::cerr << "usage: morvane_gtk_probe [--first-paint] [--script FILE] [--start-script FILE] [--snapshot FILE] "
                   "[--window-control] [--page-console] [--dialog-answers FILE]"
                << std::endl;
      return 2;
    }
  }
  if (auto missing = morvane::startup::missing_display_text()) {
    std::cerr << "morvane_gtk_probe: " << *missing << std::endl;
    return 2;
  }
  auto builder = morvane::startup::make_builder();
  auto app = builder.build(morvane::startup::make_context());
  if (!app.ok()) return 1;
  if (!dialog_answers.empty()) morvane::gtk_probe::answer_dialogs(std::move(dialog_answers));
  int code = morvane::framework::gtk::run_gtk_host(**app, morvane::framework::gtk::probe_host_options(options));
  std::cout.flush();
  std::_Exit(code);
}
