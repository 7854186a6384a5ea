/*
 * Wraps a libcurl CURLU handle. parse creates it from text, resolve copies it and sets a reference
 * on the copy, and the accessors read parts back as owned strings. Copies duplicate the handle,
 * moves hand it over, and the destructor frees it through the loaded library. Scheme and host come
 * back in lower case; a part that cannot be read is an empty string.
 */
#include "net/url.h"

#include <utility>

#include "net/curl_library.h"

namespace morvane::net {
namespace {

std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

CommandError url_error(CURLUcode code) {
  return CommandError{std::string("invalid URL: ") + loaded_curl().url_strerror(code)};
}

}  // namespace

Result<Url> Url::parse(std::string_view text) {
  auto curl = curl_library();
  if (!curl.ok()) return curl.error();
  // url_set reads a C string, so text with an embedded NUL would be cut short there; such text is
  // refused up front.
  if (text.find('\0') != std::string_view::npos) return url_error(CURLUE_MALFORMED_INPUT);
  CURLU* handle = (*curl)->url();
  if (!handle) return url_error(CURLUE_OUT_OF_MEMORY);
  // Wrapped before url_set, so the handle is freed on the error return as well.
  Url url(handle);
  // The copy gives the view a terminating NUL for url_set.
  std::string owned(text);
  if (CURLUcode rc = (*curl)->url_set(handle, CURLUPART_URL, owned.c_str(), 0); rc != CURLUE_OK) return url_error(rc);
  return url;
}

// A failed duplicate leaves handle_ null, which resolve and explicit_port check for.
Url::Url(const Url& other) : handle_(other.handle_ ? loaded_curl().url_dup(other.handle_) : nullptr) {}

Url& Url::operator=(const Url& other) {
  if (this != &other) {
    Url copy(other);
    std::swap(handle_, copy.handle_);
  }
  return *this;
}

Url::Url(Url&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// The swap gives the old handle to other, which frees it.
Url& Url::operator=(Url&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

Url::~Url() {
  if (handle_) loaded_curl().url_cleanup(handle_);
}

Result<Url> Url::resolve(std::string_view reference) const {
  if (reference.find('\0') != std::string_view::npos) return url_error(CURLUE_MALFORMED_INPUT);
  Url next(*this);
  if (!next.handle_) return url_error(CURLUE_OUT_OF_MEMORY);
  std::string owned(reference);
  // Setting a URL on a handle that holds one resolves a relative reference against it.
  if (CURLUcode rc = loaded_curl().url_set(next.handle_, CURLUPART_URL, owned.c_str(), 0); rc != CURLUE_OK)
    return url_error(rc);
  return next;
}

std::string Url::part(int which) const {
  if (!handle_) return "";
  const CurlLibrary& curl = loaded_curl();
  char* value = nullptr;
  // libcurl allocates the value; it is copied into a string and then released with its own free.
  if (curl.url_get(handle_, static_cast<CURLUPart>(which), &value, 0) != CURLUE_OK) return "";
  std::string out(value);
  curl.free(value);
  return out;
}

std::string Url::text() const { return part(CURLUPART_URL); }
std::string Url::scheme() const { return ascii_lower(part(CURLUPART_SCHEME)); }
std::string Url::host() const { return ascii_lower(part(CURLUPART_HOST)); }

std::optional<std::string> Url::explicit_port() const {
  std::string port = part(CURLUPART_PORT);
  if (port.empty()) return std::nullopt;
  // The scheme's default port, asked of a copy that has no port of its own.
  Url bare(*this);
  const CurlLibrary& curl = loaded_curl();
  if (!bare.handle_ || curl.url_set(bare.handle_, CURLUPART_PORT, nullptr, 0) != CURLUE_OK) return port;
  char* standard = nullptr;
  if (curl.url_get(bare.handle_, CURLUPART_PORT, &standard, CURLU_DEFAULT_PORT) != CURLUE_OK) return port;
  // Both are digit strings of at most five digits (the parser refuses anything else).
  bool is_default = std::stoul(port) == std::stoul(standard);
  curl.free(standard);
  if (is_default) return std::nullopt;
  return port;
}

}  // namespace morvane::net
