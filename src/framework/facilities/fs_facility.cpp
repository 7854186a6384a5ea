// The file commands of the front end, each on a path the scope lets through (fs_scope.h). Byte
// bodies travel as bytes both ways; text is read as UTF-8, a byte that starts no valid sequence
// read as U+FFFD.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "base/file.h"
#include "base/utf8.h"
#include "framework/app.h"
#include "framework/facilities/facilities.h"
#include "framework/facilities/fs_files.h"
#include "framework/facilities/fs_paths.h"
#include "framework/facilities/resources.h"

namespace morvane::framework {
namespace {

namespace fs = std::filesystem;
// Every file command is registered as this prefix plus its name, such as plugin:fs|read_file.
constexpr char kPrefix[] = "plugin:fs|";

// Keeps an open file descriptor in the resource table between an open command and later write
// commands. The mutex keeps two writes through one descriptor from running at once, so each call's
// bytes go out together.
class OpenFile final : public Resource {
 public:
  OpenFile(UniqueFd fd, fs::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  Result<void> write(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    return write_all(fd_.get(), bytes, path_);
  }

 private:
  std::mutex mutex_;
  UniqueFd fd_;
  fs::path path_;
};

// Keeps a text stream in the resource table so that lines can be fetched one command at a time.
// The mutex lets only one caller read a line at a time.
class LineReader final : public Resource {
 public:
  explicit LineReader(std::ifstream in) : in_(std::move(in)) {}
  // The next line without its line break, or nothing at the end.
  std::optional<std::string> next() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    // The file is opened in binary mode, so a CRLF line ends in a carriage return, which is
    // dropped here. A line holding only "\r" becomes empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return utf8_lossy(line);
  }

 private:
  std::mutex mutex_;
  std::ifstream in_;
};

// What a file command works on: its path through the scope, and its options.
struct Target {
  fs::path path;
  nlohmann::json options;
};

// Created once and shared by every registered command, so all commands use the same scope and
// resource table.
class FileCommands {
 public:
  FileCommands(App& app, std::shared_ptr<FsScope> scope, std::shared_ptr<ResourceTable> resources)
      : identifier_(app.context().identifier), scope_(std::move(scope)), resources_(std::move(resources)) {}

  // The options are parsed first because scoped_path takes them, along with the identifier, to
  // resolve and check the path.
  Result<Target> target(const Invocation& inv) const {
    auto options = options_of(inv, args_of(inv));
    if (!options.ok()) return options.error();
    auto path = scoped_path(inv, args_of(inv), *options, *scope_, identifier_);
    if (!path.ok()) return path.error();
    return Target{*path, *options};
  }

  Result<Reply> exists(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing. A lookup error gives a false reply.
    return Reply::value(fs::exists(fs::symlink_status(t->path, ec)));
  }

  Result<Reply> mkdir(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    auto recursive = optional_bool(inv, t->options, "recursive", false);
    if (!recursive.ok()) return recursive.error();
    auto mode = mode_of(inv, t->options);
    if (!mode.ok()) return mode.error();
    auto made = make_directory(t->path, *recursive, *mode);
    if (!made.ok()) return made.error();
    return Reply::value(nullptr);
  }

  Result<Reply> read_dir(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    std::error_code ec;
    fs::directory_iterator it(t->path, ec);
    if (ec) return file_error("reading the folder", t->path, ec.message());
    std::vector<nlohmann::json> entries;
    for (const auto& entry : it) {
      std::error_code type_ec;
      // Lookup errors are ignored here: a failed lookup leaves the flags false instead of ending
      // the listing. status follows links, so a link to a folder reports both isDirectory and
      // isSymlink as true.
      const auto link = entry.symlink_status(type_ec);
      const auto kind = entry.status(type_ec);
      entries.push_back({{"name", utf8_lossy(entry.path().filename().string())},
                         {"isDirectory", fs::is_directory(kind)},
                         {"isFile", fs::is_regular_file(kind)},
                         {"isSymlink", fs::is_symlink(link)}});
    }
    // Names are compared byte by byte, so uppercase sorts before lowercase: B comes before a.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return a["name"].template get<std::string>() < b["name"].template get<std::string>();
    });
    return Reply::value(entries);
  }

  Result<Reply> read_file(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    auto bytes = read_whole_file(t->path);
    if (!bytes.ok()) return bytes.error();
    // The bytes go back as a byte body, not as JSON.
    return Reply::raw(std::move(*bytes));
  }

  Result<Reply> read_text_file(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    auto bytes = read_whole_file(t->path);
    if (!bytes.ok()) return bytes.error();
    return Reply::value(utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
  }

  Result<Reply> read_text_file_lines(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    // A folder is refused by this explicit check as well as by a failed open.
    std::ifstream in(t->path, std::ios::binary);
    if (!in || fs::is_directory(t->path)) return file_error("reading", t->path, "the file cannot be opened");
    // Replies the resource id that the front end passes to read_text_file_lines_next.
    return Reply::value(resources_->add(std::make_shared<LineReader>(std::move(in))));
  }

  // The next line, or null once the file has ended; the reader is closed then.
  Result<Reply> read_text_file_lines_next(const Invocation& inv) const {
    auto rid = rid_of(inv);
    if (!rid.ok()) return rid.error();
    auto reader = resources_->get<LineReader>(*rid);
    if (!reader.ok()) return reader.error();
    auto line = (*reader)->next();
    if (!line) {
      (void)resources_->close(*rid);
      return Reply::value(nullptr);
    }
    return Reply::value(*line);
  }

  Result<Reply> write_file(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    auto data = data_of(inv);
    if (!data.ok()) return data.error();
    WriteOptions options;
    // The defaults are: overwrite rather than append, create a missing file, and allow an existing
    // one.
    auto append = optional_bool(inv, t->options, "append", false);
    auto create = optional_bool(inv, t->options, "create", true);
    auto create_new = optional_bool(inv, t->options, "createNew", false);
    auto mode = mode_of(inv, t->options);
    // Every option is parsed before any is checked, so the first failure in the order append,
    // create, createNew, mode is the one reported.
    for (const Result<bool>* flag : {&append, &create, &create_new}) {
      if (!flag->ok()) return flag->error();
    }
    if (!mode.ok()) return mode.error();
    options.append = *append;
    options.create = *create;
    options.create_new = *create_new;
    options.mode = *mode;
    auto written = write_whole_file(t->path, *data, options);
    if (!written.ok()) return written.error();
    return Reply::value(nullptr);
  }

  Result<Reply> open(const Invocation& inv) const {
    auto t = target(inv);
    if (!t.ok()) return t.error();
    // flag holds the six options in the same order as names.
    bool flag[6];
    const char* names[6] = {"read", "write", "append", "truncate", "create", "createNew"};
    for (int i = 0; i < 6; ++i) {
      // read defaults to true only when no write-type option is set to true, so {} opens read-only
      // and {append: true} opens write-only.
      auto value = optional_bool(inv, t->options, names[i], i == 0 && !has_write_option(t->options));
      if (!value.ok()) return value.error();
      flag[i] = *value;
    }
    // append implies write. For example, {append: true} gives O_WRONLY | O_APPEND, and {read:
    // true, write: true, truncate: true} gives O_RDWR | O_TRUNC. createNew adds both O_CREAT and
    // O_EXCL, so the open fails on an existing file.
    const bool read = flag[0], write = flag[1] || flag[2], append = flag[2];
    int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (append) flags |= O_APPEND;
    if (flag[3]) flags |= O_TRUNC;
    if (flag[4] || flag[5]) flags |= O_CREAT;
    if (flag[5]) flags |= O_EXCL;
    auto mode = mode_of(inv, t->options);
    if (!mode.ok()) return mode.error();
    // Without a given mode, a new file asks for 0666.
    auto fd = open_file(t->path, flags, mode->value_or(0666));
    if (!fd.ok()) return file_error("opening", t->path, fd.error().text);
    return Reply::value(resources_->add(std::make_shared<OpenFile>(std::move(*fd), t->path)));
  }

  // Replies how many bytes were written.
  Result<Reply> write(const Invocation& inv) const {
    auto rid = rid_of(inv);
    if (!rid.ok()) return rid.error();
    auto file = resources_->get<OpenFile>(*rid);
    if (!file.ok()) return file.error();
    auto data = data_of(inv);
    if (!data.ok()) return data.error();
    auto written = (*file)->write(*data);
    if (!written.ok()) return written.error();
    return Reply::value(data->size());
  }

 private:
  // Only a boolean true counts; a non-boolean value is left for optional_bool to reject.
  static bool has_write_option(const nlohmann::json& options) {
    for (const char* key : {"write", "append", "truncate", "create", "createNew"}) {
      if (const auto* v = member(options, key); v && v->is_boolean() && v->get<bool>()) return true;
    }
    return false;
  }

  static Result<std::optional<mode_t>> mode_of(const Invocation& inv, const nlohmann::json& options) {
    auto mode = optional_int(inv, options, "mode");
    if (!mode.ok()) return mode.error();
    if (!*mode) return std::optional<mode_t>();
    // 07777 covers the permission bits plus setuid, setgid and sticky. An absent mode stays empty,
    // so the caller picks the default.
    if (**mode < 0 || **mode > 07777) return invalid_arg(inv, "mode", "expected a file mode from 0 to 0o7777");
    return std::optional<mode_t>(static_cast<mode_t>(**mode));
  }

  static Result<uint64_t> rid_of(const Invocation& inv) {
    auto rid = optional_int(inv, args_of(inv), "rid");
    if (!rid.ok()) return rid.error();
    // A missing or negative id is refused before the table lookup.
    if (!*rid || **rid < 0) return invalid_arg(inv, "rid", "a resource id is required");
    return static_cast<uint64_t>(**rid);
  }

  // The bytes to write: the call's byte body, or its `data` as a list of byte values or a text.
  static Result<std::vector<uint8_t>> data_of(const Invocation& inv) {
    // A raw byte body takes precedence over any data argument.
    if (inv.payload().is_raw_bytes) return inv.payload().bytes;
    const nlohmann::json* data = member(args_of(inv), "data");
    if (!data) return invalid_arg(inv, "data", "the bytes to write are required");
    if (data->is_string()) {
      const std::string& text = data->get_ref<const std::string&>();
      // A text is written as its bytes, with no conversion.
      return std::vector<uint8_t>(text.begin(), text.end());
    }
    if (!data->is_array()) return invalid_arg(inv, "data", "expected bytes");
    std::vector<uint8_t> bytes;
    bytes.reserve(data->size());
    for (const auto& value : *data) {
      // Each element must be an integer from 0 to 255, so [0, 255, 16] becomes three bytes, while
      // 256 or 1.5 is refused.
      if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 255) {
        return invalid_arg(inv, "data", "expected byte values from 0 to 255");
      }
      bytes.push_back(static_cast<uint8_t>(value.get<int64_t>()));
    }
    return bytes;
  }

  std::string identifier_;
  std::shared_ptr<FsScope> scope_;
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace

// Each command name maps to a const member of the shared FileCommands object. The lambda captures
// the shared pointer, so that object lives as long as any registered command does.
void register_fs_facility(FacilityTable& table, App& app, std::shared_ptr<FsScope> scope,
                          std::shared_ptr<ResourceTable> resources) {
  auto commands = std::make_shared<FileCommands>(app, std::move(scope), std::move(resources));
  using Method = Result<Reply> (FileCommands::*)(const Invocation&) const;
  const std::pair<const char*, Method> methods[] = {
      {"exists", &FileCommands::exists},
      {"mkdir", &FileCommands::mkdir},
      {"open", &FileCommands::open},
      {"read_dir", &FileCommands::read_dir},
      {"read_file", &FileCommands::read_file},
      {"read_text_file", &FileCommands::read_text_file},
      {"read_text_file_lines", &FileCommands::read_text_file_lines},
      {"read_text_file_lines_next", &FileCommands::read_text_file_lines_next},
      {"write", &FileCommands::write},
      {"write_file", &FileCommands::write_file},
  };
  for (const auto& [name, method] : methods) {
    table.add(std::string(kPrefix) + name,
              answered_now([commands, method](const Invocation& inv) { return ((*commands).*method)(inv); }));
  }
}

}  // namespace morvane::framework
