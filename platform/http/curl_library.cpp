// The libcurl functions looked up at the first transfer.
#include "platform/http/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::http {

#define VELANDRA_CURL_DEFINE(name) decltype(&::name) name = nullptr;
VELANDRA_CURL_FUNCTIONS(VELANDRA_CURL_DEFINE)
#undef VELANDRA_CURL_DEFINE

namespace {

// The soname of the interface the code was compiled against (4 since libcurl 7.16).
constexpr const char* kCurl = "libcurl.so.4";

bool Load(std::string& error) {
  // Never closed: the functions stay valid to the end of the run.
  void* curl = dlopen(kCurl, RTLD_NOW | RTLD_LOCAL);
  if (!curl) {
    const char* why = dlerror();
    error = std::string("cannot load the HTTP library: ") + (why ? why : "unknown reason");
    return false;
  }
  bool ok = true;
#define VELANDRA_CURL_LOOK_UP(name)                               \
  name = reinterpret_cast<decltype(&::name)>(dlsym(curl, #name)); \
  if (!name && ok) {                                              \
    error = "the HTTP library has no " #name;                     \
    ok = false;                                                   \
  }
  VELANDRA_CURL_FUNCTIONS(VELANDRA_CURL_LOOK_UP)
#undef VELANDRA_CURL_LOOK_UP
  if (ok && curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    error = "the HTTP library could not be initialised";
    ok = false;
  }
  return ok;
}

}  // namespace

bool LoadCurlLibrary(std::string& error) {
  static std::once_flag once;
  static bool loaded = false;
  static std::string failure;
  std::call_once(once, [] { loaded = Load(failure); });
  if (!loaded) error = failure;
  return loaded;
}

}  // namespace platform::http
