// replacement_file.h: replacing a file at a path that someone else chose (an export, a file the
// front end writes), so that a failure never destroys the file that was there and never leaves a
// part of one. The content goes to a new file of its own beside the target, and only once it is
// whole and synced is it renamed over the target; a failure removes it again.
//
// Only a regular file is ever replaced. What stands at the path is looked at without opening it
// (a named pipe would hold the caller), before any byte is written and again just before the
// rename: a folder is refused with the system's "Is a directory", a pipe, device or socket with
// kNotRegularText (file.h), and a file the caller may not write with "Permission denied", as
// opening it for writing would. A target that is a symbolic link is replaced where the link
// points, as writing through it would. Failures are the system's error text (kind kIo). Any
// thread; one ReplacementFile belongs to one thread at a time.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/file.h"
#include "base/result.h"

namespace morvane {

class ReplacementFile {
 public:
  // Refuses the target as described above, and fails when its folder does not exist or cannot
  // be written.
  static Result<ReplacementFile> create(const std::filesystem::path& target);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the new file unless commit() has moved it into place.
  ~ReplacementFile();

  // Where a writer that opens files by name (the XLSX writer) puts the content.
  const std::filesystem::path& temp_path() const { return temp_; }

  Result<void> write(std::string_view content);
  // Syncs the new file, gives it the mode of the file it replaces, checks the target once more
  // and renames the new file over it.
  Result<void> commit();

 private:
  ReplacementFile(std::filesystem::path target, std::filesystem::path temp, UniqueFd fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(std::move(fd)) {}
  std::filesystem::path target_;
  std::filesystem::path temp_;  // empty once committed or moved from
  UniqueFd fd_;
};

// Replaces (or creates) the file `target` by one holding `content`, through a ReplacementFile.
Result<void> replace_whole_file(const std::filesystem::path& target, std::string_view content);

}  // namespace morvane
