// Path text operations and the user's and application's folders, the POSIX way: '/' separates,
// nothing touches the disk except resolve(), which starts from the working folder.
#include <unistd.h>

#include "framework/app.h"
#include "framework/facilities/base_directory.h"
#include "framework/facilities/facilities.h"

namespace morvane::framework {
namespace {

namespace fs = std::filesystem;
// Each command below is registered as this prefix plus its name, such as "plugin:path|join".
constexpr char kPrefix[] = "plugin:path|";

// Keeps a lone "/": "/a//" gives "/a" and "///" gives "/".
std::string strip_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An empty path means the current folder. The work is lexical only: "/a/./b/../c" gives "/a/c",
// and links are not followed.
std::string normalized(const std::string& path) {
  if (path.empty()) return ".";
  std::string out = fs::path(path).lexically_normal().string();
  return out.empty() ? "." : out;
}

Result<std::vector<std::string>> paths_arg(const Invocation& inv) {
  const nlohmann::json* value = member(args_of(inv), "paths");
  if (!value || !value->is_array()) return invalid_arg(inv, "paths", "expected a list of texts");
  std::vector<std::string> paths;
  // One non-text element refuses the whole list.
  for (const auto& element : *value) {
    if (!element.is_string()) return invalid_arg(inv, "paths", "expected a list of texts");
    paths.push_back(element.get<std::string>());
  }
  return paths;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    // Empty parts add nothing. A later absolute part does not restart the path: "a" and "/b" give
    // "a//b", which normalizes to "a/b".
    if (part.empty()) continue;
    if (!text.empty()) text += '/';
    text += part;
  }
  return normalized(text);
}

// Works back from the last part and stops at the first absolute one, so {"a", "/b", "c"} gives
// "/b/c". With no absolute part, the working folder leads, so "x" run in "/home/u" gives
// "/home/u/x".
std::string resolved(const std::vector<std::string>& parts) {
  std::vector<std::string> chain;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    chain.insert(chain.begin(), *it);
    if ((*it)[0] == '/') break;
  }
  if (chain.empty() || chain.front()[0] != '/') {
    std::error_code ec;
    chain.insert(chain.begin(), fs::current_path(ec).string());
  }
  // Normalizing can leave a trailing slash, as "/b/c/.." gives "/b/"; it is removed here.
  return strip_trailing_slashes(joined(chain));
}

std::string dirname_of(const std::string& path) {
  // Trailing slashes go first, so "/a/b/" gives "/a", and "a//b" gives "a" once the doubled slash
  // is stripped. A name with no slash gives ".", and "/a" gives "/".
  std::string trimmed = strip_trailing_slashes(path);
  if (trimmed == "/") return "/";
  size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return strip_trailing_slashes(trimmed.substr(0, slash));
}

std::string basename_of(const std::string& path, const std::optional<std::string>& ext) {
  std::string trimmed = strip_trailing_slashes(path);
  if (trimmed == "/") return "";
  size_t slash = trimmed.rfind('/');
  std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  // The extension is cut only when it is shorter than the name: "b.txt" with ".txt" gives "b", but
  // ".txt" with ".txt" stays whole.
  if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) {
    name.resize(name.size() - ext->size());
  }
  return name;
}

using PathBody = std::function<Result<nlohmann::json>(const Invocation&)>;

// Wraps an operation that yields JSON into a command answered at once; its error passes through
// unchanged.
void add(FacilityTable& table, const char* command, PathBody body) {
  table.add(std::string(kPrefix) + command,
            answered_now([body = std::move(body)](const Invocation& inv) -> Result<Reply> {
              auto value = body(inv);
              if (!value.ok()) return value.error();
              return Reply::value(*value);
            }));
}

// The operations on one `path` argument.
void add_on_path(FacilityTable& table, const char* command, std::function<nlohmann::json(const std::string&)> op) {
  add(table, command, [op = std::move(op)](const Invocation& inv) -> Result<nlohmann::json> {
    auto path = required_string(inv, args_of(inv), "path");
    if (!path.ok()) return path.error();
    return op(*path);
  });
}

}  // namespace

void register_path_facility(FacilityTable& table, App& app) {
  std::string identifier = app.context().identifier;
  // The "directory" number is required. A missing or empty "path" yields the base folder itself;
  // any other path is joined to it, so "/x" under "/home/u" gives "/home/u/x".
  add(table, "resolve_directory", [identifier](const Invocation& inv) -> Result<nlohmann::json> {
    auto number = optional_int(inv, args_of(inv), "directory");
    if (!number.ok()) return number.error();
    if (!*number) return invalid_arg(inv, "directory", "a base directory is required");
    auto path = optional_string(inv, args_of(inv), "path");
    if (!path.ok()) return path.error();
    auto base = resolve_base_directory(**number, identifier);
    if (!base.ok()) return base.error();
    if (!*path || (*path)->empty()) return nlohmann::json(base->string());
    return nlohmann::json(strip_trailing_slashes(joined({base->string(), **path})));
  });
  add(table, "resolve", [](const Invocation& inv) -> Result<nlohmann::json> {
    auto paths = paths_arg(inv);
    if (!paths.ok()) return paths.error();
    return nlohmann::json(resolved(*paths));
  });
  add(table, "join", [](const Invocation& inv) -> Result<nlohmann::json> {
    auto paths = paths_arg(inv);
    if (!paths.ok()) return paths.error();
    return nlohmann::json(joined(*paths));
  });
  add_on_path(table, "normalize", [](const std::string& path) { return normalized(path); });
  add_on_path(table, "dirname", [](const std::string& path) { return dirname_of(path); });
  add_on_path(table, "extname",
              [](const std::string& path) { return fs::path(strip_trailing_slashes(path)).extension().string(); });
  // Only a leading '/' counts; the disk is not consulted.
  add_on_path(table, "is_absolute", [](const std::string& path) { return !path.empty() && path[0] == '/'; });
  add(table, "basename", [](const Invocation& inv) -> Result<nlohmann::json> {
    auto path = required_string(inv, args_of(inv), "path");
    if (!path.ok()) return path.error();
    auto ext = optional_string(inv, args_of(inv), "ext");
    if (!ext.ok()) return ext.error();
    return nlohmann::json(basename_of(*path, *ext));
  });
}

}  // namespace morvane::framework
