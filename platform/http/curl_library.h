// libcurl, opened at the first transfer instead of at the program's start: with the TLS, LDAP,
// Kerberos and SSH libraries it brings, it held megabytes of a run that mostly never goes online.
//
// Inside platform::http the functions below are variables of the same names: the code calls
// them as it would call the library, and every call goes through the pointer loaded here.
// Only code that ran LoadCurlLibrary with success may call them.
#pragma once

// The type-checking macros would hide the variadic setters behind macros of the same names.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

#include <string>

// Every function of the library that platform::http calls.
#define VELANDRA_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup)             \
  X(curl_easy_getinfo)             \
  X(curl_easy_init)                \
  X(curl_easy_reset)               \
  X(curl_easy_setopt)              \
  X(curl_easy_strerror)            \
  X(curl_global_init)              \
  X(curl_multi_add_handle)         \
  X(curl_multi_cleanup)            \
  X(curl_multi_info_read)          \
  X(curl_multi_init)               \
  X(curl_multi_perform)            \
  X(curl_multi_poll)               \
  X(curl_multi_remove_handle)      \
  X(curl_multi_strerror)           \
  X(curl_slist_append)             \
  X(curl_slist_free_all)

namespace platform::http {

#define VELANDRA_CURL_DECLARE(name) extern decltype(&::name) name;
VELANDRA_CURL_FUNCTIONS(VELANDRA_CURL_DECLARE)
#undef VELANDRA_CURL_DECLARE

// Opens the library, looks up every function and runs its global set-up, once for the whole
// run; false with the reason (the library or a function missing) when no transfer can be made,
// then and every later time.
bool LoadCurlLibrary(std::string& error);

}  // namespace platform::http
