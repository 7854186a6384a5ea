/*
 * Writes a file in full and syncs it before returning, so a caller that renames it afterwards has
 * the data on disk first. Short writes are continued and interrupted writes retried; on any
 * failure, errno is read before close() can change it.
 */
#include "store/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "store/error_text.h"

namespace morvane::store {
namespace {

CommandError errno_error() { return io_error(std::error_code(errno, std::system_category())); }

}  // namespace

Result<void> write_durable_file(const std::filesystem::path& path, std::string_view content, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return errno_error();
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CommandError e = errno_error();
      ::close(fd);
      return e;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    CommandError e = errno_error();
    ::close(fd);
    return e;
  }
  if (::close(fd) != 0) return errno_error();
  return success();
}

}  // namespace morvane::store
