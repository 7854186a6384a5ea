#include "framework/gtk/page_probe.h"

#include <iostream>
#include <string>

namespace morvane::framework::gtk {
namespace {

constexpr char kFirstPaint[] =
    "return await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))));";

struct ProbeStep {
  App* app;
  GtkHostOptions options;
  bool painting;  // the first-paint step, after which the probe body may still run
};

void run_next(WebKitWebView* view, ProbeStep* step);

void on_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* step = static_cast<ProbeStep*>(data);
  auto* view = WEBKIT_WEB_VIEW(source);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  if (!value) {
    std::cout << "morvane-probe-error " << (error ? error->message : "unknown") << std::endl;
    if (error) g_error_free(error);
    step->app->exit(1);
    delete step;
    return;
  }
  gchar* json = jsc_value_to_json(value, 0);
  if (step->painting) {
    std::cout << "morvane-first-paint " << (json ? json : "null") << std::endl;
  } else {
    std::cout << "morvane-probe " << (json ? json : "null") << std::endl;
  }
  g_free(json);
  g_object_unref(value);
  if (step->painting && !step->options.probe_function_body.empty()) {
    step->painting = false;
    run_next(view, step);
    return;
  }
  step->app->exit(0);
  delete step;
}

void run_next(WebKitWebView* view, ProbeStep* step) {
  const std::string& body = step->painting ? std::string(kFirstPaint) : step->options.probe_function_body;
  webkit_web_view_call_async_javascript_function(view, body.c_str(), static_cast<gssize>(body.size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_done, step);
}

}  // namespace

void run_page_probe(WebKitWebView* view, const GtkHostOptions& options, App& app) {
  if (!options.report_first_paint && options.probe_function_body.empty()) return;
  run_next(view, new ProbeStep{&app, options, options.report_first_paint});
}

}  // namespace morvane::framework::gtk
