// The allocator settling the GL device asks for: the software driver's frame (blocks of 64 KiB its
// driver thread allocates and a rasteriser thread frees once the frame is drawn, uploads staged in
// buffers of 1 MiB) stays with the process for the next frame instead of being given back and
// faulted in again.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/gl/gl_device.h"

namespace {

TEST(FrameMemory, AFrameFreedByAnotherThreadIsKeptAndStagingIsNotMappedAlone) {
#ifdef VELANDRA_ASAN
  GTEST_SKIP() << "the sanitizer's allocator has no such thresholds";
#else
  platform::gl::KeepFrameMemory();
  // A driver thread bins a frame of 16 MiB.
  std::vector<void*> blocks;
  std::thread driver([&blocks] {
    for (int i = 0; i < 256; ++i) {
      blocks.push_back(std::malloc(64 << 10));
      std::memset(blocks.back(), 1, 64 << 10);
    }
  });
  driver.join();
  const size_t held = mallinfo2().arena;
  // The rasteriser frees it once it is drawn.
  std::thread raster([&blocks] {
    for (void* block : blocks) std::free(block);
  });
  raster.join();
  EXPECT_GE(mallinfo2().arena + (1u << 20), held) << "the freed frame went back to the system";

  const size_t mapped = mallinfo2().hblks;
  void* staging = std::malloc(1 << 20);
  std::memset(staging, 1, 1 << 20);
  EXPECT_EQ(mallinfo2().hblks, mapped) << "an upload's staging buffer got a map of its own";
  std::free(staging);
#endif
}

}  // namespace
