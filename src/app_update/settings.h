// settings.h: what the maker-service and update commands take as given: the compiled-in addresses
// and version, the platform this build runs on, and how the maker's service is reached. A test
// build may point the service at a loopback fake (net/test_seams.h); production values are never
// read from anywhere at run time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/version.h"
#include "net/http_client.h"

namespace morvane::app_update {

inline constexpr std::string_view kApiBase = "https://api.morvane.app/v1";
inline constexpr std::string_view kUpdateHost = "morvane.app";
inline constexpr std::string_view kAppVersion = kVersion;

// The running build's system, sent with every request and naming its package in the manifest.
inline constexpr std::string_view kOs = "linux";
#if defined(__x86_64__)
inline constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kArch = "aarch64";
#else
inline constexpr std::string_view kArch = "unknown";
#endif

// How the maker's web service is reached.
struct MakerService {
  std::string api_base;
  std::vector<std::string> connect_to;  // test builds only
  std::optional<std::string> ca_file;   // test builds only; verified like the system's bundle
};
MakerService default_maker_service();

// A client for the service: HTTPS only, this total timeout.
Result<net::HttpClient> maker_client(const MakerService& service, std::chrono::milliseconds timeout);

}  // namespace morvane::app_update
