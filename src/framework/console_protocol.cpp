#include "framework/console_protocol.h"

#include "framework/base64.h"
#include "json/writer.h"

namespace morvane::framework::console {
namespace {

using Json = nlohmann::json;

MalformedLine malformed(std::string id, std::string_view why) {
  return MalformedLine{std::move(id), "malformed line: " + std::string(why)};
}

bool is_blank(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

std::optional<HostControl> control_named(const std::string& name) {
  if (name == "close-window") return HostControl::kCloseWindow;
  if (name == "tray-show") return HostControl::kTrayShow;
  if (name == "tray-quit") return HostControl::kTrayQuit;
  if (name == "tray-click") return HostControl::kTrayClick;
  return std::nullopt;
}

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

InputLine read_object(Json& object) {
  auto id_it = object.find("id");
  if (id_it == object.end() || !id_it->is_number_integer()) {
    return malformed("null", "`id` must be an integer");
  }
  std::string id = morvane::json::value_text(*id_it);

  const bool has_cmd = object.contains("cmd");
  const bool has_host = object.contains("host");
  if (has_cmd == has_host) return malformed(id, "expected exactly one of `cmd` and `host`");

  if (has_host) {
    const Json& host = object["host"];
    if (!host.is_string()) return malformed(id, "`host` must be a string");
    auto control = control_named(host.get<std::string>());
    if (!control) return malformed(id, "unknown host control " + morvane::json::string_text(host.get<std::string>()));
    return ControlLine{std::move(id), *control};
  }

  Json& cmd = object["cmd"];
  if (!cmd.is_string()) return malformed(id, "`cmd` must be a string");
  CommandLine line{std::move(id), cmd.get<std::string>(), Payload{}};
  auto args = object.find("args");
  auto bytes = object.find("bytes");
  if (args != object.end() && bytes != object.end()) {
    return malformed(line.id, "`args` and `bytes` exclude each other");
  }
  if (bytes != object.end()) {
    auto raw = read_bytes(*bytes);
    if (!raw && bytes->is_string()) return malformed(line.id, "`bytes` is not valid Base64 text");
    if (!raw) return malformed(line.id, "`bytes` must be an array of integers from 0 to 255");
    line.payload.is_raw_bytes = true;
    line.payload.bytes = std::move(*raw);
    // What a byte body's command needs besides the bytes (a path, its options).
    if (auto headers = object.find("headers"); headers != object.end()) {
      if (!headers->is_object()) return malformed(line.id, "`headers` must be an object");
      line.payload.json = std::move(*headers);
    }
  } else if (args != object.end()) {
    line.payload.json = std::move(*args);
  }
  return line;
}

}  // namespace

std::optional<InputLine> parse_input_line(std::string_view line) {
  // The JSON reader would take a NUL for the end of the text and run what stands before it.
  if (line.find('\0') != std::string_view::npos) return malformed("null", "the line holds a NUL byte");
  if (is_blank(line)) return std::nullopt;
  Json parsed = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return malformed("null", "not valid JSON");
  if (!parsed.is_object()) return malformed("null", "expected a JSON object");
  return read_object(parsed);
}

MalformedLine too_long_line() {
  return malformed("null", "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
}

std::string ok_line(std::string_view id, std::string_view reply_json) {
  std::string out;
  out.reserve(16 + id.size() + reply_json.size());
  out += "{\"id\":";
  out += id;
  out += ",\"ok\":";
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
  out += ",\"bytes\":\"";
  out += base64_encode(bytes);
  out += "\"}";
  return out;
}

std::string event_line(std::string_view name, std::string_view payload_json) {
  std::string out = "{\"event\":";
  morvane::json::write_string(out, name);
  out += ",\"payload\":";
  out += payload_json;
  out += '}';
  return out;
}

}  // namespace morvane::framework::console
