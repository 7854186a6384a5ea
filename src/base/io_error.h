// io_error.h: how a failure of the file system or another system call becomes the error text that
// commands return: the system's message for the code, then " (os error <code>)".
#pragma once

#include <cerrno>
#include <string>
#include <system_error>

#include "base/result.h"

namespace morvane {

std::string io_error_text(const std::error_code& error);
inline CommandError io_error(const std::error_code& error) {
  return CommandError{io_error_text(error), ErrorKind::kIo};
}
// The error of the system call that has just failed (errno).
inline CommandError last_io_error() { return io_error(std::error_code(errno, std::system_category())); }

}  // namespace morvane
