// export_file.h: how an export reaches the path the user chose. The content goes to a new file
// beside the target first and is renamed over the target only once it is whole and synced, so a
// failed export never destroys an earlier file of that name and never leaves a part of one.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/file.h"
#include "base/result.h"

namespace morvane::finance {

// A file of its own in the target's folder, removed again unless commit() moved it into place.
// A target that is a symbolic link is replaced where the link points, as writing through it would.
// Failures are the system's error text (kind kIo).
class ExportFile {
 public:
  // Fails when the folder does not exist or cannot be written.
  static Result<ExportFile> create(const std::filesystem::path& target);

  ExportFile(ExportFile&& other) noexcept;
  ExportFile& operator=(ExportFile&&) = delete;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  ~ExportFile();

  // Where a writer that opens files by name (the XLSX writer) puts the content.
  const std::filesystem::path& temp_path() const { return temp_; }

  Result<void> write(std::string_view content);
  // Syncs the file, gives it the mode an existing target had, and renames it over the target.
  Result<void> commit();

 private:
  ExportFile(std::filesystem::path target, std::filesystem::path temp, UniqueFd fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(std::move(fd)) {}
  std::filesystem::path target_;
  std::filesystem::path temp_;  // empty once committed or moved from
  UniqueFd fd_;
};

// The whole content written through an ExportFile. Fails with "Datei konnte nicht geschrieben
// werden: " and the system's error text.
Result<void> write_export_file(const std::filesystem::path& target, std::string_view content);

}  // namespace morvane::finance
