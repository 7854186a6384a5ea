// page_bridge.h: the web page's side of the command channel, and the scripts that carry replies
// and events back into the page. Display-free; the GTK host injects page_bridge_script() into
// every page of the local origin and evaluates the dispatch scripts in it.
//
// In the page: window.__MORVANE__.invoke(name, args) -> Promise of the reply (rejects with the
// error value); window.__MORVANE__.listen(event, callback) -> function that stops listening.
// A typed array or ArrayBuffer as args is sent as a raw byte body, with invoke's third argument
// {headers: {...}} for what the command needs besides the bytes; a byte reply arrives as a
// Uint8Array.
// Messages from the page are console-protocol command lines ({"id","cmd","args"|"bytes"}).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::framework {

// The name of the script message handler the page posts to.
inline constexpr const char* kMessageHandlerName = "morvane";

const std::string& page_bridge_script();

// Scripts that settle call `id` with the JSON text of the reply or error, and that deliver an
// event; the JSON texts are spliced in as they are.
std::string reply_script(std::string_view id, bool ok, std::string_view json_text);
std::string reply_bytes_script(std::string_view id, const std::vector<uint8_t>& bytes);
std::string event_script(std::string_view name, std::string_view payload_json);

// True for addresses of the application's own origin (morvane://localhost and below).
bool is_local_origin(std::string_view uri);

}  // namespace morvane::framework
