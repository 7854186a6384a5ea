/*
 * Builds the script the page runs to send commands and receive events, and the short scripts the
 * host evaluates to answer it. The page script keeps pending calls in a map keyed by an
 * incrementing id. reply_script and reply_bytes_script name that id, so the page's settle resolves
 * or rejects the matching promise and drops it. event_script calls every listener registered under
 * the event name. JSON texts are spliced into these scripts as they stand, with only the two
 * line-separator characters escaped, so callers must pass valid JSON text.
 */
#include "framework/page_bridge.h"

#include "framework/asset_request.h"
#include "framework/base64.h"
#include "json/writer.h"

namespace morvane::framework {
namespace {

// U+2028 and U+2029 are valid inside JSON strings but were line ends in older JavaScript; as
// escapes they mean the same in both. Everything else is appended as it stands, in runs.
void append_script_literal(std::string& out, std::string_view json_text) {
  // Start of the run of text not yet copied to out.
  size_t plain = 0;
  // The UTF-8 forms of both characters begin with byte 0xE2, so only those positions are examined;
  // any other sequence starting with it is skipped by continue and stays in the pending run.
  for (size_t i = json_text.find('\xE2'); i != std::string_view::npos; i = json_text.find('\xE2', i + 1)) {
    // compare clamps the count at the text's end, so a truncated sequence in the last two bytes
    // compares unequal and is copied as it stands.
    const bool line = json_text.compare(i, 3, "\xE2\x80\xA8") == 0;
    if (!line && json_text.compare(i, 3, "\xE2\x80\xA9") != 0) continue;
    out.append(json_text, plain, i - plain);
    out += line ? "\\u2028" : "\\u2029";
    plain = i + 3;
    // Skips the rest of the matched sequence; with the loop's i + 1, the next search starts just
    // after it (a match at 4 sets plain to 7 and searches from 7).
    i += 2;
  }
  // Copies the tail after the last match, or the whole text when nothing matched.
  out.append(json_text, plain);
}

// The guard makes a second injection into the same page do nothing. The object is frozen and
// non-configurable, so page code cannot replace invoke or the settle hooks. settle ignores an
// unknown or already settled id, so each promise settles at most once. Bytes are converted in
// 32768-byte chunks, so a single String.fromCharCode.apply call never receives more arguments than
// that.
constexpr char kBridge[] = R"JS((function () {
  "use strict";
  if (window.__MORVANE__) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.morvane;
  var pending = new Map();
  var listeners = new Map();
  var nextId = 1;
  // Byte bodies travel as Base64 text, far shorter than a JSON array of numbers.
  function toBase64(bytes) {
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  function fromBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function invoke(cmd, args, options) {
    return new Promise(function (resolve, reject) {
      if (!channel) {
        reject("command channel unavailable");
        return;
      }
      var id = nextId++;
      var message = { id: id, cmd: String(cmd) };
      if (args instanceof ArrayBuffer) args = new Uint8Array(args);
      if (ArrayBuffer.isView(args)) {
        message.bytes = toBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
        if (options && options.headers) message.headers = options.headers;
      } else {
        message.args = args === undefined ? {} : args;
      }
      var text;
      try {
        text = JSON.stringify(message);
      } catch (e) {
        reject(String(e));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      channel.postMessage(text);
    });
  }
  function listen(event, callback) {
    var name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    var entry = { callback: callback };
    listeners.get(name).add(entry);
    return function unlisten() {
      var set = listeners.get(name);
      if (set) set.delete(entry);
    };
  }
  function settle(id, ok, value) {
    var call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    (ok ? call.resolve : call.reject)(value);
  }
  function deliver(name, payload) {
    var set = listeners.get(name);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry.callback({ event: name, payload: payload });
      } catch (e) {
        console.error(e);
      }
    });
  }
  Object.defineProperty(window, "__MORVANE__", {
    value: Object.freeze({
      invoke: invoke,
      listen: listen,
      __settle: function (reply) {
        settle(reply[0], reply[1], reply[2]);
      },
      __settleBytes: function (reply) {
        settle(reply[0], true, fromBase64(reply[1]));
      },
      __deliver: function (message) {
        deliver(message[0], message[1]);
      }
    }),
    writable: false,
    configurable: false
  });
})();
)JS";

}  // namespace

// A function-local static is built once on first call, and the returned reference stays valid for
// the rest of the program.
const std::string& page_bridge_script() {
  static const std::string script(kBridge);
  return script;
}

// Replies and events are each one call with a single JSON array as its argument: JavaScriptCore
// reads a script of that form with its JSON parser instead of the full script parser, several
// times faster for a large reply (a list of 50,000 bookings).
std::string reply_script(std::string_view id, bool ok, std::string_view json_text) {
  std::string out;
  // 48 covers the fixed wrapper text plus ",false," and "null"; escapes may still make the string
  // grow past this.
  out.reserve(48 + id.size() + json_text.size());
  out += "window.__MORVANE__.__settle([";
  // The id is spliced in unquoted, so it must be the numeric id text the page sent; id 17 yields
  // window.__MORVANE__.__settle([17,true,{...}]);.
  out += id;
  out += ok ? ",true," : ",false,";
  // An empty reply becomes null, so the array always has three elements and the promise settles
  // with null.
  append_script_literal(out, json_text.empty() ? "null" : json_text);
  out += "]);";
  return out;
}

// The page decodes the text with atob, so it must be standard Base64. ok is fixed at true, so a
// byte reply always resolves.
std::string reply_bytes_script(std::string_view id, const std::vector<uint8_t>& bytes) {
  std::string out = "window.__MORVANE__.__settleBytes([";
  out += id;
  out += ",\"";
  out += base64_encode(bytes);
  out += "\"]);";
  return out;
}

std::string event_script(std::string_view name, std::string_view payload_json) {
  std::string out = "window.__MORVANE__.__deliver([";
  // Turns the name into a JSON string literal, so quotes in it stay inside the string; the literal
  // also goes through the line-separator escaping.
  append_script_literal(out, json::string_text(name));
  out += ',';
  append_script_literal(out, payload_json.empty() ? "null" : payload_json);
  out += "]);";
  return out;
}

bool is_local_origin(std::string_view uri) {
  // A prefix match alone would accept the origin followed by any host suffix. The check on the
  // next character refuses the origin followed by "x" and accepts it followed by "/index.html".
  if (!uri.starts_with(kLocalOrigin)) return false;
  std::string_view rest = uri.substr(kLocalOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace morvane::framework
