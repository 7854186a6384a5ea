#include "framework/console_line_reader.h"

#include <cstring>

namespace morvane::framework::console {

bool LineReader::emit(std::string_view line, const OnLine& on_line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > max_line_bytes_) return on_line({}, true);
  return on_line(line, false);
}

bool LineReader::feed(std::string_view bytes, const OnLine& on_line) {
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) {
      if (skipping_) return true;
      // A line over the limit is dropped as it comes; one byte more than the limit may be the
      // carriage return before its line feed.
      if (pending_.size() + bytes.size() > max_line_bytes_ + 1) {
        pending_.clear();
        pending_.shrink_to_fit();
        skipping_ = true;
        return true;
      }
      pending_.append(bytes);
      return true;
    }
    size_t end = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
    std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    bool go_on;
    if (skipping_) {
      skipping_ = false;
      go_on = on_line({}, true);
    } else if (pending_.empty()) {
      go_on = emit(piece, on_line);  // the common case: the whole line lies in this chunk
    } else {
      if (pending_.size() + piece.size() > max_line_bytes_ + 1) {
        pending_.clear();
        go_on = on_line({}, true);
      } else {
        pending_.append(piece);
        go_on = emit(pending_, on_line);
        pending_.clear();
      }
    }
    if (!go_on) return false;
  }
  return true;
}

bool LineReader::finish(const OnLine& on_line) {
  if (skipping_) {
    skipping_ = false;
    return on_line({}, true);
  }
  if (pending_.empty()) return true;
  std::string last = std::move(pending_);
  pending_.clear();
  return emit(last, on_line);
}

}  // namespace morvane::framework::console
