#include "page_probe.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "dialog_answers.h"
#include "key_events.h"

namespace morvane::framework::gtk {
namespace {

constexpr char kFirstPaint[] =
    "return await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))));";

enum class Step { kFirstPaint, kSnapshot, kScript, kDone };

struct Probe {
  App* app;
  ProbeOptions options;
  Step step = Step::kFirstPaint;
};

void advance(WebKitWebView* view, Probe* probe);

void fail(Probe* probe, GError* error) {
  std::cout << "morvane-probe-error " << (error ? error->message : "unknown") << std::endl;
  if (error) g_error_free(error);
  probe->app->exit(1);
  delete probe;
}

void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  auto* view = WEBKIT_WEB_VIEW(source);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  if (!value) return fail(probe, error);
  gchar* json = jsc_value_to_json(value, 0);
  std::cout << (probe->step == Step::kFirstPaint ? "morvane-first-paint " : "morvane-probe ") << (json ? json : "null")
            << std::endl;
  g_free(json);
  g_object_unref(value);
  advance(view, probe);
}

void on_snapshot_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  auto* view = WEBKIT_WEB_VIEW(source);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(view, result, &error);
  if (!surface) return fail(probe, error);
  cairo_surface_write_to_png(surface, probe->options.snapshot_path.c_str());
  cairo_surface_destroy(surface);
  advance(view, probe);
}

void run_script(WebKitWebView* view, Probe* probe, const std::string& body) {
  webkit_web_view_call_async_javascript_function(view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr,
                                                 nullptr, nullptr, on_script_done, probe);
}

// Runs the step after the current one that the options ask for.
void advance(WebKitWebView* view, Probe* probe) {
  for (;;) {
    probe->step = static_cast<Step>(static_cast<int>(probe->step) + 1);
    switch (probe->step) {
      case Step::kFirstPaint:
        break;
      case Step::kSnapshot:
        if (probe->options.snapshot_path.empty()) continue;
        webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                     on_snapshot_done, probe);
        return;
      case Step::kScript:
        if (probe->options.probe_function_body.empty()) continue;
        run_script(view, probe, probe->options.probe_function_body);
        return;
      case Step::kDone:
        probe->app->exit(0);
        delete probe;
        return;
    }
  }
}

void run_page_probe(WebKitWebView* view, const ProbeOptions& options, App& app) {
  if (!options.report_first_paint && options.snapshot_path.empty() && options.probe_function_body.empty()) return;
  auto* probe = new Probe{&app, options};
  // Every later step waits for the first paint; only its report is optional.
  if (options.report_first_paint) {
    run_script(view, probe, kFirstPaint);
  } else {
    probe->step = Step::kFirstPaint;
    webkit_web_view_call_async_javascript_function(
        view, kFirstPaint, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (!value) return fail(static_cast<Probe*>(data), error);
          g_object_unref(value);
          advance(WEBKIT_WEB_VIEW(source), static_cast<Probe*>(data));
        },
        probe);
  }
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
    std::cout << "morvane-probe-error " << (error ? error->message : "snapshot failed") << std::endl;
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
  auto* view = WEBKIT_WEB_VIEW(data);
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
  }
  g_free(text);
}

void add_to_view(WebKitWebView* view, const ProbeOptions& options) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  if (!options.probe_start_script.empty()) {
    const gchar* const local_pages[] = {"morvane://localhost/*", nullptr};
    WebKitUserScript* probe =
        webkit_user_script_new(options.probe_start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, local_pages, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    webkit_user_script_unref(probe);
  }
  if (options.probe_window_control) {
    webkit_user_content_manager_register_script_message_handler(content, "morvaneProbe");
    g_signal_connect(content, "script-message-received::morvaneProbe", G_CALLBACK(on_probe_message), view);
  }
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view),
                                                              options.page_console_to_stdout);
}

}  // namespace

GtkHostOptions probe_host_options(const ProbeOptions& probe) {
  GtkHostOptions options;
  options.on_view_created = [probe](WebKitWebView* view, App&) { add_to_view(view, probe); };
  options.on_first_load = [probe](WebKitWebView* view, App& app) { run_page_probe(view, probe, app); };
  return options;
}

}  // namespace morvane::framework::gtk
