// pdf_text.h: the text of a PDF file through poppler's text output device, with the physical
// layout kept: one line per printed line, each ended by a line feed, pages in order, columns apart
// by runs of spaces. Page ends carry no form feed. Safe to call from several threads (documents
// are read one at a time).
//
// Only a regular file is read, opened without blocking (base/file.h): a named pipe, a device or
// a folder gives no text at once. A document whose text would pass the limits below gives no text
// either; the device stops drawing as soon as a limit is passed, so a small file whose streams
// inflate to a flood of text costs neither the time nor the memory of that flood.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/file.h"
#include "base/result.h"

namespace morvane::import {

// The file is read whole, as every whole-file read: at most 64 MiB.
inline constexpr size_t kPdfFileLimitBytes = kWholeFileReadLimit;
// The extracted text of the whole document: at most 64 MiB.
inline constexpr size_t kPdfTextLimitBytes = size_t{64} * 1024 * 1024;
// The characters one page may draw: 262,144 (a dense statement page holds a few thousand). The
// device keeps each character of the current page that lands on it, at about 150 bytes each, so
// this bounds its memory to about 40 MiB.
inline constexpr size_t kPdfPageCharLimit = size_t{256} * 1024;

// None when the file cannot be read, is no regular file, is no PDF, is damaged, is encrypted with
// a password, or passes one of the limits; an error when the part of the program that reads PDF
// files cannot be loaded.
Result<std::optional<std::string>> extract_pdf_text(const std::string& path);

}  // namespace morvane::import
