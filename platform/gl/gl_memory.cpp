// Settings made before the device's window exists: the heap's thresholds, the driver's thread, pixel format.
#include "platform/gl/gl_device.h"

#include <SDL.h>
#include <malloc.h>

#include <cstdlib>

namespace platform::gl {

// Mesa's software rasteriser bins each frame's triangles and states in blocks of 64 KiB that its
// driver thread allocates and a rasteriser thread frees once the frame is drawn, and its GL thread
// stages uploads in buffers of 1 MiB. glibc's defaults give the freed top of a thread's heap back to
// the system past 128 KiB (and map blocks that large one by one), so every frame faulted the same
// pages in again, each cleared by the kernel: on a busy island most of the driver thread's time.
// Thresholds that keep a frame's memory for the next leave the peak as it was (it is the same
// frame's memory); blocks of 4 MiB and more, a picture being decoded, still go back when freed.
// Each change of texture between draws stores a copy of the driver's whole state for the
// rasteriser, some tens of KiB, so a frame of many small sprites of many pictures fills more than
// one of a thread's heaps (64 MiB each); glibc unmaps a thread's later heap the moment it is all
// free unless the heap before it has less than the top pad spare, and such frames faulted a few
// hundred MiB in again each (four times the frame's time). A pad of a whole heap keeps them;
// pages that were never touched cost nothing.
void KeepFrameMemory() {
  constexpr int kTrimThreshold = 64 << 20, kMmapThreshold = 4 << 20, kTopPad = 64 << 20;
  if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // A trim threshold of one's own ends glibc's raising of the mmap threshold: this one is fixed too.
  if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  if (!std::getenv("MALLOC_TOP_PAD_")) mallopt(M_TOP_PAD, kTopPad);
}

void PrepareWindowAttributes(bool alphaChannel) {
  KeepFrameMemory();
  // Mesa's drivers can take the GL calls off the calling thread and run them on one of their
  // own: the game's thread then only records its draws, while the driver's share of a frame (for
  // the software rasteriser, vertex and triangle set-up: half of the island's draw) runs beside
  // it. Drivers read the option when they are loaded, that is with the first GL window; an
  // explicit setting in the environment wins, and drivers other than Mesa's ignore it.
  setenv("mesa_glthread", "true", 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alphaChannel ? 8 : 0);
  // Nothing draws with a depth test; without a depth buffer the software rasteriser also takes
  // its faster path for upright rectangles.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace platform::gl
