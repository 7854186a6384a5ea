// curl_library.h: the functions of libcurl that the HTTP client and the URL parser call, handed
// out by the module that links libcurl (net/module/curl_module.cpp) and loaded with the first
// client or URL (base/module.h).
#pragma once

#include <curl/curl.h>

#include "base/result.h"

namespace morvane::net {

struct CurlLibrary {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_reset) easy_reset;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_url) url;
  decltype(&curl_url_dup) url_dup;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_get) url_get;
  decltype(&curl_url_strerror) url_strerror;
  decltype(&curl_free) free;
};

// Loaded once; fails when the module cannot be loaded.
Result<const CurlLibrary*> curl_library();

// For code that holds a handle made through the library, which is therefore loaded.
inline const CurlLibrary& loaded_curl() { return **curl_library(); }

}  // namespace morvane::net
