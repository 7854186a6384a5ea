/*
 * Drives the probe's checks on a loaded page as a chain of asynchronous WebKit calls that share
 * one heap Probe. It waits for a first paint, then takes a snapshot and runs a script if the
 * options ask, then exits the App with 0. Each completion callback prints its result to standard
 * output with a fixed prefix and calls advance. A failed call prints an error line and exits with
 * 1; either ending deletes the Probe. take_probe_snapshot is a separate path that the page starts
 * and that answers through a page function.
 */
#include "framework/gtk/page_probe.h"

#include <iostream>
#include <string>

namespace morvane::framework::gtk {
namespace {

// Resolves with performance.now() inside a second nested requestAnimationFrame callback, so the
// page has gone through a frame first.
constexpr char kFirstPaint[] =
    "return await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))));";

// advance relies on this order, since it moves on by adding one to the enum value.
enum class Step { kFirstPaint, kSnapshot, kScript, kDone };

struct Probe {
  App* app;
  GtkHostOptions options;
  Step step = Step::kFirstPaint;
};

void advance(WebKitWebView* view, Probe* probe);

// Ends the chain: the probe is deleted here, so no caller may touch it afterwards.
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
  // The same callback serves both the first-paint report and the probe script; the current step
  // picks the prefix.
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
    // The step is raised before the switch, so a step whose option is empty is skipped through
    // continue, and kDone always ends the loop.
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

struct SnapshotRequest {
  WebKitWebView* view;  // holds a reference until the snapshot is written
  std::string path;
};

void on_probe_snapshot_done(GObject* source, GAsyncResult* result, gpointer data) {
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
  // ok is false when the snapshot fails or the PNG cannot be written; the page is told either way,
  // if it defined the function.
  const std::string script = std::string("window.__morvaneProbeSnapshotDone && window.__morvaneProbeSnapshotDone(") +
                             (ok ? "true" : "false") + ");";
  webkit_web_view_evaluate_javascript(request->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Drops the reference taken in take_probe_snapshot.
  g_object_unref(request->view);
  delete request;
}

}  // namespace

void take_probe_snapshot(WebKitWebView* view, const std::string& png_path) {
  auto* request = new SnapshotRequest{WEBKIT_WEB_VIEW(g_object_ref(view)), png_path};
  webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               on_probe_snapshot_done, request);
}

void run_page_probe(WebKitWebView* view, const GtkHostOptions& options, App& app) {
  // With no probe option set, nothing is allocated or scheduled.
  if (!options.report_first_paint && options.snapshot_path.empty() && options.probe_function_body.empty()) return;
  // The Probe copies the options and lives until the chain ends in fail or at kDone.
  auto* probe = new Probe{&app, options};
  // Every later step waits for the first paint; only its report is optional.
  if (options.report_first_paint) {
    run_script(view, probe, kFirstPaint);
  } else {
    probe->step = Step::kFirstPaint;
    // Runs the same first-paint wait, but its value is discarded and nothing is printed.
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

}  // namespace morvane::framework::gtk
