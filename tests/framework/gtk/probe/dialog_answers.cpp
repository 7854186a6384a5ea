/*
 * Answers dialogs by polling. answer_dialogs() copies the answers into a heap Answerer and adds a
 * 100 ms GLib timeout that runs tick() on the main loop. Each tick either finishes a pick in
 * progress, or finds one mapped, not yet answered dialog among the toplevels, prints it, takes the
 * next answer and then responds or starts a pick. At most one new dialog is taken per tick, and
 * while a pick is pending no other dialog is looked at.
 */
#include "dialog_answers.h"

#include <gtk/gtk.h>

#include <deque>
#include <iostream>
#include <nlohmann/json.hpp>

namespace morvane::gtk_probe {
namespace {

// dialog is null when no pick is pending.
struct Pending {
  GtkDialog* dialog = nullptr;
  std::string answer;
  std::string path;  // for "pick"
};

struct Answerer {
  std::deque<std::string> answers;
  Pending current;
};

// Widgets that are neither a message dialog nor a file chooser give nullptr and are skipped by
// tick(); any chooser action other than save or folder counts as open.
const char* kind_of(GtkWidget* widget) {
  if (GTK_IS_MESSAGE_DIALOG(widget)) return "message";
  if (!GTK_IS_FILE_CHOOSER(widget)) return nullptr;
  switch (gtk_file_chooser_get_action(GTK_FILE_CHOOSER(widget))) {
    case GTK_FILE_CHOOSER_ACTION_SAVE:
      return "save";
    case GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER:
      return "folder";
    default:
      return "open";
  }
}

void start_pick(GtkFileChooser* chooser, const std::string& path) {
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
    // A save chooser takes the folder and the name separately: "/t/exports/konto.csv" becomes
    // folder "/t/exports" and name "konto.csv".
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* name = g_path_get_basename(path.c_str());
    gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
    g_free(folder);
    g_free(name);
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

// The chooser loads folders in the background: the pick is done once it reports the path.
bool pick_done(GtkFileChooser* chooser, const std::string& path) {
  gchar* name = gtk_file_chooser_get_filename(chooser);
  // The pick counts only once the chooser reports exactly the requested path.
  const bool done = name && path == name;
  g_free(name);
  return done;
}

gboolean tick(gpointer data) {
  auto* a = static_cast<Answerer*>(data);
  if (a->current.dialog) {
    GtkDialog* dialog = a->current.dialog;
    // Keeps ticking until the chooser shows the path, and only then accepts.
    if (a->current.answer == "pick" && !pick_done(GTK_FILE_CHOOSER(dialog), a->current.path)) return G_SOURCE_CONTINUE;
    a->current = {};
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    return G_SOURCE_CONTINUE;
  }
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    const char* kind = kind_of(widget);
    if (!kind || !GTK_IS_DIALOG(widget) || !gtk_widget_get_mapped(widget)) continue;
    // The mark keeps a dialog that is still mapped on the next tick from being answered twice.
    if (g_object_get_data(G_OBJECT(widget), "morvane-answered")) continue;
    g_object_set_data(G_OBJECT(widget), "morvane-answered", widget);
    const char* title = gtk_window_get_title(GTK_WINDOW(widget));
    std::cout << "morvane-dialog " << nlohmann::json{{"kind", kind}, {"title", title ? title : ""}}.dump() << std::endl;
    // Once the answers run out, every further dialog is cancelled.
    std::string line = a->answers.empty() ? "cancel" : a->answers.front();
    if (!a->answers.empty()) a->answers.pop_front();
    GtkDialog* dialog = GTK_DIALOG(widget);
    // "pick PATH" sent to a message dialog falls through to the else branch and is cancelled,
    // because the line is not "ok".
    if (line.rfind("pick ", 0) == 0 && GTK_IS_FILE_CHOOSER(widget)) {
      a->current = {dialog, "pick", line.substr(5)};
      start_pick(GTK_FILE_CHOOSER(widget), a->current.path);
    } else {
      // Any line other than "ok", including unknown words, gives GTK_RESPONSE_CANCEL.
      gtk_dialog_response(dialog, line == "ok" ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    }
    break;
  }
  g_list_free(toplevels);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void answer_dialogs(std::vector<std::string> answers) {
  // tick() always returns G_SOURCE_CONTINUE, so the source and the Answerer stay in place for the
  // whole run.
  auto* answerer = new Answerer{{answers.begin(), answers.end()}, {}};
  g_timeout_add(100, tick, answerer);  // lives as long as the probe
}

}  // namespace morvane::gtk_probe
