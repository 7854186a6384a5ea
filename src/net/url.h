// url.h: one parsed URL, the form every request of the native side is made from. The same parsed
// object that a check looks at is the one the request goes to, so no second parser can read the
// address differently. Scheme and host are compared in lower case; a port equal to the scheme's
// default counts as no port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

struct Curl_URL;

namespace morvane::net {

class Url {
 public:
  // An absolute URL; fails with "invalid URL: " + the parser's reason.
  static Result<Url> parse(std::string_view text);

  Url(const Url& other);
  Url& operator=(const Url& other);
  Url(Url&& other) noexcept;
  Url& operator=(Url&& other) noexcept;
  ~Url();

  // `reference` (absolute, or relative to this URL, as in a Location header) as a new URL.
  Result<Url> resolve(std::string_view reference) const;

  std::string text() const;
  std::string scheme() const;  // lower case
  std::string host() const;    // lower case
  // The port written in the URL, unless it is the scheme's default.
  std::optional<std::string> explicit_port() const;

  Curl_URL* handle() const { return handle_; }

 private:
  explicit Url(Curl_URL* handle) : handle_(handle) {}
  std::string part(int which) const;
  Curl_URL* handle_ = nullptr;
};

}  // namespace morvane::net
