/*
 * Reads one input line into a command, a control or a malformed line, and builds the output lines.
 * parse_input_line refuses NUL bytes and skips blank lines. It then checks the whole line as a
 * JSON object through object_members, which yields each member's value as text. read_object parses
 * only id, cmd or host, bytes and headers, and keeps args as raw text in the payload. The builders
 * splice ids and reply texts in verbatim; only event names are escaped.
 */
#include "framework/console_protocol.h"

#include "framework/base64.h"
#include "json/text_args.h"
#include "json/writer.h"

namespace morvane::framework::console {
namespace {

using Json = nlohmann::json;

// Every refusal text starts with "malformed line: ".
MalformedLine malformed(std::string id, std::string_view why) {
  return MalformedLine{std::move(id), "malformed line: " + std::string(why)};
}

// Only space, tab, CR and LF count, so an empty line is blank.
bool is_blank(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Names match exactly and case-sensitively.
std::optional<HostControl> control_named(const std::string& name) {
  if (name == "close-window") return HostControl::kCloseWindow;
  if (name == "tray-show") return HostControl::kTrayShow;
  if (name == "tray-quit") return HostControl::kTrayQuit;
  if (name == "tray-click") return HostControl::kTrayClick;
  return std::nullopt;
}

// Accepts Base64 text or an array of whole numbers. For example, [0,255] gives two bytes, while
// [256], [-1] or [1.5] refuse the whole value.
std::optional<std::vector<uint8_t>> read_bytes(const Json& value) {
  if (value.is_string()) return base64_decode(value.get_ref<const std::string&>());
  if (!value.is_array()) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& element : value) {
    if (element.is_number_unsigned() && element.get<uint64_t>() <= 255) {
      bytes.push_back(static_cast<uint8_t>(element.get<uint64_t>()));
    } else if (element.is_number_integer() && element.get<int64_t>() >= 0 && element.get<int64_t>() <= 255) {
      bytes.push_back(static_cast<uint8_t>(element.get<int64_t>()));
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// The members of the line's object, each as the text of its value, checked as the JSON parser
// checks a whole line.
std::optional<morvane::json::ObjectMembers> read_members(std::string_view text) {
  // The JSON parser passes over a byte order mark at the start of its input.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return morvane::json::object_members(text, morvane::json::TextReader::SkippedNumbers::kRange);
}

// A member's value, parsed; the arguments are not parsed here (see Payload).
Json parsed(std::string_view value_text) { return Json::parse(value_text, nullptr, /*allow_exceptions=*/false); }

InputLine read_object(const morvane::json::ObjectMembers& members) {
  auto value = [&](std::string_view key) -> std::optional<std::string_view> {
    auto it = members.values.find(key);
    if (it == members.values.end()) return std::nullopt;
    return it->second;
  };
  auto id_text = value("id");
  // A missing id becomes a null value, and text that fails to parse gives a discarded value;
  // neither is an integer, so both are refused here.
  Json id_value = id_text ? parsed(*id_text) : Json();
  if (!id_value.is_number_integer()) return malformed("null", "`id` must be an integer");
  std::string id = morvane::json::value_text(id_value);

  const auto cmd_text = value("cmd");
  const auto host_text = value("host");
  // Both present or both absent is refused, and the reply carries the id already read.
  if (cmd_text.has_value() == host_text.has_value()) return malformed(id, "expected exactly one of `cmd` and `host`");

  if (host_text) {
    Json host = parsed(*host_text);
    if (!host.is_string()) return malformed(id, "`host` must be a string");
    auto control = control_named(host.get<std::string>());
    // The unknown name is quoted as a JSON string inside the error text.
    if (!control) return malformed(id, "unknown host control " + morvane::json::string_text(host.get<std::string>()));
    return ControlLine{std::move(id), *control};
  }

  Json cmd = parsed(*cmd_text);
  if (!cmd.is_string()) return malformed(id, "`cmd` must be a string");
  CommandLine line{std::move(id), cmd.get<std::string>(), Payload{}};
  const auto args = value("args");
  const auto bytes = value("bytes");
  // Both members are refused before either is parsed.
  if (args && bytes) return malformed(line.id, "`args` and `bytes` exclude each other");
  if (bytes) {
    Json bytes_value = parsed(*bytes);
    auto raw = read_bytes(bytes_value);
    // The value's type picks which of the two errors is reported.
    if (!raw && bytes_value.is_string()) return malformed(line.id, "`bytes` is not valid Base64 text");
    if (!raw) return malformed(line.id, "`bytes` must be an array of integers from 0 to 255");
    line.payload.is_raw_bytes = true;
    line.payload.bytes = std::move(*raw);
    // What a byte body's command needs besides the bytes (a path, its options).
    if (auto headers = value("headers")) {
      Json headers_value = parsed(*headers);
      if (!headers_value.is_object()) return malformed(line.id, "`headers` must be an object");
      // headers is read only alongside bytes; on an args line it is ignored.
      line.payload.set_json(std::move(headers_value));
    }
  } else if (args) {
    // The args text is stored unparsed. Without args the payload keeps its default.
    line.payload.set_text(std::string(*args));
  }
  return line;
}

}  // namespace

std::optional<InputLine> parse_input_line(std::string_view line) {
  // The JSON reader would take a NUL for the end of the text and run what stands before it.
  if (line.find('\0') != std::string_view::npos) return malformed("null", "the line holds a NUL byte");
  if (is_blank(line)) return std::nullopt;
  // Checked whole, but not parsed whole: the arguments stay text until a command reads them.
  auto members = read_members(line);
  if (!members) return malformed("null", "not valid JSON");
  if (!members->is_object) return malformed("null", "expected a JSON object");
  return read_object(*members);
}

MalformedLine too_long_line() {
  // For example: "malformed line: the line is longer than 67108864 bytes".
  return malformed("null", "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
}

std::string ok_head(std::string_view id) {
  std::string out = "{\"id\":";
  out += id;
  out += ",\"ok\":";
  return out;
}

std::string ok_line(std::string_view id, std::string_view reply_json) {
  std::string out;
  // 16 covers the fixed characters: {"id": and ,"ok": are 6 each, plus the closing brace, 13 in
  // all.
  out.reserve(16 + id.size() + reply_json.size());
  out += ok_head(id);
  out += reply_json;
  out += '}';
  return out;
}

std::string err_line(std::string_view id, std::string_view error_json) {
  std::string out;
  out.reserve(16 + id.size() + error_json.size());
  out += "{\"id\":";
  out += id;
  out += ",\"err\":";
  out += error_json;
  out += '}';
  return out;
}

std::string bytes_line(std::string_view id, const std::vector<uint8_t>& bytes) {
  std::string out = "{\"id\":";
  out += id;
  // Base64 text needs no escaping inside the quotes.
  out += ",\"bytes\":\"";
  out += base64_encode(bytes);
  out += "\"}";
  return out;
}

std::string event_line(std::string_view name, std::string_view payload_json) {
  std::string out = "{\"event\":";
  // The name is escaped as a JSON string; the payload is spliced in as given.
  morvane::json::write_string(out, name);
  out += ",\"payload\":";
  out += payload_json;
  out += '}';
  return out;
}

}  // namespace morvane::framework::console
