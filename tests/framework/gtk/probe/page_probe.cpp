#include "page_probe.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "dialog_answers.h"
#include "key_events.h"

namespace morvane::framework::gtk {
namespace {

constexpr char kFirstPaint[] =
    "return await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))));";

enum class Step { kFirstPaint, kSnapshot, kScript, kDone };

const char* step_name(Step step) {
  switch (step) {
    case Step::kFirstPaint:
      return "the first paint";
    case Step::kSnapshot:
      return "the picture after the first paint";
    case Step::kScript:
      return "the script";
    case Step::kDone:
      break;
  }
  return "the end of the run";
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the program";
  }
  return "ended";
}

// One run. It lives as long as the host's options, so that a reply arriving after the run has
// ended (the report came first, or a failure) still finds it; `ended` makes every later end a no-op.
struct Probe {
  explicit Probe(ProbeOptions o) : options(std::move(o)) {}
  ProbeOptions options;
  App* app = nullptr;
  WebKitWebView* view = nullptr;
  Step step = Step::kFirstPaint;
  bool started = false;  // the steps, once the start page has loaded
  bool ended = false;
  // What happened to the page that WebKit words only as the failed call's error (a lost result
  // is "Unsupported result type"): given with the failure.
  std::string page_events;
};

void advance(Probe* probe);

void end(Probe* probe, int code) {
  if (probe->ended) return;
  probe->ended = true;
  probe->step = Step::kDone;
  probe->app->exit(code);
}

void fail(Probe* probe, const std::string& reason) {
  if (probe->ended) return;
  std::cout << "morvane-probe-error " << step_name(probe->step) << ": " << reason
            << (probe->page_events.empty() ? "" : "; ") << probe->page_events << std::endl;
  end(probe, 1);
}

void note_page_event(Probe* probe, const std::string& event) {
  std::cout << "morvane-probe-note " << event << std::endl;
  probe->page_events += (probe->page_events.empty() ? "" : "; ") + event;
}

// A call that failed: WebKit hands its error back before it tells the view that the page's
// process has gone, so the reason is given a moment to arrive first.
void fail_call(Probe* probe, GError* error) {
  std::string reason = error ? std::string(error->message) + " (" + g_quark_to_string(error->domain) + " " +
                                   std::to_string(error->code) + ")"
                             : "no reply";
  if (error) g_error_free(error);
  struct Failure {
    Probe* probe;
    std::string reason;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 500,
      [](gpointer data) {
        auto* failure = static_cast<Failure*>(data);
        fail(failure->probe, failure->reason);
        return G_SOURCE_REMOVE;
      },
      new Failure{probe, std::move(reason)}, [](gpointer data) { delete static_cast<Failure*>(data); });
}

// The script's report as the page sent it: JSON text from JSON.stringify, one line.
void take_report(Probe* probe, const std::string& json_text) {
  if (probe->ended) return;
  std::cout << "morvane-probe " << json_text << std::endl;
  end(probe, 0);
}

void on_call_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (probe->ended) {
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    return;
  }
  if (!value) return fail_call(probe, error);
  const bool print = probe->step == Step::kScript || probe->options.report_first_paint;
  if (print) {
    // The function's own result: the report of a script that does not send one.
    gchar* json = jsc_value_to_json(value, 0);
    std::cout << (probe->step == Step::kFirstPaint ? "morvane-first-paint " : "morvane-probe ")
              << (json ? json : "null") << std::endl;
    g_free(json);
  }
  g_object_unref(value);
  advance(probe);
}

void on_snapshot_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (probe->ended) {
    if (surface) cairo_surface_destroy(surface);
    if (error) g_error_free(error);
    return;
  }
  if (!surface) return fail_call(probe, error);
  const cairo_status_t written = cairo_surface_write_to_png(surface, probe->options.snapshot_path.c_str());
  cairo_surface_destroy(surface);
  if (written != CAIRO_STATUS_SUCCESS)
    return fail(probe, std::string("writing the picture: ") + cairo_status_to_string(written));
  advance(probe);
}

void call(Probe* probe, const std::string& body) {
  webkit_web_view_call_async_javascript_function(probe->view, body.c_str(), static_cast<gssize>(body.size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_call_done, probe);
}

// Runs the step after the current one that the options ask for.
void advance(Probe* probe) {
  for (;;) {
    probe->step = static_cast<Step>(static_cast<int>(probe->step) + 1);
    switch (probe->step) {
      case Step::kFirstPaint:
        break;
      case Step::kSnapshot:
        if (probe->options.snapshot_path.empty()) continue;
        webkit_web_view_get_snapshot(probe->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                     on_snapshot_done, probe);
        return;
      case Step::kScript:
        if (probe->options.probe_function_body.empty()) continue;
        call(probe, probe->options.probe_function_body);
        return;
      case Step::kDone:
        end(probe, 0);
        return;
    }
  }
}

void run_page_probe(Probe* probe, App& app) {
  probe->app = &app;
  const ProbeOptions& options = probe->options;
  if (!options.report_first_paint && options.snapshot_path.empty() && options.probe_function_body.empty()) return;
  // Every later step waits for the first paint; only its report is optional.
  probe->started = true;
  probe->step = Step::kFirstPaint;
  call(probe, kFirstPaint);
}

struct SnapshotRequest {
  WebKitWebView* view;  // holds a reference until the picture is written
  std::string path;
};

void on_requested_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<SnapshotRequest*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  bool ok = false;
  if (surface) {
    ok = cairo_surface_write_to_png(surface, request->path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
  } else {
    // A note, not an error: the page is told and judges; the run goes on.
    std::cout << "morvane-probe-note no picture for " << request->path << ": "
              << (error ? error->message : "no snapshot") << std::endl;
  }
  if (error) g_error_free(error);
  const std::string answer = std::string("window.__morvaneProbeSnapshotDone && window.__morvaneProbeSnapshotDone(") +
                             (ok ? "true" : "false") + ");";
  webkit_web_view_evaluate_javascript(request->view, answer.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  g_object_unref(request->view);
  delete request;
}

void answer_page(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  WebKitWebView* view = probe->view;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = jsc_value_to_string(value);
  const std::string_view message(text);
  auto after = [&](std::string_view prefix) { return std::string(message.substr(prefix.size())); };
  // gtk_window_close() takes the same road as the close button: a delete event first.
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(window) && message == "close") gtk_window_close(GTK_WINDOW(window));
  if (message.starts_with("snapshot:")) {
    auto* request = new SnapshotRequest{WEBKIT_WEB_VIEW(g_object_ref(view)), after("snapshot:")};
    webkit_web_view_get_snapshot(request->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 on_requested_snapshot, request);
  } else if (message.starts_with("dialog:")) {
    gtk_probe::queue_dialog_answer(after("dialog:"));
  } else if (message == "dialogs") {
    answer_page(view, "window.__morvaneProbeDialogs && window.__morvaneProbeDialogs(" +
                          gtk_probe::dialogs_seen().dump() + ");");
  } else if (message.starts_with("keys:")) {
    const bool ok = gtk_probe::press_keys(view, after("keys:"));
    answer_page(view, std::string("window.__morvaneProbeKeysSent && window.__morvaneProbeKeysSent(") +
                          (ok ? "true" : "false") + ");");
  } else if (message.starts_with("resize:")) {
    int width = 0;
    int height = 0;
    if (GTK_IS_WINDOW(window) && std::sscanf(after("resize:").c_str(), "%dx%d", &width, &height) == 2)
      gtk_window_resize(GTK_WINDOW(window), width, height);
  } else if (message.starts_with("type:")) {
    gtk_probe::type_text(view, after("type:"));
    answer_page(view, "window.__morvaneProbeKeysSent && window.__morvaneProbeKeysSent(true);");
  } else if (message.starts_with("report:")) {
    take_report(probe, after("report:"));
  }
  g_free(text);
}

// A page that loads again or loses its process takes the running script with it: the run ends
// there, with what happened, instead of waiting for a reply that cannot come.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (!probe->started || probe->ended || event != WEBKIT_LOAD_STARTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  note_page_event(probe, std::string("the page loaded again (") + (uri ? uri : "") + ")");
  fail(probe, "the page the step ran in is gone");
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (!probe->started || probe->ended) return;
  note_page_event(probe, std::string("the page's web process ") + termination_text(reason));
  fail(probe, "the page the step ran in is gone");
}

void add_to_view(WebKitWebView* view, Probe* probe) {
  probe->view = view;
  const ProbeOptions& options = probe->options;
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), probe);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), probe);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  if (!options.probe_start_script.empty()) {
    const gchar* const local_pages[] = {"morvane://localhost/*", nullptr};
    WebKitUserScript* start =
        webkit_user_script_new(options.probe_start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, local_pages, nullptr);
    webkit_user_content_manager_add_script(content, start);
    webkit_user_script_unref(start);
  }
  if (options.probe_window_control) {
    webkit_user_content_manager_register_script_message_handler(content, "morvaneProbe");
    g_signal_connect(content, "script-message-received::morvaneProbe", G_CALLBACK(on_probe_message), probe);
  }
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view),
                                                              options.page_console_to_stdout);
}

}  // namespace

GtkHostOptions probe_host_options(const ProbeOptions& options) {
  auto probe = std::make_shared<Probe>(options);
  GtkHostOptions host;
  host.on_view_created = [probe](WebKitWebView* view, App&) { add_to_view(view, probe.get()); };
  host.on_first_load = [probe](WebKitWebView*, App& app) { run_page_probe(probe.get(), app); };
  return host;
}

}  // namespace morvane::framework::gtk
