/*
 * Builds the application's window around a webview and ties it to the App. Requests for the custom
 * scheme are answered from the context's assets, and navigation to other origins and new windows
 * are refused. String messages from the page become command invocations, and their replies go back
 * as scripts through a shared PageChannel. The destroy signal clears the window and view pointers
 * and closes the channel, so later show, hide and focus calls return false and pending replies are
 * dropped.
 */
#include "framework/gtk/main_window.h"

#include <cstdio>
#include <iostream>

#include "base/test_build.h"
#include "framework/asset_request.h"
#include "framework/console_protocol.h"
#include "framework/gtk/main_thread.h"
#include "framework/page_bridge.h"
#include "json/writer.h"

namespace morvane::framework::gtk {
namespace {

constexpr char kScheme[] = "morvane";

void log_line(const std::string& message) { std::cerr << "morvane: " << message << std::endl; }

// A reply for one call from the page; answered at most once, from any thread.
class PageReplySink final : public ReplySink {
 public:
  PageReplySink(std::string id, std::shared_ptr<PageChannel> channel) : id_(std::move(id)), channel_(channel) {}
  void resolve(std::string json_text) override { answer(true, json_text); }
  void reject(std::string json_text) override { answer(false, json_text); }
  void resolve_bytes(std::vector<uint8_t> bytes) override {
    // The first of resolve, reject and resolve_bytes to run flips answered_ and sends; every later
    // call, from any thread, returns here without touching the page.
    if (answered_.exchange(true)) return;
    channel_->run_script(reply_bytes_script(id_, bytes));
  }
  bool answered() const { return answered_; }

 private:
  void answer(bool ok, const std::string& json_text) {
    if (answered_.exchange(true)) return;
    channel_->run_script(reply_script(id_, ok, json_text));
  }
  std::string id_;
  std::shared_ptr<PageChannel> channel_;
  std::atomic<bool> answered_{false};
};

// Turns packed 8-bit RGBA rows into a pixbuf, or returns null when the width is zero or the byte
// count is wrong: a 16×16 icon must hold 16·16·4 = 1024 bytes. The caller owns the result.
GdkPixbuf* pixbuf_of(const Icon& icon) {
  if (icon.width == 0 || icon.rgba.size() != size_t{icon.width} * icon.height * 4) return nullptr;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width) * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace

void PageChannel::run_script(std::string script) {
  // The lambda holds a shared reference, so the channel lives until the work runs; view_ is tested
  // only then, because close() may have run in between.
  post_to_main([self = shared_from_this(), script = std::move(script)] {
    if (!self->view_) return;
    webkit_web_view_evaluate_javascript(self->view_, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  });
}

// Context, content manager and settings come first because the webview takes them at construction;
// the window is made and filled only once the view and its channel exist.
MainWindow::MainWindow(App& app, const GtkHostOptions& options, std::function<void()> on_gone)
    : app_(app), options_(options), on_gone_(std::move(on_gone)), label_(app.context().window.label) {
  WebKitWebContext* context = make_web_context();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The bridge is injected at document start, in the top frame only, and only into pages matching
  // this pattern, so foreign pages never get it.
  const gchar* const local_pages[] = {"morvane://localhost/*", nullptr};
  WebKitUserScript* bridge = webkit_user_script_new(page_bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, local_pages, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandlerName);
  // The signal detail must equal the registered handler name, or messages posted to that handler
  // never reach on_script_message.
  g_signal_connect(content, (std::string("script-message-received::") + kMessageHandlerName).c_str(),
                   G_CALLBACK(on_script_message), this);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
#ifndef NDEBUG
  // The inspector is for developers' builds only.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
  channel_ = std::make_shared<PageChannel>(view_);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  configure_window();
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
#ifdef MORVANE_TEST_HOOKS
  if (options_.on_view_created) options_.on_view_created(view_, app_);
#endif
}

MainWindow::~MainWindow() {
  channel_->close();
  if (window_) {
    // Disconnecting first keeps gtk_widget_destroy from calling on_destroy on an object being torn
    // down; if on_destroy already ran, window_ is null and this is skipped.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

WebKitWebContext* MainWindow::make_web_context() {
  // The webview keeps its storage (the theme among it) between runs, beside the application's data.
  WebKitWebsiteDataManager* data = nullptr;
  if (auto dir = app_.app_data_dir()) {
    std::string base = (*dir / "webview").string();
    std::string cache = (*dir / "webview-cache").string();
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(),
                                           nullptr);
  }
  WebKitWebContext* context = data ? webkit_web_context_new_with_website_data_manager(data) : webkit_web_context_new();
  if (data) g_object_unref(data);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure scheme lets its pages count as a secure context, and a CORS-enabled one can be
  // fetched under CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_register_uri_scheme(context, kScheme, on_scheme_request, this, nullptr);
  return context;
}

void MainWindow::configure_window() {
  const WindowConfig& config = app_.context().window;
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, config.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(config.width), static_cast<int>(config.height));
  // Once a hint is set, GDK reads both fields of its pair, so a missing side is filled with 0 for
  // a minimum or G_MAXSHORT for a maximum: max_width 800 alone gives 800 by 32767.
  GdkGeometry limits{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    limits.min_width = static_cast<int>(config.min_width.value_or(0));
    limits.min_height = static_cast<int>(config.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    limits.max_width = static_cast<int>(config.max_width.value_or(G_MAXSHORT));
    limits.max_height = static_cast<int>(config.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(w, nullptr, &limits, static_cast<GdkWindowHints>(hints));
  if (config.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(w, config.resizable);
  gtk_window_set_deletable(w, config.closable);
  gtk_window_set_decorated(w, config.decorations);
  gtk_window_set_keep_above(w, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(w, config.skip_taskbar);
  gtk_window_set_accept_focus(w, TRUE);
  gtk_window_set_focus_on_map(w, config.focus);
  if (config.maximized) gtk_window_maximize(w);
  if (config.fullscreen) gtk_window_fullscreen(w);
  // The installed icon in all its sizes where there is one; the built-in small one otherwise.
  const std::string& icon_name = app_.context().identifier;
  // The identifier is used as the theme icon name. An empty name, or one the theme lacks, falls
  // back to the built-in RGBA icon, and a malformed one leaves the window without an icon.
  if (!icon_name.empty() && gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon_name.c_str())) {
    gtk_window_set_icon_name(w, icon_name.c_str());
  } else if (GdkPixbuf* icon = pixbuf_of(app_.context().default_window_icon)) {
    gtk_window_set_icon(w, icon);
    g_object_unref(icon);
  }
}

void MainWindow::load_start_page() {
  std::string url = std::string(kLocalOrigin) + "/" + app_.context().window.url;
  webkit_web_view_load_uri(view_, url.c_str());
  // The view is always shown; the window appears here only when configured visible, and otherwise
  // later through show().
  gtk_widget_show(GTK_WIDGET(view_));
  if (app_.context().window.visible) gtk_widget_show(window_);
}

bool MainWindow::show() {
  // Off the main thread it posts itself and returns true at once, before anyone knows whether the
  // window still exists; hide and set_focus do the same.
  if (!on_main_thread()) {
    post_to_main([this] { show(); });
    return true;
  }
  if (!window_) return false;
  gtk_widget_show(window_);
  return true;
}

bool MainWindow::hide() {
  if (!on_main_thread()) {
    post_to_main([this] { hide(); });
    return true;
  }
  if (!window_) return false;
  gtk_widget_hide(window_);
  return true;
}

bool MainWindow::set_focus() {
  if (!on_main_thread()) {
    post_to_main([this] { set_focus(); });
    return true;
  }
  if (!window_) return false;
  gtk_window_present(GTK_WINDOW(window_));
  return true;
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Listeners receive the event through the App and may mark it prevented; returning TRUE tells
  // GTK the event is handled, so the window stays.
  WindowEvent close(WindowEvent::Kind::kCloseRequested);
  window->app_.deliver_window_event(*window, close);
  return close.close_prevented() ? TRUE : FALSE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Channel and pointers are cleared before listeners hear of the destruction, so anything they
  // call sees a window already gone; on_gone_ runs last.
  window->channel_->close();
  window->window_ = nullptr;
  window->view_ = nullptr;
  WindowEvent destroyed(WindowEvent::Kind::kDestroyed);
  window->app_.deliver_window_event(*window, destroyed);
  if (window->on_gone_) window->on_gone_();
}

void MainWindow::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto response = resolve_asset_request(window->app_.context(), uri, [](AssetLogLevel level, const std::string& m) {
    if (level == AssetLogLevel::kError) log_line(m);
  });
  if (!response) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize size = response->body.size();
  // The body moves to the heap and the GBytes owns it, so nothing is copied; the free func deletes
  // the vector once the stream lets go. size was read before the move.
  auto* body = new std::vector<uint8_t>(std::move(response->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), size, [](gpointer p) { delete static_cast<std::vector<uint8_t>*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  // The content type is set on the response and again among the headers, together with the
  // optional Content-Security-Policy.
  webkit_uri_scheme_response_set_status(reply, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(reply, response->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response->content_type.c_str());
  if (response->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", response->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
}

void MainWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  window->handle_message(text);
  g_free(text);
}

void MainWindow::handle_message(const std::string& text) {
  // Only the application's own pages, shown in the window "main", may call commands.
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  // Both conditions must hold: a foreign page is refused, and so is a local page in a window with
  // another label; a view already gone counts as an unknown page.
  if (label_ != "main" || !uri || !is_local_origin(uri)) {
    log_line("refused a command from " + std::string(uri ? uri : "an unknown page"));
    return;
  }
  auto parsed = console::parse_input_line(text);
  auto* line = parsed ? std::get_if<console::CommandLine>(&*parsed) : nullptr;
  if (!line) {
    log_line("dropped a malformed message from the page");
    return;
  }
  // The sink is shared with the Invocation, so it outlives this call for handlers that answer
  // later from any thread.
  auto sink = std::make_shared<PageReplySink>(line->id, channel_);
  std::string name = line->command;
  bool handled = false;
  try {
    Caller caller{label_, label_, /*local=*/true};
    handled = app_.deliver_invocation(
        Invocation(std::move(line->command), std::move(line->payload), sink, &app_, std::move(caller)));
  } catch (...) {
    handled = true;  // the handler's invocation answered as it was destroyed
  }
  // If no handler took the command and nothing has replied, the page gets a rejection whose JSON
  // is the command-not-found text as a string.
  if (!handled && !sink->answered()) sink->reject(json::string_text(command_not_found_text(name)));
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);  // the application has one window
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Navigation within the local origin goes ahead as usual; anything else, including a request
  // with no URI, is logged and ignored.
  if (uri && is_local_origin(uri)) return FALSE;
  log_line("refused navigation to " + std::string(uri ? uri : "(none)"));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // load-changed fires for every stage of every load; only the first finished load gets past here,
  // so reloads never rerun the hook.
  if (event != WEBKIT_LOAD_FINISHED || window->loaded_once_) return;
  window->loaded_once_ = true;
#ifdef MORVANE_TEST_HOOKS
  if (window->options_.on_first_load) window->options_.on_first_load(window->view_, window->app_);
#endif
}

}  // namespace morvane::framework::gtk
