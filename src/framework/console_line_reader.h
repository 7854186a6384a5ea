// console_line_reader.h: cuts the console's input into lines as it arrives, in time linear in the
// input: every byte is looked at once, whatever the length of the line it belongs to. A line ends
// at a line feed (a carriage return just before it is dropped); a line longer than the limit is
// not kept in memory but reported once, when its end arrives, and reading goes on after it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace morvane::framework::console {

class LineReader {
 public:
  // `text` is a whole line, or empty with `too_long` set for a line over the limit. Returning
  // false stops the reading at once (the rest of the chunk is dropped).
  using OnLine = std::function<bool(std::string_view text, bool too_long)>;

  explicit LineReader(size_t max_line_bytes) : max_line_bytes_(max_line_bytes) {}

  // Takes the next bytes of input; false when `on_line` asked to stop.
  bool feed(std::string_view bytes, const OnLine& on_line);
  // The end of the input: a last line without its line break.
  bool finish(const OnLine& on_line);

 private:
  bool emit(std::string_view line, const OnLine& on_line);

  size_t max_line_bytes_;
  std::string pending_;    // the start of a line whose end has not arrived yet
  bool skipping_ = false;  // the line in progress is over the limit; its bytes are dropped
};

}  // namespace morvane::framework::console
