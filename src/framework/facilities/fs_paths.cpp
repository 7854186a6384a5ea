/*
 * Turns the front end's path argument into the file to touch. A "file:" URL is decoded first, the
 * text is checked for emptiness and NUL, a relative path is joined onto the `baseDir` folder, and
 * the lexically normalized path goes to the scope, whose answer is returned unchanged.
 */
#include "framework/facilities/fs_paths.h"

#include "base/hex.h"
#include "framework/facilities/base_directory.h"
#include "framework/facility.h"

namespace morvane::framework {
namespace {

// "file:///a%20b" and "file://localhost/a%20b" name "/a b".
Result<std::string> from_file_url(const Invocation& invocation, std::string_view url) {
  // Skips "file:". Without "//" after it, the rest is taken as the path itself, so "file:/a" names
  // "/a".
  std::string_view rest = url.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    // Any other host is refused rather than read as a local path.
    if (host != "" && host != "localhost") return invalid_arg(invocation, "path", "a file URL of another host");
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded; a lone "%" or "%zz" stays as written.
    if (rest[i] == '%' && i + 2 < rest.size() && hex_digit_value(rest[i + 1]) >= 0 &&
        hex_digit_value(rest[i + 2]) >= 0) {
      path += static_cast<char>(hex_digit_value(rest[i + 1]) * 16 + hex_digit_value(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

}  // namespace

CommandError file_error(std::string_view what, const std::filesystem::path& path, std::string_view reason) {
  std::string text(what);
  text += ' ';
  text += path.string();
  text += " failed: ";
  text += reason;
  return CommandError{std::move(text)};
}

Result<std::filesystem::path> scoped_path(const Invocation& invocation, const nlohmann::json& args,
                                          const nlohmann::json& options, const FsScope& scope,
                                          std::string_view identifier) {
  auto text = required_string(invocation, args, "path");
  if (!text.ok()) return text.error();
  std::string path = *text;
  if (path.starts_with("file:")) {
    auto decoded = from_file_url(invocation, path);
    if (!decoded.ok()) return decoded.error();
    path = *decoded;
  }
  if (path.empty()) return invalid_arg(invocation, "path", "the path is empty");
  if (path.find('\0') != std::string::npos) return invalid_arg(invocation, "path", "the path holds a NUL character");

  std::filesystem::path full(path);
  auto base = optional_int(invocation, options, "baseDir");
  if (!base.ok()) return base.error();
  if (*base) {
    auto dir = resolve_base_directory(**base, identifier);
    if (!dir.ok()) return dir.error();
    // An absolute path keeps its own place even when a base folder is given.
    if (!full.is_absolute()) full = *dir / full;
  } else if (!full.is_absolute()) {
    return invalid_arg(invocation, "path", "a path must be absolute unless a base directory is given");
  }
  return scope.check(full.lexically_normal());
}

}  // namespace morvane::framework
