/*
 * Reads and writes whole files and creates folders for the file commands, wrapping each failure in
 * an error that names the action and the path. Appending and must-be-new writes open the file
 * directly through write_through, which writes, syncs and closes it. Any other write goes to a
 * temporary file beside the target, which replace_file_durably puts in its place.
 */
#include "framework/facilities/fs_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/file.h"
#include "base/io_error.h"
#include "framework/facilities/fs_paths.h"

namespace morvane::framework {
namespace {

std::string_view text_of(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Opens with `flags`, writes everything, syncs and closes; every failure names `path`.
Result<void> write_through(const std::filesystem::path& path, int flags, mode_t mode,
                           const std::vector<uint8_t>& bytes) {
  auto file = open_file(path, flags, mode);
  if (!file.ok()) return file_error("writing", path, file.error().text);
  auto written = morvane::write_all(file->get(), text_of(bytes));
  // fsync runs before close, so success means the data was synced; a failure from close is
  // reported too.
  if (written.ok() && ::fsync(file->get()) != 0) written = last_io_error();
  if (written.ok()) written = file->close();
  if (!written.ok()) return file_error("writing", path, written.error().text);
  return success();
}

}  // namespace

Result<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path) {
  auto bytes = read_all_bytes(path);
  if (!bytes.ok()) return file_error("reading", path, bytes.error().text);
  return bytes;
}

Result<void> write_all(int fd, const std::vector<uint8_t>& bytes, const std::filesystem::path& path) {
  auto written = morvane::write_all(fd, text_of(bytes));
  if (!written.ok()) return file_error("writing", path, written.error().text);
  return success();
}

Result<void> write_whole_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                              const WriteOptions& options) {
  // Without a given mode, a new file gets 0666 minus the umask, or minus 022 when the umask cannot
  // be read, giving 0666 & ~022 = 0644.
  const mode_t new_mode = options.mode.value_or(0666 & ~process_umask().value_or(022));
  // Appending writes into the existing file in place; the file is created only when create or
  // createNew asks for it.
  if (options.append) {
    int flags = O_WRONLY | O_APPEND;
    if (options.create || options.create_new) flags |= O_CREAT;
    if (options.create_new) flags |= O_EXCL;
    return write_through(path, flags, new_mode, bytes);
  }
  // A file that must be new has no old content to keep: creating it exclusively is enough.
  if (options.create_new) return write_through(path, O_WRONLY | O_CREAT | O_EXCL, new_mode, bytes);

  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && !options.create) return file_error("writing", path, "the file does not exist");
  if (exists && S_ISDIR(existing.st_mode)) return file_error("writing", path, "it is a folder");
  // The new content keeps the mode of the file it replaces.
  const mode_t mode = options.mode.value_or(exists ? (existing.st_mode & 07777) : new_mode);
  // For /home/u/notes.txt, the temporary file is /home/u/.notes.txt.morvane-tmp, in the same
  // folder; it is removed if the replacement fails.
  const auto tmp = path.parent_path() / ("." + path.filename().string() + ".morvane-tmp");
  auto replaced = replace_file_durably(path, tmp, text_of(bytes), mode);
  if (!replaced.ok()) {
    ::unlink(tmp.c_str());
    return file_error("writing", path, replaced.error().text);
  }
  return success();
}

Result<void> make_directory(const std::filesystem::path& path, bool recursive, std::optional<mode_t> mode) {
  const mode_t m = mode.value_or(0777);
  if (!recursive) {
    if (::mkdir(path.c_str(), m) != 0) return file_error("creating the folder", path, last_io_error().text);
    return success();
  }
  std::filesystem::path partial;
  // For /a/b the loop tries /, then /a, then /a/b. EEXIST on an earlier part is expected and is
  // skipped.
  for (const auto& part : path) {
    partial /= part;
    if (::mkdir(partial.c_str(), m) == 0 || errno == EEXIST) continue;
    return file_error("creating the folder", path, last_io_error().text);
  }
  // EEXIST also comes from a file of the same name, so this check confirms that the full path is a
  // folder.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return file_error("creating the folder", path, "a file of that name is in the way");
  }
  return success();
}

}  // namespace morvane::framework
