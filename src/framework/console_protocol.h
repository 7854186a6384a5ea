// console_protocol.h: the JSON-lines protocol of the console host, one object per line.
//
// In:   {"id":N,"cmd":"<name>","args":<json>}      a command; "args" defaults to {}; instead of
//                                                  "args", "bytes" sends a raw byte body, as Base64
//                                                  text or as [0..255,...], with "headers":{...}
//                                                  for what the command needs besides the bytes
//       {"id":N,"host":"close-window"|"tray-show"|"tray-quit"|"tray-click"}
//                                                  the window's close button, the tray menu items
//                                                  "show" and "quit", a left click (button released)
//                                                  on the tray icon
// Out:  {"id":N,"ok":<reply>}   {"id":N,"err":<error>}   {"event":"<name>","payload":<json>}
//       {"id":N,"bytes":"<Base64>"}               a reply that is a byte body (a file's content)
//
// N is a JSON integer and comes back as the input wrote it. Reply and error texts are spliced in
// exactly as the command produced them. A line that cannot be read gets one err line with a text
// beginning "malformed line: " and the line's id, or null when no integer id could be read. Blank
// lines are skipped. This is a stable interface: scripts and tests outside the program use it.
//
// A line holds at most kMaxLineBytes (67,108,864 bytes, 64 MiB) before its line break and no NUL
// byte. A longer line, or one with a NUL anywhere, is refused as a whole with a "malformed line: "
// error (id null), and the lines after it are served as usual.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "framework/invocation.h"

namespace morvane::framework::console {

enum class HostControl { kCloseWindow, kTrayShow, kTrayQuit, kTrayClick };

struct CommandLine {
  std::string id;  // the id as JSON text
  std::string command;
  Payload payload;
};
struct ControlLine {
  std::string id;
  HostControl control;
};
struct MalformedLine {
  std::string id;  // "null" when the line has no readable id
  std::string error;
};
using InputLine = std::variant<CommandLine, ControlLine, MalformedLine>;

inline constexpr size_t kMaxLineBytes = size_t{64} * 1024 * 1024;

// Nothing for a blank line.
std::optional<InputLine> parse_input_line(std::string_view line);

// The answer to a line longer than kMaxLineBytes.
MalformedLine too_long_line();

std::string ok_line(std::string_view id, std::string_view reply_json);
// What an ok line holds before the reply: ok_head(id) + reply + "}" is ok_line(id, reply).
std::string ok_head(std::string_view id);
std::string err_line(std::string_view id, std::string_view error_json);
std::string bytes_line(std::string_view id, const std::vector<uint8_t>& bytes);
std::string event_line(std::string_view name, std::string_view payload_json);

}  // namespace morvane::framework::console
