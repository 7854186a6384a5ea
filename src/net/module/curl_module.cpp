// The module that links libcurl: its functions for the HTTP client and the URL parser.
#include "base/module.h"
#include "net/curl_library.h"

namespace {

const morvane::net::CurlLibrary kCurl{
    &curl_global_init,  &curl_easy_init,    &curl_easy_cleanup,  &curl_easy_reset,   &curl_easy_setopt,
    &curl_easy_perform, &curl_easy_getinfo, &curl_easy_strerror, &curl_slist_append, &curl_slist_free_all,
    &curl_url,          &curl_url_dup,      &curl_url_cleanup,   &curl_url_set,      &curl_url_get,
    &curl_url_strerror, &curl_free,
};

}  // namespace

MORVANE_MODULE_EXPORT(kCurl)
