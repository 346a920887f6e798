// Pool ids for generational handles.
#include "engine/core/base/lifetime/handle_pool.h"

#include <atomic>

namespace util {

uint32_t NextHandlePoolId() {
  static std::atomic<uint32_t> next{0};
  uint32_t id = ++next;
  while (id == 0) id = ++next;  // 0 would match the empty handle's pool
  return id;
}

}  // namespace util
