// Native dialogs: open and save through GtkFileChooserNative (the desktop portal's chooser where
// there is one, GTK's own otherwise), message through a GtkMessageDialog. Each is modal to the
// window and answers when the user closes it; a cancelled open or save answers null. Whatever
// the user picks becomes reachable for the file commands for the rest of the run (fs_scope.h).
#include <filesystem>
#include <memory>

#include "framework/facilities/facilities.h"
#include "framework/facilities/fs_scope.h"
#include "framework/gtk/gtk_facilities.h"

namespace morvane::framework::gtk {
namespace {

namespace fs = std::filesystem;
// Every command registered below is this prefix followed by open, save or message.
constexpr char kPrefix[] = "plugin:dialog|";

// The defaults apply when a key is absent or null: a single file, files rather than folders,
// folder creation allowed, and no filters.
struct FileDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  bool multiple = false;
  bool directory = false;
  bool can_create_directories = true;
  nlohmann::json filters = nlohmann::json::array();
};

// Reads every scalar option before checking any, then reports the first failure in the order
// title, defaultPath, multiple, directory, canCreateDirectories. Filters are checked last.
Result<FileDialogOptions> read_options(const Invocation& inv) {
  auto options = options_of(inv, args_of(inv));
  if (!options.ok()) return options.error();
  FileDialogOptions out;
  auto title = optional_string(inv, *options, "title");
  auto default_path = optional_string(inv, *options, "defaultPath");
  auto multiple = optional_bool(inv, *options, "multiple", false);
  auto directory = optional_bool(inv, *options, "directory", false);
  auto create = optional_bool(inv, *options, "canCreateDirectories", true);
  if (!title.ok()) return title.error();
  if (!default_path.ok()) return default_path.error();
  for (const Result<bool>* flag : {&multiple, &directory, &create}) {
    if (!flag->ok()) return flag->error();
  }
  out.title = *title;
  out.default_path = *default_path;
  out.multiple = *multiple;
  out.directory = *directory;
  out.can_create_directories = *create;
  if (const nlohmann::json* filters = member(*options, "filters")) {
    if (!filters->is_array()) return invalid_arg(inv, "filters", "expected a list");
    for (const auto& filter : *filters) {
      // is_object must be tested first, because nlohmann's value() throws on anything that is not
      // an object.
      if (!filter.is_object() || !filter.value("name", nlohmann::json()).is_string() ||
          !filter.value("extensions", nlohmann::json()).is_array()) {
        return invalid_arg(inv, "filters", "each filter has a `name` and a list of `extensions`");
      }
      for (const auto& ext : filter["extensions"]) {
        if (!ext.is_string()) return invalid_arg(inv, "filters", "extensions are texts");
      }
    }
    out.filters = *filters;
  }
  return out;
}

// "pdf" matches "a.pdf" and "A.PDF": GTK's patterns are case-sensitive, so each letter becomes a
// choice of both cases.
std::string case_blind_pattern(const std::string& extension) {
  // An empty extension or "*" matches every file name.
  if (extension == "*" || extension.empty()) return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c)), upper = static_cast<char>(g_ascii_toupper(c));
    if (lower == upper) {
      // A character without case is copied as it is, or bracketed when it is a pattern character.
      // So "tar.gz" becomes "*.[tT][aA][rR].[gG][zZ]".
      pattern += c == '[' || c == ']' || c == '*' || c == '?' ? std::string("[") + c + "]" : std::string(1, c);
    } else {
      pattern += std::string("[") + lower + upper + "]";
    }
  }
  return pattern;
}

// A folder path only sets the current folder. Otherwise the parent, if it is a folder, becomes
// current, and the file name is offered as the save name, or selected when opening an existing
// file. Filesystem errors go to `ec` and count as false.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  const fs::path p(path);
  if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
    gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
  }
  if (saving) {
    gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  } else if (fs::exists(p, ec)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

// Carries what the response handler needs after file_dialog has returned. It is created with new
// in file_dialog and deleted by that handler.
struct PendingFileDialog {
  Invocation invocation;
  GtkFileChooserNative* native;
  FsScope* scope;  // the application's, which outlives every dialog
  bool multiple;
  bool folders;
};

void on_file_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes ownership of the object passed as the signal's data, so it is freed on every path out of
  // this handler.
  std::unique_ptr<PendingFileDialog> pending(static_cast<PendingFileDialog*>(data));
  // Every response other than accept, such as cancelling or closing the dialog, resolves null.
  if (response != GTK_RESPONSE_ACCEPT) {
    pending->invocation.resolve("null");
  } else {
    nlohmann::json picked = nlohmann::json::array();
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = names; item; item = item->next) {
      const fs::path path(static_cast<char*>(item->data));
      // Each path is allowed in the scope before the answer is sent, so the file commands can
      // reach it as soon as the front end has the reply.
      pending->folders ? pending->scope->allow_folder(path) : pending->scope->allow_file(path);
      picked.push_back(path.string());
    }
    g_slist_free_full(names, g_free);
    // An accepted dialog that returned no names answers null, the same as a cancel.
    if (picked.empty()) {
      pending->invocation.resolve("null");
    } else {
      // With `multiple`, the reply is the list; otherwise it is the first path as a text.
      answer(pending->invocation, Reply::value(pending->multiple ? picked : picked.front()));
    }
  }
  // Releases the reference taken when file_dialog created the dialog. The dialog is not used after
  // this handler.
  g_object_unref(pending->native);
}

FacilityCommand file_dialog(App& app, MainWindow& window, bool saving) {
  return [&app, &window, saving](Invocation invocation) {
    auto options = read_options(invocation);
    // Bad options are rejected before any dialog is created, so nothing needs to be released.
    if (!options.ok()) return invocation.reject(options.error().text);
    // Saving takes precedence; `directory` only switches an open dialog to picking folders.
    const GtkFileChooserAction action = saving               ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                             : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(options->title ? options->title->c_str() : nullptr,
                                                               window.gtk_window(), action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // Restricting the chooser to local files means the picked names are local paths, which
    // gtk_file_chooser_get_filenames returns.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, options->can_create_directories);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Picking several items is only offered when opening; a save always yields one path.
    if (!saving) gtk_file_chooser_set_select_multiple(chooser, options->multiple);
    for (const auto& filter : options->filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter["name"].get_ref<const std::string&>().c_str());
      for (const auto& ext : filter["extensions"])
        gtk_file_filter_add_pattern(gtk_filter, case_blind_pattern(ext).c_str());
      gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the filter
    }
    if (options->default_path) apply_default_path(chooser, *options->default_path, saving);
    // Both flags are forced false when saving, so a save answers a single path and allows it as a
    // file.
    auto* pending = new PendingFileDialog{std::move(invocation), native, &fs_scope_of(app),
                                          !saving && options->multiple, !saving && options->directory};
    g_signal_connect(native, "response", G_CALLBACK(on_file_dialog_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  };
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Invocation> invocation(static_cast<Invocation*>(data));
  // Only the added button gives GTK_RESPONSE_OK. Escape or closing the window gives another
  // response and so false.
  invocation->resolve(response == GTK_RESPONSE_OK ? "true" : "false");
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Replies true when the user pressed the button, false when the dialog was closed otherwise.
void message_dialog(MainWindow& window, Invocation invocation) {
  const nlohmann::json& args = args_of(invocation);
  auto message = required_string(invocation, args, "message");
  auto title = optional_string(invocation, args, "title");
  auto kind = optional_string(invocation, args, "kind");
  auto ok_label = optional_string(invocation, args, "okButtonLabel");
  // Gathers the four readers' errors and rejects with the first, in the order message, title,
  // kind, okButtonLabel.
  for (const CommandError* error : {message.ok() ? nullptr : &message.error(), title.ok() ? nullptr : &title.error(),
                                    kind.ok() ? nullptr : &kind.error(), ok_label.ok() ? nullptr : &ok_label.error()}) {
    if (error) return invocation.reject(error->text);
  }
  GtkMessageType type = GTK_MESSAGE_INFO;
  // An absent or unrecognised kind leaves the dialog as information.
  if (*kind == "warning") type = GTK_MESSAGE_WARNING;
  if (*kind == "error") type = GTK_MESSAGE_ERROR;
  GtkWidget* dialog = gtk_message_dialog_new(
      window.gtk_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_NONE, "%s", message->c_str());
  if (*title) gtk_window_set_title(GTK_WINDOW(dialog), (*title)->c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), *ok_label ? (*ok_label)->c_str() : "OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // The Invocation moves to the heap here; on_message_response takes it back and frees it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new Invocation(std::move(invocation)));
  gtk_widget_show(dialog);
}

}  // namespace

// Open and save share one builder and differ only in the saving flag.
void register_dialog_facility(FacilityTable& table, App& app, MainWindow& window) {
  table.add(std::string(kPrefix) + "open", file_dialog(app, window, /*saving=*/false));
  table.add(std::string(kPrefix) + "save", file_dialog(app, window, /*saving=*/true));
  // Like the file dialogs, message is registered unwrapped because it answers later, from the
  // dialog's response handler, rather than inside the call.
  table.add(std::string(kPrefix) + "message",
            [&window](Invocation invocation) { message_dialog(window, std::move(invocation)); });
}

}  // namespace morvane::framework::gtk
