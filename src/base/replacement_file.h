// replacement_file.h: replacing a file at a path that someone else chose (an export, a file the
// front end writes), so that a failure never destroys the file that was there and never leaves a
// part of one. The content goes to a new file of its own beside the target, and only once it is
// whole and synced is it renamed over the target; a failure removes it again.
//
// Only a regular file is ever replaced. What stands at the path is looked at without opening it
// (a named pipe would hold the caller), before any byte is written and again just before the
// rename: a folder is refused with the system's "Is a directory", a pipe, device or socket with
// kNotRegularText (file.h), and a file the caller may not write with "Permission denied", as
// opening it for writing would. A target that is a symbolic link is written through, as opening
// it would be: the links are followed (a relative one from its own folder) to the file at their
// end, which is replaced, or to where nothing stands yet, where the file is created; the links
// stay. A chain of more links than the system follows fails with its "Too many levels of symbolic
// links". Failures are the system's error text (kind kIo).
//
// Nobody but the owner can read the new file before it is the user's: it is made with mode 0600
// (whatever the umask says), and keeps that while the content is written, also when a writer
// reopens it by name and truncates it. Only once it is whole and synced, just before it takes the
// target's place, does it get the mode of the file it replaces, or, where none stood, what a file
// the user creates gets (0666 less the umask). Any thread; one ReplacementFile belongs to one
// thread at a time.
#pragma once

#include <filesystem>
#include <functional>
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

  // Where a writer that opens files by name (the XLSX writer) puts the content. Such a writer
  // must truncate the file it finds there, not replace it, or the mode above is lost.
  const std::filesystem::path& temp_path() const { return temp_; }

  Result<void> write(std::string_view content);
  // Syncs the new file, checks the target once more, gives the new file its mode and renames it
  // over the target. A failure, at any of these, leaves the target as it was.
  Result<void> commit();

 private:
  ReplacementFile(std::filesystem::path target, std::filesystem::path temp, UniqueFd fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(std::move(fd)) {}
  std::filesystem::path target_;  // the file that is replaced, links followed
  std::filesystem::path temp_;    // empty once committed or moved from
  UniqueFd fd_;
};

// Replaces (or creates) the file `target` by one holding `content`, through a ReplacementFile.
Result<void> replace_whole_file(const std::filesystem::path& target, std::string_view content);

// Test seams, defined only in a build with them (base/test_build.h):
// Makes the system's random source fail for the names of new files, as it may early at boot or
// under a filter that forbids it. Process-wide.
void fail_random_names_for_testing(bool fail);
// Makes giving the new file its mode fail with the system's "Operation not permitted". Process-wide.
void fail_mode_change_for_testing(bool fail);
// Runs `look` at the start of every commit(), with the new file's path: once every writer is done
// with it and before it takes the target's place. Process-wide; an empty function ends it.
void on_commit_for_testing(std::function<void(const std::filesystem::path& temp)> look);

}  // namespace morvane
