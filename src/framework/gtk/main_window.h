// main_window.h: the application's window: a GtkWindow holding the webview that shows the
// embedded front end. Serves the local origin from the context's assets, refuses navigation to
// any other origin, and takes commands only from pages of the local origin shown in the window
// labelled "main". Created, used and destroyed on the main thread; run_script() and the reply
// channel may be used from any thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/app.h"
#include "framework/gtk/gtk_host.h"

namespace morvane::framework::gtk {

// Evaluates scripts in the page from any thread, for as long as the webview exists.
class PageChannel : public std::enable_shared_from_this<PageChannel> {
 public:
  explicit PageChannel(WebKitWebView* view) : view_(view) {}
  void run_script(std::string script);
  void close() { view_ = nullptr; }  // main thread

 private:
  WebKitWebView* view_;  // read and cleared on the main thread only
};

class MainWindow final : public Window {
 public:
  // `on_gone` runs when the window has been destroyed (a close request nobody prevented).
  MainWindow(App& app, const GtkHostOptions& options, std::function<void()> on_gone);
  ~MainWindow() override;

  const std::string& label() const override { return label_; }
  AppHandle& app() override { return app_; }
  bool show() override;
  bool hide() override;
  bool set_focus() override;

  void load_start_page();
  PageChannel& channel() { return *channel_; }
  // Both null once the window is gone.
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* web_view() const { return view_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  void handle_message(const std::string& text);
  void after_first_load();
  void configure_window();
  WebKitWebContext* make_web_context();

  App& app_;
  GtkHostOptions options_;
  std::function<void()> on_gone_;
  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::shared_ptr<PageChannel> channel_;
  bool loaded_once_ = false;
};

}  // namespace morvane::framework::gtk
