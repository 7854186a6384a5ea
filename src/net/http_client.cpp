/*
 * Runs one HTTP request on a reusable libcurl easy handle and reports how far it got. send resets
 * the handle, builds the header and connect-to lists, points libcurl's header and write callbacks
 * at a Transfer on its stack, performs the request and resets the handle again. on_header collects
 * lines into a pending ResponseHead per block and skips interim 1xx blocks; deliver_head publishes
 * the final block to on_head, and on_write streams chunks to on_body. Exceptions from handlers are
 * stored in the Transfer and rethrown after libcurl returns, so they never unwind through
 * libcurl's frames.
 */
#include "net/http_client.h"

#include <exception>
#include <memory>
#include <utility>

#include "net/curl_library.h"

namespace morvane::net {
namespace {

// Only A-Z are folded, so non-ASCII bytes must match exactly; strings of unequal length fail at
// once.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// libcurl hands each header line over with its line ending, so trailing CR and LF go too:
// "Content-Type: text/html\r\n" becomes "Content-Type: text/html".
std::string_view trim_http_space(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { loaded_curl().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// slist_append returns the head, which is the same node once the list is non-empty. Releasing
// first stops reset from freeing the list it would take back. On failure the old list stays owned
// and intact.
bool append(Slist& list, const std::string& entry) {
  curl_slist* next = loaded_curl().slist_append(list.get(), entry.c_str());
  if (!next) return false;
  (void)list.release();
  list.reset(next);
  return true;
}

// State of one transfer, reached from libcurl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const StreamHandlers* handlers = nullptr;
  ResponseHead pending;  // the header block being read
  std::optional<ResponseHead> head;
  // Set when on_head or on_body returned false, which keeps a receiver's stop apart from a libcurl
  // failure.
  bool stopped = false;
  // An exception caught in a callback; send rethrows it once libcurl has returned.
  std::exception_ptr failure;

  // Reads the status libcurl parsed for the block that just ended. A 1xx block is dropped and the
  // transfer goes on. Any other block becomes head, and on_head may stop the transfer; false makes
  // the callback return 0, which libcurl treats as an abort.
  bool deliver_head() {
    long code = 0;
    loaded_curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    pending.status = code;
    if (code >= 100 && code < 200) {  // an interim answer: the real one follows
      pending = ResponseHead{};
      return true;
    }
    head = std::move(pending);
    pending = ResponseHead{};
    if (handlers->on_head && !handlers->on_head(*head)) stopped = true;
    return !stopped;
  }
};

// libcurl calls this once per header line, including the status line and the blank line that ends
// each block; any return other than length aborts the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t length = size * count;
  std::string_view line(data, length);
  try {
    if (transfer->head) return length;  // trailers after the body are not read
    std::string_view content = trim_http_space(line);
    if (content.empty()) return transfer->deliver_head() ? length : 0;
    if (content.substr(0, 5) == "HTTP/") {  // the status line opens a new block
      transfer->pending = ResponseHead{};
      return length;
    }
    // Lines without a colon, or that start with one, are skipped. Name and value are trimmed: "X-A
    // :  b" yields name "X-A" and value "b".
    size_t colon = content.find(':');
    if (colon != std::string_view::npos && colon > 0)
      transfer->pending.headers.push_back({std::string(trim_http_space(content.substr(0, colon))),
                                           std::string(trim_http_space(content.substr(colon + 1)))});
    return length;
  } catch (...) {
    transfer->failure = std::current_exception();
    return 0;
  }
}

// If no head has been delivered yet, it is delivered before the first chunk, so on_body never runs
// before on_head, and a stop from on_head keeps every byte from on_body.
size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t length = size * count;
  try {
    if (!transfer->head && !transfer->deliver_head()) return 0;
    if (transfer->handlers->on_body && !transfer->handlers->on_body(std::string_view(data, length))) {
      transfer->stopped = true;
      return 0;
    }
    return length;
  } catch (...) {
    transfer->failure = std::current_exception();
    return 0;
  }
}

// send counts these codes only when no head arrived.
bool is_connect_failure(CURLcode code) {
  return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY;
}

}  // namespace

const std::string* ResponseHead::find(std::string_view name) const {
  for (const Header& header : headers)
    if (ascii_iequal(header.name, name)) return &header.value;
  return nullptr;
}

// global_init runs once per process through a static, and its result is kept, so a failed
// initialisation fails every later create with the same text.
Result<HttpClient> HttpClient::create(ClientOptions options) {
  auto library = curl_library();
  if (!library.ok()) return library.error();
  const CurlLibrary& lib = **library;
  static const CURLcode global = lib.global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK) return CommandError{lib.easy_strerror(global)};
  CURL* curl = lib.easy_init();
  if (!curl) return CommandError{"the HTTP client could not be created"};
  return HttpClient(curl, std::move(options));
}

HttpClient::HttpClient(HttpClient&& other) noexcept
    : curl_(std::exchange(other.curl_, nullptr)), options_(std::move(other.options_)) {}

// Swapping gives this client's old handle to other, whose destructor cleans it up.
HttpClient& HttpClient::operator=(HttpClient&& other) noexcept {
  std::swap(curl_, other.curl_);
  std::swap(options_, other.options_);
  return *this;
}

HttpClient::~HttpClient() {
  if (curl_) loaded_curl().easy_cleanup(static_cast<CURL*>(curl_));
}

Outcome HttpClient::send(const Url& url, const Request& request, const StreamHandlers& handlers) {
  const CurlLibrary& lib = loaded_curl();
  CURL* curl = static_cast<CURL*>(curl_);
  // Clears options left on the handle by any earlier send before the new ones are set.
  lib.easy_reset(curl);
  Outcome outcome;
  Slist headers;
  Slist connect_to;
  // Once one append fails, && short-circuits and the rest are skipped.
  bool lists_ok = append(headers, "Expect:");
  for (const std::string& header : request.headers) lists_ok = lists_ok && append(headers, header);
  for (const std::string& entry : options_.connect_to) lists_ok = lists_ok && append(connect_to, entry);
  if (!lists_ok) {
    // A failed append is reported with libcurl's out-of-memory text, and nothing is sent.
    outcome.error_text = lib.easy_strerror(CURLE_OUT_OF_MEMORY);
    return outcome;
  }

  Transfer transfer;
  transfer.curl = curl;
  transfer.handlers = &handlers;
  // libcurl writes a detailed message here on failure; it starts zeroed, so an empty first byte
  // means none was written.
  char error_buffer[CURL_ERROR_SIZE] = {0};

  lib.easy_setopt(curl, CURLOPT_CURLU, url.handle());
  lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
  lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, options_.protocols.c_str());
  // A redirect comes back as an ordinary answer with its 3xx status and headers.
  lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // CONNECT replies from a proxy tunnel never reach on_header, so they never become the head.
  lib.easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  lib.easy_setopt(curl, CURLOPT_USERAGENT, options_.user_agent.c_str());
  lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  lib.easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  lib.easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  lib.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  if (options_.bypass_proxy) lib.easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (connect_to) lib.easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to.get());
  if (options_.ca_file) lib.easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file->c_str());
  // Only POST sends the body. Any method other than GET is sent as a custom verb without a body.
  if (request.method == "POST") {
    lib.easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so request.body must stay unchanged until perform returns.
    lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (request.method != "GET") {
    lib.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode rc = lib.easy_perform(curl);
  // The handle must not keep pointers into this call's lists and buffers.
  lib.easy_reset(curl);
  // Rethrown before the outcome is built, so a handler's exception takes the place of any error
  // text.
  if (transfer.failure) std::rethrow_exception(transfer.failure);

  outcome.head = std::move(transfer.head);
  outcome.stopped = transfer.stopped;
  // Complete needs both a clean finish and a head; a transfer stopped after its head reports
  // kBody.
  if (rc == CURLE_OK && outcome.head) {
    outcome.stage = Stage::kComplete;
    return outcome;
  }
  // Texts by priority: a clean finish with no head, then a stop by a receiver, then libcurl's
  // buffer, falling back to the code's generic text. A refused connection gives kBeforeStatus with
  // no_connection set.
  outcome.stage = outcome.head ? Stage::kBody : Stage::kBeforeStatus;
  if (rc == CURLE_OK) {
    outcome.error_text = "the answer carried no status";
  } else if (transfer.stopped) {
    outcome.error_text = "the transfer was stopped by its receiver";
  } else {
    outcome.error_text = error_buffer[0] ? error_buffer : lib.easy_strerror(rc);
    outcome.no_connection = !outcome.head && is_connect_failure(rc);
  }
  return outcome;
}

Outcome HttpClient::fetch(const Url& url, const Request& request, std::string& body) {
  StreamHandlers handlers;
  // Every chunk is appended and none stops the transfer; body is not cleared first, so new bytes
  // land after whatever the caller passed in.
  handlers.on_body = [&body](std::string_view chunk) {
    body.append(chunk);
    return true;
  };
  return send(url, request, handlers);
}

}  // namespace morvane::net
