/*
 * Loads the curl module once; every later call returns that first result, failure included.
 */
#include "net/curl_library.h"

#include "base/module.h"

namespace morvane::net {

Result<const CurlLibrary*> curl_library() {
  static const Result<const CurlLibrary*> library = load_module<CurlLibrary>("curl");
  return library;
}

}  // namespace morvane::net
