/*
 * Builds and manages one XDG autostart entry for each identifier. autostart_file places the entry
 * under the user's config folder, and autostart_entry_text renders its keys, with
 * desktop_exec_value quoting the program path. Enabling, disabling and querying each resolve that
 * same file path, then write, remove or test the file.
 */
#include "framework/facilities/autostart.h"

#include "framework/facilities/base_directory.h"
#include "framework/facilities/fs_files.h"
#include "framework/facilities/fs_paths.h"

namespace morvane::framework {

Result<std::filesystem::path> autostart_file(std::string_view identifier) {
  auto config = user_config_dir();
  if (!config.ok()) return config.error();
  // Fails only when the config folder cannot be found; the identifier becomes the file name
  // unchanged.
  return *config / "autostart" / (std::string(identifier) + ".desktop");
}

// A path with none of the reserved characters is written bare. A path with any of them is wrapped
// in double quotes and its reserved characters are escaped. For example, /opt/My App/run becomes
// "/opt/My App/run", and /a b$c becomes "/a b\\$c".
std::string desktop_exec_value(const std::filesystem::path& program) {
  const std::string path = program.string();
  bool plain = true;
  for (char c : path) {
    // The characters the desktop entry rules reserve for quoting, and white space.
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=").find(c) != std::string_view::npos) plain = false;
  }
  std::string quoted;
  if (!plain) quoted += '"';
  for (char c : path) {
    // A percent sign starts a field code in an Exec value, so it is doubled whether or not the
    // path is quoted.
    if (c == '%') {
      quoted += "%%";
    } else if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      // A backslash inside quotes, then once more for the string escapes of the value.
      quoted += c == '\\' ? "\\\\\\\\" : std::string("\\\\") + c;
    } else {
      quoted += c;
    }
  }
  if (!plain) quoted += '"';
  return quoted;
}

std::string autostart_entry_text(const AutostartEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + entry.name + "\n";
  text += "Comment=" + entry.comment + "\n";
  text += "Exec=" + desktop_exec_value(entry.program) + "\n";
  text += "Icon=" + entry.identifier + "\n";
  text += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

Result<void> enable_autostart(const AutostartEntry& entry) {
  auto file = autostart_file(entry.identifier);
  if (!file.ok()) return file.error();
  auto folder = make_directory(file->parent_path(), /*recursive=*/true, std::nullopt);
  if (!folder.ok()) return folder;
  const std::string text = autostart_entry_text(entry);
  return write_whole_file(*file, std::vector<uint8_t>(text.begin(), text.end()), WriteOptions{});
}

Result<void> disable_autostart(std::string_view identifier) {
  auto file = autostart_file(identifier);
  if (!file.ok()) return file.error();
  std::error_code ec;
  std::filesystem::remove(*file, ec);  // an entry that is not there is as good as removed
  if (ec) return file_error("removing", *file, ec.message());
  return success();
}

Result<bool> autostart_enabled(std::string_view identifier) {
  auto file = autostart_file(identifier);
  if (!file.ok()) return file.error();
  std::error_code ec;
  return std::filesystem::is_regular_file(*file, ec);
}

}  // namespace morvane::framework
