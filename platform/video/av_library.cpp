// The libav* functions looked up at the first video.
#include "platform/video/av_library.h"

#include <dlfcn.h>

#include <mutex>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace platform::video {

#define VELANDRA_AV_DEFINE(library, name) decltype(&::name) name = nullptr;
VELANDRA_AV_FUNCTIONS(VELANDRA_AV_DEFINE)
#undef VELANDRA_AV_DEFINE

namespace {

// The libraries of the versions the code was compiled against, in the order they use each other.
#define VELANDRA_AV_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)
const char* const kAvutil = VELANDRA_AV_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR);
const char* const kSwscale = VELANDRA_AV_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR);
const char* const kAvcodec = VELANDRA_AV_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR);
const char* const kAvformat = VELANDRA_AV_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR);
#undef VELANDRA_AV_SONAME

bool Load(std::string& error) {
  // Never closed: the functions stay valid to the end of the run.
  void* avutil = dlopen(kAvutil, RTLD_NOW | RTLD_LOCAL);
  void* swscale = avutil ? dlopen(kSwscale, RTLD_NOW | RTLD_LOCAL) : nullptr;
  void* avcodec = swscale ? dlopen(kAvcodec, RTLD_NOW | RTLD_LOCAL) : nullptr;
  void* avformat = avcodec ? dlopen(kAvformat, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!avformat) {
    const char* why = dlerror();
    error = std::string("cannot load the video libraries: ") + (why ? why : "unknown reason");
    return false;
  }
  bool ok = true;
#define VELANDRA_AV_LOOK_UP(library, name)                           \
  name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!name && ok) {                                                 \
    error = "the video libraries have no " #name;                    \
    ok = false;                                                      \
  }
  VELANDRA_AV_FUNCTIONS(VELANDRA_AV_LOOK_UP)
#undef VELANDRA_AV_LOOK_UP
  return ok;
}

}  // namespace

bool LoadAvLibraries(std::string& error) {
  static std::once_flag once;
  static bool loaded = false;
  static std::string failure;
  std::call_once(once, [] { loaded = Load(failure); });
  if (!loaded) error = failure;
  return loaded;
}

}  // namespace platform::video
