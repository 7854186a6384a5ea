#include "framework/page_bridge.h"

#include "framework/asset_request.h"
#include "framework/base64.h"
#include "json/writer.h"

namespace morvane::framework {
namespace {

// U+2028 and U+2029 are valid inside JSON strings but were line ends in older JavaScript; as
// escapes they mean the same in both.
std::string as_script_literal(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size());
  for (size_t i = 0; i < json_text.size(); ++i) {
    if (json_text.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (json_text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += json_text[i];
    }
  }
  return out;
}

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

const std::string& page_bridge_script() {
  static const std::string script(kBridge);
  return script;
}

// Replies and events are each one call with a single JSON array as its argument: JavaScriptCore
// reads a script of that form with its JSON parser instead of the full script parser, several
// times faster for a large reply (a list of 50,000 bookings).
std::string reply_script(std::string_view id, bool ok, std::string_view json_text) {
  std::string out = "window.__MORVANE__.__settle([";
  out += id;
  out += ok ? ",true," : ",false,";
  out += as_script_literal(json_text.empty() ? "null" : json_text);
  out += "]);";
  return out;
}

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
  out += as_script_literal(json::string_text(name));
  out += ',';
  out += as_script_literal(payload_json.empty() ? "null" : payload_json);
  out += "]);";
  return out;
}

bool is_local_origin(std::string_view uri) {
  if (!uri.starts_with(kLocalOrigin)) return false;
  std::string_view rest = uri.substr(kLocalOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace morvane::framework
