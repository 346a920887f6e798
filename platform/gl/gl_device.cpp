// OpenGL 2.1 fixed-function device on an SDL window that reproduces Direct3D 8's 2D conventions.
#include "platform/gl/gl_device.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform::gl {
namespace {

// Entry points above OpenGL 1.1 are resolved per context through SDL.
struct GlFunctions {
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  // Copies between framebuffers (OpenGL 3.0, ARB_framebuffer_object or EXT_framebuffer_blit);
  // absent, no backdrop is kept.
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
  // Assembly fragment programs (ARB_fragment_program), for drawing a backdrop's copy back only.
  PFNGLGENPROGRAMSARBPROC GenPrograms = nullptr;
  PFNGLBINDPROGRAMARBPROC BindProgram = nullptr;
  PFNGLPROGRAMSTRINGARBPROC ProgramString = nullptr;
  PFNGLDELETEPROGRAMSARBPROC DeletePrograms = nullptr;
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
  // Fences (OpenGL 3.2 or ARB_sync); absent, a frame waits with glFinish instead.
  PFNGLFENCESYNCPROC FenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
  PFNGLDELETESYNCPROC DeleteSync = nullptr;
};
GlFunctions g_fn;

// Where the stream buffers' contents start. With the driver's own thread (see
// PrepareWindowAttributes), Mesa makes a longer write to a buffer's very start wait until its
// thread has run every call before it (and Upload keeps each write short for the same reason).
constexpr size_t kStreamOffset = 64;

// Triangle lists go in indexed pieces of at most 1,023 indices, the software rasteriser's own
// pieces (it spends about twice as much time per vertex on much longer lists). In a piece of whole
// triangle pairs (a multiple of six indices) it draws each pair whose corners lie on an upright
// rectangle as one rectangle, at about two thirds of the cost, but from one triangle's corners
// only, and samples a filtered texture there with coarser rounding. Only the held runs of
// unfiltered textures come in such pieces, with their pairs made for it (see ShareCorners); every
// other piece holds an odd number of triangles, which it takes one by one.
constexpr int kPairedChunk = 1020, kSingleChunk = 1023;

// What a backdrop's record holds, call by call.
constexpr uint32_t kRecordClear = 1, kRecordDraw = 2, kRecordQueue = 3;
// A record past this size is not worth comparing: a backdrop is a frame's ground, not its whole.
constexpr size_t kBackdropRecordLimit = size_t{4} << 20;

template <typename T>
bool Load(T& fn, const char* name, const char* fallback = nullptr) {
  fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  if (!fn && fallback) fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(fallback));
  return fn != nullptr;
}

GLenum BlendToGl(Blend b) {
  switch (b) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_SRC_ALPHA;
}

GLenum PrimitiveToGl(Primitive p) {
  switch (p) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    case Primitive::Triangles: break;
  }
  return GL_TRIANGLES;
}

GLenum ArgToGl(uint32_t a) {
  switch (a) {
    case arg::Diffuse: return GL_PRIMARY_COLOR;
    case arg::Current: return GL_PREVIOUS;
    case arg::TFactor: return GL_CONSTANT;
    default: return GL_TEXTURE;
  }
}

// One combiner (colour or alpha) of a unit, following the Direct3D operation.
void SetCombiner(bool alpha, uint32_t operation, uint32_t a1, uint32_t a2) {
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum src0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
  const GLenum src1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
  const GLenum src2 = alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB;
  const GLenum opnd0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
  const GLenum opnd1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
  const GLenum opnd2 = alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB;
  const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
  GLint mode = GL_MODULATE;
  GLenum s0 = ArgToGl(a1), s1 = ArgToGl(a2);
  switch (operation) {
    case op::SelectArg1: mode = GL_REPLACE; break;
    case op::SelectArg2:
      mode = GL_REPLACE;
      s0 = ArgToGl(a2);
      break;
    case op::Add: mode = GL_ADD; break;
    case op::BlendCurrentAlpha: mode = GL_INTERPOLATE; break;
    case op::Modulate: break;
    default:  // an alpha stage left disabled under an enabled colour stage passes alpha through
      mode = GL_REPLACE;
      s0 = GL_PREVIOUS;
      break;
  }
  glTexEnvi(GL_TEXTURE_ENV, combine, mode);
  glTexEnvi(GL_TEXTURE_ENV, src0, static_cast<GLint>(s0));
  glTexEnvi(GL_TEXTURE_ENV, opnd0, operand);
  glTexEnvi(GL_TEXTURE_ENV, src1, static_cast<GLint>(s1));
  glTexEnvi(GL_TEXTURE_ENV, opnd1, operand);
  glTexEnvi(GL_TEXTURE_ENV, src2, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, opnd2, GL_SRC_ALPHA);
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// What the alphas of texels show: whether any is 0, and the smallest other (256: none).
struct AlphaRange {
  bool clear = false;
  bool full = false;  // some alpha is 255
  uint32_t leastVisible = 256;
  bool Opaque() const { return !clear && leastVisible == 255; }
};
AlphaRange Alphas(const uint32_t* pixels, size_t count) {
  AlphaRange r;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = pixels[i] >> 24;
    if (a == 0)
      r.clear = true;
    else if (a < r.leastVisible)
      r.leastVisible = a;
    if (a == 0xFFu) r.full = true;
    if (r.clear && r.full && r.leastVisible == 1) break;  // nothing more to learn
  }
  return r;
}

// The largest rectangle of width x height cells that opaque(x, y) all answer true for (columns
// box[0] .. box[2] - 1, rows box[1] .. box[3] - 1; empty where there is none): each row's counts of
// opaque cells straight above and in it, and for each the widest span of columns at least that
// high, found with a stack of rising counts.
template <typename Opaque>
void LargestRectangle(int width, int height, Opaque&& opaque, int box[4]) {
  box[0] = box[1] = box[2] = box[3] = 0;
  std::vector<int> heights(static_cast<size_t>(width) + 1, 0), rising;
  rising.reserve(heights.size());
  long best = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      heights[static_cast<size_t>(x)] = opaque(x, y) ? heights[static_cast<size_t>(x)] + 1 : 0;
    rising.clear();
    for (int x = 0; x <= width; ++x) {
      const int h = heights[static_cast<size_t>(x)];  // the last is 0 and empties the stack
      while (!rising.empty() && heights[static_cast<size_t>(rising.back())] >= h) {
        const int top = heights[static_cast<size_t>(rising.back())];
        rising.pop_back();
        const int left = rising.empty() ? 0 : rising.back() + 1;
        const long area = static_cast<long>(top) * (x - left);
        if (area > best) {
          best = area;
          box[0] = left;
          box[1] = y + 1 - top;
          box[2] = x;
          box[3] = y + 1;
        }
      }
      rising.push_back(x);
    }
  }
}

// The largest rectangle of opaque texels of an image.
void OpaqueBox(const uint32_t* pixels, int width, int height, int box[4]) {
  LargestRectangle(
      width, height,
      [&](int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] >> 24 == 0xFFu;
      },
      box);
}

size_t ClearWords(int width) { return (static_cast<size_t>(width) + 63) / 64; }

// Marks in a texture's bits of one alpha (rows of ClearWords(textureWidth) words) which texels of a
// rectangle of it, from (x, y), have that alpha.
void MarkAlpha(std::vector<uint64_t>& bits, int textureWidth, int x, int y, int width, int height,
               const uint32_t* pixels, uint32_t alpha) {
  const size_t words = ClearWords(textureWidth);
  for (int j = 0; j < height; ++j) {
    uint64_t* row = bits.data() + static_cast<size_t>(y + j) * words;
    const uint32_t* in = pixels + static_cast<size_t>(j) * static_cast<size_t>(width);
    for (int i = 0; i < width; ++i) {
      const int c = x + i;
      const uint64_t bit = uint64_t{1} << (c & 63);
      if (in[i] >> 24 == alpha)
        row[c >> 6] |= bit;
      else
        row[c >> 6] &= ~bit;
    }
  }
}

// The first column from `from` to `to` - 1 of a row of clear bits whose texel is not known clear
// (`to` where there is none), and the last (from - 1 where there is none).
int FirstShown(const uint64_t* row, int from, int to) {
  for (int w = from >> 6; w << 6 < to; ++w) {
    uint64_t shown = ~row[w];
    if (w == from >> 6) shown &= ~uint64_t{0} << (from & 63);
    if (shown) return std::min(to, (w << 6) + __builtin_ctzll(shown));
  }
  return to;
}
int LastShown(const uint64_t* row, int from, int to) {
  for (int w = (to - 1) >> 6; w >= 0 && (w << 6) + 63 >= from; --w) {
    uint64_t shown = ~row[w];
    if (w == (to - 1) >> 6 && (to & 63) != 0) shown &= ~uint64_t{0} >> (64 - (to & 63));
    if (shown) return std::max(from - 1, (w << 6) + 63 - __builtin_clzll(shown));
  }
  return from - 1;
}

}  // namespace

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

Device::Device() {
  std::memcpy(world_, kIdentity, sizeof world_);
  std::memcpy(view_, kIdentity, sizeof view_);
  std::memcpy(projection_, kIdentity, sizeof projection_);
}

Device::~Device() { Detach(); }

bool Device::Attach(void* sdlWindow, std::string& error) {
  Detach();
  if (!sdlWindow) {
    error = "no window";
    return false;
  }
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GLContext ctx = SDL_GL_CreateContext(window);
  if (!ctx) {
    error = std::string("cannot create an OpenGL context: ") + SDL_GetError();
    return false;
  }
  if (SDL_GL_MakeCurrent(window, ctx) != 0) {
    error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
    SDL_GL_DeleteContext(ctx);
    return false;
  }
  bool ok = Load(g_fn.ActiveTexture, "glActiveTexture", "glActiveTextureARB") &&
            Load(g_fn.ClientActiveTexture, "glClientActiveTexture", "glClientActiveTextureARB");
  if (!ok) {
    error = "OpenGL lacks multitexturing";
    SDL_GL_DeleteContext(ctx);
    return false;
  }
  if (!Load(g_fn.GenBuffers, "glGenBuffers", "glGenBuffersARB") ||
      !Load(g_fn.DeleteBuffers, "glDeleteBuffers", "glDeleteBuffersARB") ||
      !Load(g_fn.BindBuffer, "glBindBuffer", "glBindBufferARB") ||
      !Load(g_fn.BufferData, "glBufferData", "glBufferDataARB") ||
      !Load(g_fn.BufferSubData, "glBufferSubData", "glBufferSubDataARB")) {
    error = "OpenGL lacks vertex buffer objects";
    SDL_GL_DeleteContext(ctx);
    return false;
  }
  bool fbo = SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") &&
             Load(g_fn.GenFramebuffers, "glGenFramebuffers") && Load(g_fn.DeleteFramebuffers, "glDeleteFramebuffers") &&
             Load(g_fn.BindFramebuffer, "glBindFramebuffer") &&
             Load(g_fn.FramebufferTexture2D, "glFramebufferTexture2D") &&
             Load(g_fn.CheckFramebufferStatus, "glCheckFramebufferStatus");
  if (!fbo && SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object")) {
    fbo = Load(g_fn.GenFramebuffers, "glGenFramebuffersEXT") &&
          Load(g_fn.DeleteFramebuffers, "glDeleteFramebuffersEXT") &&
          Load(g_fn.BindFramebuffer, "glBindFramebufferEXT") &&
          Load(g_fn.FramebufferTexture2D, "glFramebufferTexture2DEXT") &&
          Load(g_fn.CheckFramebufferStatus, "glCheckFramebufferStatusEXT");
  }
  g_fn.BlitFramebuffer = nullptr;
  if (fbo && SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"))
    Load(g_fn.BlitFramebuffer, "glBlitFramebuffer");
  else if (fbo && SDL_GL_ExtensionSupported("GL_EXT_framebuffer_blit"))
    Load(g_fn.BlitFramebuffer, "glBlitFramebufferEXT");
  const bool sync = SDL_GL_ExtensionSupported("GL_ARB_sync") && Load(g_fn.FenceSync, "glFenceSync") &&
                    Load(g_fn.ClientWaitSync, "glClientWaitSync") && Load(g_fn.DeleteSync, "glDeleteSync");
  if (!sync) g_fn.FenceSync = nullptr;
  window_ = sdlWindow;
  context_ = ctx;

  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  info_ = DeviceInfo{};
  info_.vendor = str(GL_VENDOR);
  info_.renderer = str(GL_RENDERER);
  info_.version = str(GL_VERSION);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info_.maxTextureSize);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, info_.maxViewport);
  int major = 0, minor = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
  info_.bgraVertexColors =
      SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") || SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra");
  info_.framebufferObjects = fbo;
  const GLenum bits[6] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
  for (int i = 0; i < 6; ++i) glGetIntegerv(bits[i], &info_.framebufferBits[i]);

  // Fixed state the engine never changes.
  glDisable(GL_DITHER);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glAlphaFunc(GL_GREATER, 0.0f);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_ALPHA_TEST);
  asked_ = applied_ = PixelStates{};
  appliedKnown_ = true;
  lighting_ = false;
  fixedKnown_ = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glShadeModel(GL_SMOOTH);
  for (int u = 0; u < kStages; ++u) {
    SelectUnit(u);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    const float white[4] = {1, 1, 1, 1};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glDisable(GL_TEXTURE_2D);
    unitEnabled_[u] = false;
    unitKnown_[u] = true;
    unitTexture_[u] = 0;
    combinerValid_[u] = false;
  }
  GLuint buffers[2] = {0, 0};
  g_fn.GenBuffers(2, buffers);
  vertexBuffer_ = buffers[0];
  indexBuffer_ = buffers[1];
  boundArray_ = boundElements_ = 0;
  DropWaiting();
  const uint32_t white = 0xFFFFFFFFu;
  whiteTexture_ = CreateTexture(1, 1, &white);
  textures_.erase(whiteTexture_);  // not counted among the engine's textures

  stages_[1].colorOp = op::Disable;
  stages_[1].alphaOp = op::Disable;
  stagesDirty_ = true;
  projectionMode_ = -1;
  arraysValid_ = false;
  framebuffer_ = 0;
  flipped_ = false;
  targetStack_.clear();
  OnResize();
  SetCull(Cull::CounterClockwise);
  return true;
}

void Device::Detach() {
  if (!context_) return;
  Flush();
  for (void* fence : frameFences_) g_fn.DeleteSync(static_cast<GLsync>(fence));
  frameFences_.clear();
  const GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
  g_fn.DeleteBuffers(2, buffers);
  vertexBuffer_ = indexBuffer_ = 0;
  boundArray_ = boundElements_ = 0;  // deleting a bound buffer unbinds it
  vertexCapacity_ = indexCapacity_ = 0;
  if (whiteTexture_) {
    GLuint t = whiteTexture_;
    glDeleteTextures(1, &t);
    whiteTexture_ = 0;
  }
  for (auto& [name, rec] : textures_) {
    GLuint t = name;
    glDeleteTextures(1, &t);
  }
  textures_.clear();
  spareTargets_.clear();  // their framebuffers go with the context
  ReleaseBackdrop();
  if (backdrop_.program) {
    GLuint program = backdrop_.program;
    g_fn.DeletePrograms(1, &program);
  }
  backdrop_ = Backdrop{};
  pendingClear_.reset();
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  window_ = nullptr;
}

void Device::DrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

bool Device::SetSwapInterval(int interval) { return context_ && SDL_GL_SetSwapInterval(interval) == 0; }

void Device::Present() {
  if (!context_) return;
  FlushWithClear();
  // A frame that marked no backdrop has none worth recording.
  if (!backdrop_.marked) backdrop_.wanted = false;
  backdrop_.marked = false;
  backdrop_.recording = false;
  // A swap to a screen sends the frame to the rasteriser; one to an off-screen surface does
  // not, and every presented frame would then wait, unseen, until the context is destroyed.
  glFlush();
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

// A driver queues presented frames without a bound: the software rasteriser holds each one's
// binned triangles (megabytes on a busy island) until it has drawn it, and an unpaced loop (an
// off-screen swap never waits) outruns it by dozens. The fence goes in as the next frame starts
// rather than at the swap: it waits for the driver's own thread to take every call made so far,
// and by then it has had the frame's update to do so.
void Device::BoundFramesAhead(int framesAhead) {
  if (!context_) return;
  Flush();
  if (!g_fn.FenceSync) {
    glFinish();
    return;
  }
  frameFences_.push_back(g_fn.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
  while (frameFences_.size() > static_cast<size_t>(std::max(framesAhead, 0))) {
    auto fence = static_cast<GLsync>(frameFences_.front());
    frameFences_.erase(frameFences_.begin());
    // A second at a time, so that a driver that never signals cannot hang the game for good.
    for (int tries = 0; tries < 10; ++tries) {
      const GLenum r = g_fn.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
      if (r != GL_TIMEOUT_EXPIRED) break;
    }
    g_fn.DeleteSync(fence);
  }
}

void Device::OnResize() {
  if (!context_) return;
  Flush();
  UpdateOutput();
  if (framebuffer_ != 0) return;
  targetWidth_ = logicalWidth_ > 0 ? logicalWidth_ : outW_;
  targetHeight_ = logicalHeight_ > 0 ? logicalHeight_ : outH_;
  SetViewport(0, 0, targetWidth_, targetHeight_);
}

void Device::SetLogicalSize(int width, int height) {
  logicalWidth_ = std::max(width, 0);
  logicalHeight_ = std::max(height, 0);
  OnResize();
}

void Device::UpdateOutput() {
  int dw = 0, dh = 0;
  DrawableSize(dw, dh);
  if (logicalWidth_ <= 0 || logicalHeight_ <= 0 || dw <= 0 || dh <= 0) {
    scale_ = 1.0;
    outX_ = outY_ = 0;
    outW_ = dw;
    outH_ = dh;
    return;
  }
  scale_ = std::min(static_cast<double>(dw) / logicalWidth_, static_cast<double>(dh) / logicalHeight_);
  outW_ = static_cast<int>(logicalWidth_ * scale_ + 0.5);
  outH_ = static_cast<int>(logicalHeight_ * scale_ + 0.5);
  outX_ = (dw - outW_) / 2;
  outY_ = (dh - outH_) / 2;
}

void Device::OutputRect(int& x, int& y, int& width, int& height) const {
  int dw = 0, dh = 0;
  DrawableSize(dw, dh);
  x = outX_;
  y = dh - (outY_ + outH_);
  width = outW_;
  height = outH_;
}

void Device::ToWindow(int x, int y, int w, int h, int& gx, int& gy, int& gw, int& gh) const {
  if (flipped_) {
    gx = x;
    gy = y;
    gw = w;
    gh = h;
    return;
  }
  const int flippedY = targetHeight_ - (y + h);
  if (scale_ == 1.0) {
    gx = outX_ + x;
    gy = outY_ + flippedY;
    gw = w;
    gh = h;
    return;
  }
  const int x0 = static_cast<int>(x * scale_ + 0.5), x1 = static_cast<int>((x + w) * scale_ + 0.5);
  const int y0 = static_cast<int>(flippedY * scale_ + 0.5), y1 = static_cast<int>((flippedY + h) * scale_ + 0.5);
  gx = outX_ + x0;
  gy = outY_ + y0;
  gw = x1 - x0;
  gh = y1 - y0;
}

void Device::ClearOutsideOutput() {
  int dw = 0, dh = 0;
  DrawableSize(dw, dh);
  if (!context_ || framebuffer_ != 0 || (outW_ == dw && outH_ == dh)) return;
  FlushWithClear();
  backdrop_.recording = false;  // it clears the output too, outside the record
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

bool Device::ReadBackBuffer(std::vector<uint32_t>& out, int& width, int& height) {
  width = outW_;
  height = outH_;
  if (!context_ || outW_ <= 0 || outH_ <= 0) return false;
  FlushWithClear();
  out.assign(static_cast<size_t>(outW_) * outH_, 0);
  const uint32_t saved = framebuffer_;
  if (saved != 0) g_fn.BindFramebuffer(GL_FRAMEBUFFER, 0);
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(outX_, outY_, outW_, outH_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  if (saved != 0) g_fn.BindFramebuffer(GL_FRAMEBUFFER, saved);
  for (int r = 0; r < outH_ / 2; ++r) {
    std::swap_ranges(out.begin() + static_cast<size_t>(r) * outW_, out.begin() + static_cast<size_t>(r + 1) * outW_,
                     out.begin() + static_cast<size_t>(outH_ - 1 - r) * outW_);
  }
  return glGetError() == GL_NO_ERROR;
}

void Device::Finish() {
  FlushWithClear();
  if (context_) glFinish();
}

void Device::InvalidateState() {
  FlushWithClear();
  backdrop_.recording = false;  // someone else's GL calls may have drawn
  stagesDirty_ = true;
  projectionMode_ = -1;
  activeUnit_ = -1;
  arraysValid_ = false;
  appliedKnown_ = false;
  depthTestOff_ = false;
  fixedKnown_ = 0;
  for (int u = 0; u < kStages; ++u) {
    unitTexture_[u] = 0xFFFFFFFFu;
    combinerValid_[u] = false;
    unitKnown_[u] = false;
  }
  if (context_) {
    BindStream(GL_ARRAY_BUFFER, 0);
    BindStream(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int u = 0; u < kStages; ++u) {
      SelectUnit(u);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glShadeModel(GL_SMOOTH);
    ApplyViewport();
    ApplyCull();
  }
}

// Blending and the alpha test reach GL with the next draw (see ApplyPixelStates).
void Device::SetAlphaBlend(bool on) {
  EndRun();
  ++stateChanges;
  asked_.blend = on;
}
void Device::SetAlphaTest(bool on) {
  EndRun();
  ++stateChanges;
  asked_.alphaTest = on;
}
void Device::SetAlphaRef(uint32_t ref) {
  EndRun();
  ++stateChanges;
  asked_.alphaRef = std::min<uint32_t>(ref, 255);
}
// Asking again for a state GL is known to have sends nothing: the runs that wait stay for what
// the rest of the frame may cover.
void Device::SetLighting(bool on) {
  if ((fixedKnown_ & kLightingKnown) && on == lighting_) return;
  Flush();
  ++stateChanges;
  fixedKnown_ |= kLightingKnown;
  lighting_ = on;
  on ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
}
void Device::SetDepthWrite(bool on) {
  if ((fixedKnown_ & kDepthWriteKnown) && on == depthWrite_) return;
  Flush();
  ++stateChanges;
  fixedKnown_ |= kDepthWriteKnown;
  depthWrite_ = on;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
}
void Device::SetDepthTest(bool on) {
  if ((fixedKnown_ & kDepthTestKnown) && on != depthTestOff_) return;
  Flush();
  ++stateChanges;
  fixedKnown_ |= kDepthTestKnown;
  depthTestOff_ = !on;
  on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
}
void Device::SetBlendFunc(Blend src, Blend dst) {
  EndRun();
  ++stateChanges;
  asked_.src = src;
  asked_.dst = dst;
}

bool Device::StageEnabled(int u) const {
  for (int k = 0; k <= u && k < kStages; ++k)
    if (stages_[k].colorOp == op::Disable) return false;
  return u >= 0 && u < kStages;
}

bool Device::TexelsOnDrawnPixels(const RunFacts& facts) const {
  return facts.held && facts.texelOnPixel && EnginePixelsDrawn();
}

bool Device::RunFiltered(const RunFacts& facts) const {
  for (int u = 0; u < kStages && StageEnabled(u); ++u) {
    if (u == 0 && TexelsOnDrawnPixels(facts)) continue;
    if (stages_[u].minFilter == filter::Linear || stages_[u].magFilter == filter::Linear) return true;
  }
  return false;
}

bool Device::Stage0Alphas(bool full, uint32_t above, const RunFacts& facts) const {
  // No alpha lies above 255: the alpha test against it drops every fragment, white and opaque too.
  if (!full && above >= 255) return false;
  if (!StageEnabled(0)) return true;  // the diffuse colour's alpha
  if (StageEnabled(1)) return false;
  const Stage& s = stages_[0];
  // Unfiltered, a fragment takes one texel's alpha as it is (times a full diffuse alpha).
  const bool unfiltered =
      (s.minFilter != filter::Linear && s.magFilter != filter::Linear) || TexelsOnDrawnPixels(facts);
  const auto fits = [&](uint32_t a) {
    if (a == arg::Texture) {
      if (s.texture == 0) return true;  // reads as white
      const auto it = textures_.find(s.texture);
      if (it == textures_.end()) return false;
      // Texels laid on pixels are sampled one each: where the caller knows them all opaque, so is
      // every fragment.
      if (full && facts.solid && TexelsOnDrawnPixels(facts)) return true;
      return full ? it->second.opaque : unfiltered && it->second.leastVisibleAlpha > above;
    }
    return a == arg::Diffuse || a == arg::Current;
  };
  switch (s.alphaOp) {
    case op::SelectArg1: return fits(s.alphaArg1);
    case op::SelectArg2: return fits(s.alphaArg2);
    case op::Modulate: return fits(s.alphaArg1) && fits(s.alphaArg2);
    default: return false;
  }
}

// The software rasteriser spends most of a frame per pixel, and each of these states costs it
// work on every one; where a held run's own vertices and texels show that a state cannot change a
// pixel, the run goes without it:
// - a fragment of full alpha under straight alpha blending replaces the pixel: no blending and no
//   alpha test (which it passes) for opaque texels at a vertex alpha of 255; where each fragment's
//   alpha is that of one texel, unfiltered at a vertex alpha of 255, and every texel's is 0 or
//   255, the alpha test alone (which drops the first) instead of blending;
// - an alpha-0 fragment under straight alpha blending leaves the pixel as it was: the alpha test
//   against a reference of 0 drops only such fragments, and so does a test against a higher one
//   where every fragment's alpha is a texel's, unfiltered at a vertex alpha of 255, and no texel's
//   alpha lies between 0 and the reference.
// Lighting replaces the vertex colours these rely on.
Device::PixelStates Device::StatesFor(const RunFacts& facts) const {
  PixelStates want = asked_;
  const bool straight = want.blend && want.src == Blend::SrcAlpha && want.dst == Blend::InvSrcAlpha;
  if (facts.held && straight) {
    const bool fullVertexAlpha = !lighting_ && facts.colours >> 24 == 0xFFu;
    if (fullVertexAlpha && (!want.alphaTest || want.alphaRef < 255) && Stage0Alphas(true, 0, facts)) {
      want.blend = false;
      want.alphaTest = false;
    } else if (fullVertexAlpha && (!want.alphaTest || want.alphaRef < 255) && Stage0Alphas(false, 254, facts)) {
      if (!want.alphaTest) want.alphaRef = 0;
      want.blend = false;
      want.alphaTest = true;
    } else if (want.alphaTest &&
               (want.alphaRef == 0 || (fullVertexAlpha && Stage0Alphas(false, want.alphaRef, facts)))) {
      want.alphaTest = false;
    }
  }
  return want;
}

void Device::ApplyPixelStates(const RunFacts& facts) {
  const PixelStates want = StatesFor(facts);
  if (!appliedKnown_ || want.blend != applied_.blend) want.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
  if (!appliedKnown_ || want.src != applied_.src || want.dst != applied_.dst)
    glBlendFunc(BlendToGl(want.src), BlendToGl(want.dst));
  if (!appliedKnown_ || want.alphaTest != applied_.alphaTest)
    want.alphaTest ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
  if (!appliedKnown_ || want.alphaRef != applied_.alphaRef)
    glAlphaFunc(GL_GREATER, static_cast<float>(want.alphaRef) / 255.0f);
  applied_ = want;
  appliedKnown_ = true;
}
void Device::SetCull(Cull mode) {
  Flush();
  ++stateChanges;
  cull_ = mode;
  ApplyCull();
}
void Device::SetTextureFactor(uint32_t argb) {
  Flush();
  textureFactor_ = argb;
  const float c[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                      (argb >> 24) / 255.0f};
  for (int u = 0; u < kStages; ++u) {
    SelectUnit(u);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
  }
}

// Direct3D names windings as seen on screen; GL as seen in window coordinates, which a
// render target mirrors vertically.
void Device::ApplyCull() {
  if (cull_ == Cull::None) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  bool keepClockwise = cull_ == Cull::CounterClockwise;
  if (flipped_) keepClockwise = !keepClockwise;
  glFrontFace(keepClockwise ? GL_CW : GL_CCW);
}

void Device::SetStageState(int stage, StageState state, uint32_t value) {
  if (stage < 0 || stage >= kStages) return;
  if (StageValue(stage, state) != value) {
    const bool filters = stage == 0 && (state == StageState::MinFilter || state == StageState::MagFilter);
    if (filters && HeldRunUnfiltered())
      filtersChangedInRun_ = true;
    else
      EndRun();
  }
  Stage& s = stages_[stage];
  switch (state) {
    case StageState::ColorOp: s.colorOp = value; break;
    case StageState::ColorArg1: s.colorArg1 = value; break;
    case StageState::ColorArg2: s.colorArg2 = value; break;
    case StageState::AlphaOp: s.alphaOp = value; break;
    case StageState::AlphaArg1: s.alphaArg1 = value; break;
    case StageState::AlphaArg2: s.alphaArg2 = value; break;
    case StageState::MinFilter: s.minFilter = value; break;
    case StageState::MagFilter: s.magFilter = value; break;
    case StageState::MipFilter: s.mipFilter = value; break;
  }
  ++stateChanges;
  stagesDirty_ = true;
}

bool Device::HeldRunUnfiltered() const {
  if (pendingCount_ <= 0) return false;
  RunFacts held;
  held.held = true;
  held.texelOnPixel = pendingTexelOnPixel_;
  if (!TexelsOnDrawnPixels(held)) return false;
  for (const HeldPart& part : heldParts_)
    if (!part.texelOnPixel) return false;
  return true;
}

uint32_t Device::StageValue(int stage, StageState state) const {
  if (stage < 0 || stage >= kStages) return 0;
  const Stage& s = stages_[stage];
  switch (state) {
    case StageState::ColorOp: return s.colorOp;
    case StageState::ColorArg1: return s.colorArg1;
    case StageState::ColorArg2: return s.colorArg2;
    case StageState::AlphaOp: return s.alphaOp;
    case StageState::AlphaArg1: return s.alphaArg1;
    case StageState::AlphaArg2: return s.alphaArg2;
    case StageState::MinFilter: return s.minFilter;
    case StageState::MagFilter: return s.magFilter;
    case StageState::MipFilter: return s.mipFilter;
  }
  return 0;
}

void Device::BindTexture(int stage, uint32_t texture) {
  if (stage < 0 || stage >= kStages) return;
  if (stages_[stage].texture == texture) return;
  // A part that replaces its pixels is held past the change, for later parts to hide its quads.
  constexpr size_t kPartsLimit = 1 << 14;
  if (stage == 0 && pendingCount_ > 0 && heldParts_.size() < kPartsLimit && PartReplaces()) {
    heldParts_.push_back(QueuedPart(true));
    partBegin_ = pending_.size();
    pendingCount_ = 0;
  }
  // Held parts with nothing queued after them wait for the next texture.
  if (stage != 0 || pendingCount_ > 0 || heldParts_.empty()) EndRun();
  stages_[stage].texture = texture;
  stagesDirty_ = true;
}

uint32_t Device::BoundTexture(int stage) const { return (stage >= 0 && stage < kStages) ? stages_[stage].texture : 0; }

void Device::SelectUnit(int unit) {
  if (activeUnit_ == unit) return;
  g_fn.ActiveTexture(GL_TEXTURE0 + unit);
  activeUnit_ = unit;
}

// Brings the GL texture units in line with the Direct3D stages: a disabled stage ends the
// cascade, an unbound stage samples a white texel, and the stage's filters go onto the
// texture object because GL 2.1 keeps them there.
void Device::ApplyStages(const RunFacts& facts) {
  // Of the run's facts only whether stage 0 lies texel on drawn pixels bears on the stages.
  const bool texelOnPixel = TexelsOnDrawnPixels(facts);
  if (!stagesDirty_ && texelOnPixel == stagesTexelOnPixel_) return;
  stagesDirty_ = false;
  stagesTexelOnPixel_ = texelOnPixel;
  bool cascade = true;
  for (int u = 0; u < kStages; ++u) {
    const Stage& s = stages_[u];
    if (!cascade || s.colorOp == op::Disable) {
      cascade = false;
      if (unitEnabled_[u] || !unitKnown_[u]) {
        SelectUnit(u);
        glDisable(GL_TEXTURE_2D);
        unitEnabled_[u] = false;
        unitKnown_[u] = true;
      }
      continue;
    }
    SelectUnit(u);
    if (!unitEnabled_[u] || !unitKnown_[u]) {
      glEnable(GL_TEXTURE_2D);
      unitEnabled_[u] = true;
      unitKnown_[u] = true;
    }
    const uint32_t tex = s.texture ? s.texture : whiteTexture_;
    if (unitTexture_[u] != tex) {
      glBindTexture(GL_TEXTURE_2D, tex);
      unitTexture_[u] = tex;
      ++textureBinds;
    }
    // A filtered sample at a texel's centre reads that texel alone.
    const bool exact = u == 0 && texelOnPixel;
    auto it = textures_.find(tex);
    if (it != textures_.end()) {
      const int minF = s.minFilter == filter::Linear && !exact ? GL_LINEAR : GL_NEAREST;
      const int magF = s.magFilter == filter::Linear && !exact ? GL_LINEAR : GL_NEAREST;
      if (it->second.minFilter != minF) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
        it->second.minFilter = minF;
      }
      if (it->second.magFilter != magF) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
        it->second.magFilter = magF;
      }
    }
    Stage& a = appliedCombiner_[u];
    if (!combinerValid_[u] || a.colorOp != s.colorOp || a.colorArg1 != s.colorArg1 || a.colorArg2 != s.colorArg2) {
      SetCombiner(false, s.colorOp, s.colorArg1, s.colorArg2);
    }
    if (!combinerValid_[u] || a.alphaOp != s.alphaOp || a.alphaArg1 != s.alphaArg1 || a.alphaArg2 != s.alphaArg2) {
      SetCombiner(true, s.alphaOp, s.alphaArg1, s.alphaArg2);
    }
    a = s;
    combinerValid_[u] = true;
  }
}

void Device::SetViewport(int x, int y, int width, int height) {
  Flush();
  vx_ = x;
  vy_ = y;
  vw_ = std::max(width, 0);
  vh_ = std::max(height, 0);
  if (context_) ApplyViewport();
}

void Device::GetViewport(int& x, int& y, int& width, int& height) const {
  x = vx_;
  y = vy_;
  width = vw_;
  height = vh_;
}

// The software rasteriser's vertex stage sends every piece of a draw with a corner outside GL's
// viewport down its slow path, triangle by triangle through a clipper, although it draws nothing
// outside the window anyway. A viewport that is the whole window is given a margin of half its
// size all round, with the projection widened to match: halving clip coordinates and doubling
// the viewport's scale is exact in floating point, so every corner lands on the same window
// position as before, and sprites that reach over the window's edge stay on the fast path.
// Anything smaller than the whole window keeps GL's viewport as its edge.
void Device::ApplyViewport() {
  int gx, gy, gw, gh;
  ToWindow(vx_, vy_, vw_, vh_, gx, gy, gw, gh);
  int fw = targetWidth_, fh = targetHeight_;
  if (!flipped_) DrawableSize(fw, fh);
  widened_ = gx == 0 && gy == 0 && gw == fw && gh == fh && gw % 2 == 0 && gh % 2 == 0 &&
             2 * gw <= info_.maxViewport[0] && 2 * gh <= info_.maxViewport[1];
  if (widened_)
    glViewport(gx - gw / 2, gy - gh / 2, 2 * gw, 2 * gh);
  else
    glViewport(gx, gy, gw, gh);
  projectionMode_ = -1;
}

void Device::SetTransform(Transform which, const float matrix[16]) {
  float* dst = which == Transform::World ? world_ : which == Transform::View ? view_ : projection_;
  if (std::memcmp(dst, matrix, sizeof(float) * 16) == 0) return;
  // Runs of screen vertices that wait are drawn without the transforms.
  EndRun();
  std::memcpy(dst, matrix, sizeof(float) * 16);
  if (projectionMode_ == 1) projectionMode_ = -1;
}

// Pre-transformed vertices are pixels of the render target with Direct3D's pixel centres on
// whole numbers; the ortho below puts a coordinate of n - 0.5 on the edge of pixel n.
void Device::ApplyProjection(bool world) {
  const int mode = world ? 1 : 0;
  if (projectionMode_ == mode) return;
  projectionMode_ = mode;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A widened viewport halves clip coordinates (see ApplyViewport).
  if (!world) {
    const double mx = widened_ ? vw_ / 2.0 : 0.0, my = widened_ ? vh_ / 2.0 : 0.0;
    const double l = vx_ - 0.5 - mx, r = vx_ + vw_ - 0.5 + mx;
    const double top = vy_ - 0.5 - my, bottom = vy_ + vh_ - 0.5 + my;
    if (flipped_)
      glOrtho(l, r, top, bottom, -1.0, 1.0);
    else
      glOrtho(l, r, bottom, top, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return;
  }
  // Direct3D clips z to 0..1 and GL to -1..1; a render target is mirrored in y.
  const float half = widened_ ? 0.5f : 1.0f;
  const float fix[16] = {half, 0, 0, 0, 0, flipped_ ? -half : half, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
  glMultMatrixf(fix);
  glMultMatrixf(projection_);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view_);
  glMultMatrixf(world_);
}

void Device::Clear(uint32_t argb) {
  if (!context_) return;
  FlushWithClear();
  // Whatever was drawn on the window before a clear of all of it is gone: the backdrop's record
  // starts here.
  if (framebuffer_ == 0 && vx_ == 0 && vy_ == 0 && vw_ == targetWidth_ && vh_ == targetHeight_) {
    backdrop_.recording = backdrop_.wanted;
    backdrop_.record.clear();
  }
  if (backdrop_.recording) {
    uint64_t scale = 0;
    std::memcpy(&scale, &scale_, sizeof scale);
    const uint32_t words[] = {kRecordClear,
                              argb,
                              static_cast<uint32_t>(vx_),
                              static_cast<uint32_t>(vy_),
                              static_cast<uint32_t>(vw_),
                              static_cast<uint32_t>(vh_),
                              framebuffer_,
                              static_cast<uint32_t>(targetWidth_),
                              static_cast<uint32_t>(targetHeight_),
                              static_cast<uint32_t>(outX_),
                              static_cast<uint32_t>(outY_),
                              static_cast<uint32_t>(outW_),
                              static_cast<uint32_t>(outH_),
                              static_cast<uint32_t>(scale),
                              static_cast<uint32_t>(scale >> 32)};
    Record(words, sizeof words);
  }
  int gx, gy, gw, gh;
  ToWindow(vx_, vy_, vw_, vh_, gx, gy, gw, gh);
  pendingClear_ = PendingClear{argb, gx, gy, gw, gh};
  // Where the copy of a backdrop may be shown over the whole output, the clear waits: the copy
  // replaces every pixel it would have set, so a frame that shows it needs none (on the software
  // rasteriser, a pass over the whole window). Anything else that reaches the window first has it
  // made (MakePendingClear).
  const bool copyCovers = backdrop_.recording && !backdrop_.kept.empty() && framebuffer_ == 0 && gx == outX_ &&
                          gy == outY_ && gw == outW_ && gh == outH_;
  if (!copyCovers) MakePendingClear();
}

void Device::MakePendingClear() {
  if (!pendingClear_) return;
  const PendingClear c = *pendingClear_;
  pendingClear_.reset();
  ++clearsMade;
  glEnable(GL_SCISSOR_TEST);
  glScissor(c.x, c.y, c.width, c.height);
  glClearColor(((c.argb >> 16) & 0xFF) / 255.0f, ((c.argb >> 8) & 0xFF) / 255.0f, (c.argb & 0xFF) / 255.0f,
               (c.argb >> 24) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void Device::Draw(const void* vertices, int vertexCount, const VertexLayout& layout, Primitive kind,
                  const uint16_t* indices, int indexCount) {
  DrawRange(vertices, 0, vertexCount, layout, kind, indices, indexCount);
}

namespace {
bool SameLayout(const VertexLayout& a, const VertexLayout& b) {
  return a.stride == b.stride && a.positionComponents == b.positionComponents && a.colorOffset == b.colorOffset &&
         a.uvOffset == b.uvOffset && a.uv2Offset == b.uv2Offset;
}

// Direct3D's ARGB colour as GL's RGBA bytes, for GL without BGRA vertex arrays.
void SwizzleColours(uint8_t* base, int count, const VertexLayout& layout) {
  for (int i = 0; i < count; ++i) {
    uint8_t* at = base + static_cast<size_t>(i) * layout.stride + layout.colorOffset;
    uint32_t c;
    std::memcpy(&c, at, 4);
    at[0] = static_cast<uint8_t>(c >> 16);
    at[1] = static_cast<uint8_t>(c >> 8);
    at[2] = static_cast<uint8_t>(c);
    at[3] = static_cast<uint8_t>(c >> 24);
  }
}
}  // namespace

void Device::Upload(uint32_t target, size_t& capacity, size_t bytes, const void* data) {
  // The software rasteriser gives each new storage a fresh allocation, cleared page by page,
  // before the copy: storage that only grows makes an upload the copy alone.
  if (bytes + kStreamOffset > capacity) {
    capacity = std::max({bytes + kStreamOffset, capacity * 2, size_t{64} << 10});
    g_fn.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  // With the driver's own thread, Mesa copies a write of a few KiB into the thread's queue and goes
  // on; a longer one waits until the thread is idle and runs the calls queued before it on this
  // thread (a run's draws, set up and binned here instead of there).
  constexpr size_t kPiece = 4096;
  const auto* bytesIn = static_cast<const uint8_t*>(data);
  for (size_t at = 0; at < bytes; at += kPiece)
    g_fn.BufferSubData(target, static_cast<GLintptr>(kStreamOffset + at),
                       static_cast<GLsizeiptr>(std::min(kPiece, bytes - at)), bytesIn + at);
}

void Device::StreamVertices(const uint8_t* base, int vertexCount, const VertexLayout& layout) {
  const size_t bytes = static_cast<size_t>(vertexCount) * static_cast<size_t>(layout.stride);
  verticesSent += static_cast<uint64_t>(vertexCount);
  const bool swizzle = !info_.bgraVertexColors;
  if (swizzle) {
    staging_.assign(base, base + bytes);
    SwizzleColours(staging_.data(), vertexCount, layout);
    base = staging_.data();
  }
  BindStream(GL_ARRAY_BUFFER, vertexBuffer_);
  Upload(GL_ARRAY_BUFFER, vertexCapacity_, bytes, base);
  // The pointers name the buffer, not its storage: they stay right across uploads of one layout.
  const bool same = arraysValid_ && SameLayout(arraysLayout_, layout) && arraysUnits_[0] == unitEnabled_[0] &&
                    arraysUnits_[1] == unitEnabled_[1];
  if (!same) {
    const auto at = [](int offset) {
      return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) + kStreamOffset);
    };
    glVertexPointer(layout.positionComponents, GL_FLOAT, layout.stride, at(0));
    glEnableClientState(GL_COLOR_ARRAY);
    if (swizzle)
      glColorPointer(4, GL_UNSIGNED_BYTE, layout.stride, at(layout.colorOffset));
    else
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, layout.stride, at(layout.colorOffset));
    for (int u = 0; u < kStages; ++u) {
      const int offset = u == 0 ? layout.uvOffset : (layout.uv2Offset >= 0 ? layout.uv2Offset : layout.uvOffset);
      g_fn.ClientActiveTexture(GL_TEXTURE0 + u);
      if (unitEnabled_[u] && offset >= 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, layout.stride, at(offset));
      } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    }
    g_fn.ClientActiveTexture(GL_TEXTURE0);
    arraysValid_ = true;
    arraysLayout_ = layout;
    arraysUnits_[0] = unitEnabled_[0];
    arraysUnits_[1] = unitEnabled_[1];
  }
}

// The stream buffers stay bound from one flush to the next (a run of sprites that each bind a
// texture of their own is one upload and one draw apiece); InvalidateState unbinds them for
// whatever draws from client memory next.
void Device::BindStream(uint32_t target, uint32_t buffer) {
  uint32_t& bound = target == GL_ARRAY_BUFFER ? boundArray_ : boundElements_;
  if (bound == buffer) return;
  g_fn.BindBuffer(target, buffer);
  bound = buffer;
}

void Device::DrawStreamed(Primitive kind, int first, int vertexCount, const uint16_t* indices, int indexCount,
                          bool paired) {
  MakePendingClear();
  if (!indices && kind == Primitive::Triangles && vertexCount <= (1 << 16)) {
    // A plain list goes by index too, so that the rasteriser never pairs its triangles.
    const int whole = vertexCount - vertexCount % 3;
    if (whole == 0) return;
    if (plainIndices_.size() < static_cast<size_t>(whole) + 3) plainIndices_.resize(static_cast<size_t>(whole) + 3);
    for (int i = 0; i < whole; ++i) plainIndices_[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    size_t count = static_cast<size_t>(whole);
    PadLastPiece(plainIndices_.data(), count);
    indices = plainIndices_.data();
    indexCount = static_cast<int>(count);
    paired = false;
  }
  if (indices) {
    BindStream(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    Upload(GL_ELEMENT_ARRAY_BUFFER, indexCapacity_, static_cast<size_t>(indexCount) * 2, indices);
    const auto draw = [&](int start, int count) {
      glDrawElements(PrimitiveToGl(kind), count, GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * sizeof(uint16_t) + kStreamOffset));
      ++drawCalls;
    };
    if (kind != Primitive::Triangles) {
      draw(0, indexCount);
    } else {
      const int chunk = paired ? kPairedChunk : kSingleChunk;
      for (int done = 0; done < indexCount; done += chunk) {
        const int count = std::min(chunk, indexCount - done);
        if (!paired && count % 6 == 0) {
          // An even number of triangles (a caller's own indices): the last one on its own.
          draw(done, count - 3);
          draw(done + count - 3, 3);
        } else {
          draw(done, count);
        }
      }
    }
  } else if (kind == Primitive::Triangles) {
    // Longer than indices reach: pieces of whole triangles, drawn in order, put down the same pixels.
    for (int done = 0; done < vertexCount; done += kSingleChunk) {
      const int count = std::min(kSingleChunk, vertexCount - done);
      const int alone = count % 6 == 0 ? 3 : 0;
      glDrawArrays(GL_TRIANGLES, first + done, count - alone);
      if (alone) glDrawArrays(GL_TRIANGLES, first + done + count - alone, alone);
      drawCalls += alone ? 2 : 1;
    }
  } else {
    glDrawArrays(PrimitiveToGl(kind), first, vertexCount);
    ++drawCalls;
  }
}

void Device::DrawRange(const void* vertices, int first, int vertexCount, const VertexLayout& layout, Primitive kind,
                       const uint16_t* indices, int indexCount) {
  if (!context_ || !vertices || vertexCount <= 0 || first < 0) return;
  if (indices && indexCount <= 0) return;
  if (backdrop_.recording) {
    const auto* from = static_cast<const uint8_t*>(vertices);
    const size_t stride = static_cast<size_t>(layout.stride);
    // Indices count from the array's start.
    if (indices)
      RecordDraw(kRecordDraw | static_cast<uint32_t>(kind) << 8, from, (first + vertexCount) * stride, layout, indices,
                 indexCount, nullptr);
    else
      RecordDraw(kRecordDraw | static_cast<uint32_t>(kind) << 8, from + first * stride, vertexCount * stride, layout,
                 nullptr, 0, nullptr);
  }
  Flush();
  ApplyStages(RunFacts{});
  ApplyPixelStates(RunFacts{});
  ApplyProjection(layout.positionComponents == 3);
  const auto* base = static_cast<const uint8_t*>(vertices);
  if (indices) {
    // Indices count from the array's start: the whole array goes up.
    StreamVertices(base, first + vertexCount, layout);
    DrawStreamed(kind, 0, 0, indices, indexCount, false);
  } else {
    StreamVertices(base + static_cast<size_t>(first) * layout.stride, vertexCount, layout);
    DrawStreamed(kind, 0, vertexCount, nullptr, 0, false);
  }
}

bool Device::OutsideViewport(const uint8_t* triangle, size_t stride) const {
  // Pixel centres lie on whole coordinates from the viewport's corner; a pixel's margin keeps
  // the rasteriser's snapping of vertices to its grid from reaching a centre at the edge.
  float x[3], y[3];
  for (size_t k = 0; k < 3; ++k) {
    std::memcpy(&x[k], triangle + k * stride, sizeof(float));
    std::memcpy(&y[k], triangle + k * stride + sizeof(float), sizeof(float));
  }
  const float left = static_cast<float>(vx_) - 1.0f, right = static_cast<float>(vx_ + vw_);
  const float top = static_cast<float>(vy_) - 1.0f, bottom = static_cast<float>(vy_ + vh_);
  // Comparisons with a NaN are false: such a triangle is kept and left to GL as before.
  return (x[0] < left && x[1] < left && x[2] < left) || (x[0] > right && x[1] > right && x[2] > right) ||
         (y[0] < top && y[1] < top && y[2] < top) || (y[0] > bottom && y[1] > bottom && y[2] > bottom);
}

void Device::QueueTriangles(const void* vertices, int vertexCount, const VertexLayout& layout, const UvMap* map,
                            bool texelOnPixel, bool solid) {
  if (!context_ || !vertices || vertexCount <= 0) return;
  if (backdrop_.recording)
    RecordDraw(kRecordQueue | (texelOnPixel ? 1u << 8 : 0u) | (solid ? 1u << 9 : 0u),
               static_cast<const uint8_t*>(vertices), static_cast<size_t>(vertexCount) * layout.stride, layout, nullptr,
               0, map);
  // A run that grew past what one upload should carry goes on its own first.
  constexpr size_t kRunLimit = 1 << 16;
  if (HasPendingRun() &&
      (!SameLayout(pendingLayout_, layout) ||
       pending_.size() / static_cast<size_t>(pendingLayout_.stride) + static_cast<size_t>(vertexCount) > kRunLimit))
    EndRun();
  texelOnPixel = texelOnPixel && layout.uvOffset >= 0;
  // Past a change of filters, a draw not laid texel on pixel would have the whole run sampled with
  // them: the run goes unfiltered first, as it would have gone at the change.
  if (pendingCount_ > 0 && filtersChangedInRun_ && !texelOnPixel) EndRun();
  // Filtering costs the software rasteriser more on every pixel than the sampling of one texel,
  // and one draw laid otherwise (a turned limb) has a whole run filtered; but each more draw it
  // sends costs it memory for the frame. So only a stretch of texel-on-pixel draws of many
  // pixels goes on its own, unfiltered: the run before it ends where the stretch would turn
  // filtered, or the stretch leaves the run once it has grown that large. On the busy island,
  // where guests walk between the houses, stretches of two or three houses qualify at this size
  // (140,000 pixels a frame unfiltered for about five more draws); at two thirds of it, single houses
  // do too, and the draws (each some 64 KiB of the rasteriser's memory) grow by half.
  constexpr double kUnfilteredStretchPixels = 24576.0;
  if (!texelOnPixel) {
    if (pendingCount_ > 0 && pendingTexelOnPixel_ && stretchPixels_ >= kUnfilteredStretchPixels &&
        StretchesGoUnfiltered())
      EndRun();
    stretchPixels_ = 0.0;
  }
  const auto* base = static_cast<const uint8_t*>(vertices);
  const size_t start = pending_.size();
  const size_t stride = static_cast<size_t>(layout.stride);
  if (layout.positionComponents == 2) {
    // A triangle wholly beside the viewport puts down no pixel, but the rasteriser would still
    // transform and clip it: islands and scenes hand over whole objects that stand partly or
    // wholly off screen. Runs of kept triangles are copied as they come.
    const int whole = vertexCount - vertexCount % 3;
    int runStart = 0;
    for (int t = 0; t < whole; t += 3) {
      if (!OutsideViewport(base + static_cast<size_t>(t) * stride, stride)) continue;
      pending_.insert(pending_.end(), base + static_cast<size_t>(runStart) * stride,
                      base + static_cast<size_t>(t) * stride);
      runStart = t + 3;
    }
    pending_.insert(pending_.end(), base + static_cast<size_t>(runStart) * stride,
                    base + static_cast<size_t>(vertexCount) * stride);
    vertexCount = static_cast<int>((pending_.size() - start) / stride);
    if (vertexCount == 0) return;
  } else {
    pending_.insert(pending_.end(), base, base + static_cast<size_t>(vertexCount) * stride);
  }
  if (map && layout.uvOffset >= 0) {
    uint8_t* at = pending_.data() + start + layout.uvOffset;
    for (int i = 0; i < vertexCount; ++i, at += layout.stride) {
      float uv[2];
      std::memcpy(uv, at, sizeof uv);
      uv[0] = static_cast<float>(map->offsetU + static_cast<double>(uv[0]) * map->scaleU);
      uv[1] = static_cast<float>(map->offsetV + static_cast<double>(uv[1]) * map->scaleV);
      std::memcpy(at, uv, sizeof uv);
    }
  }
  pendingLayout_ = layout;
  const bool mixed = pendingCount_ > 0 && !pendingTexelOnPixel_;
  pendingTexelOnPixel_ = (pendingCount_ == 0 || pendingTexelOnPixel_) && texelOnPixel;
  pendingSolid_ = (pendingCount_ == 0 || pendingSolid_) && solid;
  if (texelOnPixel && layout.positionComponents == 2 && StretchesGoUnfiltered()) {
    if (stretchPixels_ <= 0.0 || pendingCount_ == 0) {
      stretchBegin_ = start;
      stretchPixels_ = 0.0;
      stretchSolid_ = true;
    }
    stretchPixels_ += BoxPixels(pending_.data() + start, vertexCount, stride);
    stretchSolid_ = stretchSolid_ && solid;
  }
  pendingCount_ += vertexCount;
  if (mixed && texelOnPixel && stretchPixels_ >= kUnfilteredStretchPixels && heldParts_.empty() &&
      stretchBegin_ > partBegin_ && StretchesGoUnfiltered())
    SendAllButStretch();
}

bool Device::StretchesGoUnfiltered() const {
  const Stage& s = stages_[0];
  return EnginePixelsDrawn() && StageEnabled(0) && !StageEnabled(1) &&
         (s.minFilter == filter::Linear || s.magFilter == filter::Linear);
}

double Device::BoxPixels(const uint8_t* vertices, int vertexCount, size_t stride) const {
  double pixels = 0.0;
  for (int t = 0; t < vertexCount; t += 6) {
    float box[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int k = t; k < std::min(t + 6, vertexCount); ++k) {
      float p[2];
      std::memcpy(p, vertices + static_cast<size_t>(k) * stride, sizeof p);
      box[0] = std::min(box[0], p[0]);
      box[1] = std::min(box[1], p[1]);
      box[2] = std::max(box[2], p[0]);
      box[3] = std::max(box[3], p[1]);
    }
    const double w = std::min<double>(box[2], vx_ + vw_) - std::max<double>(box[0], vx_);
    const double h = std::min<double>(box[3], vy_ + vh_) - std::max<double>(box[1], vy_);
    if (w > 0.0 && h > 0.0) pixels += w * h;
  }
  return pixels;
}

void Device::SendAllButStretch() {
  stretchCopy_.assign(pending_.begin() + static_cast<std::ptrdiff_t>(stretchBegin_), pending_.end());
  const int stretchCount = static_cast<int>(stretchCopy_.size() / static_cast<size_t>(pendingLayout_.stride));
  pending_.resize(stretchBegin_);
  pendingCount_ -= stretchCount;
  EndRun();
  // The stretch's own count of pixels and solidity stay as they were.
  pending_.assign(stretchCopy_.begin(), stretchCopy_.end());
  pendingCount_ = stretchCount;
  pendingTexelOnPixel_ = true;
  pendingSolid_ = stretchSolid_;
  stretchBegin_ = 0;
}

void Device::Flush() {
  EndRun();
  SendEnded();
}

void Device::FlushWithClear() {
  Flush();
  MakePendingClear();
}

void Device::EndRun() {
  filtersChangedInRun_ = false;
  if (!HasPendingRun()) return;
  sendParts_.swap(heldParts_);
  heldParts_.clear();
  const uint32_t texture = stages_[0].texture;
  if (pendingCount_ > 0) sendParts_.push_back(QueuedPart(PartReplaces()));
  pendingCount_ = 0;
  partBegin_ = 0;
  // Sprites laid over one another, opaque, draw every pixel once for each: where a fragment
  // replaces the pixel whatever was there, a quad whose pixels later quads cover puts down nothing
  // that stays. A short run is not worth the look.
  constexpr size_t kHiddenQuadsLeast = 32;
  const size_t stride = static_cast<size_t>(pendingLayout_.stride);
  if (pending_.size() / stride >= 6 * kHiddenQuadsLeast && depthTestOff_ && pendingLayout_.positionComponents == 2 &&
      scale_ == 1.0 && (sendParts_.size() > 1 || sendParts_[0].replaces))
    DropHiddenQuads(sendParts_);
  if (pendingLayout_.positionComponents == 2) {
    // A frame's interface comes after the island beneath it: a run of screen vertices waits, so
    // that what opaque panels drawn later cover need not be drawn (see CutCoveredQuads).
    DeferredRun run;
    run.partsBegin = deferredParts_.size();
    const size_t offset = deferredBytes_.size();
    // The first run to wait hands its buffer over whole; the held run takes the empty one.
    if (offset == 0)
      deferredBytes_.swap(pending_);
    else
      deferredBytes_.insert(deferredBytes_.end(), pending_.begin(), pending_.end());
    for (HeldPart part : sendParts_) {
      if (part.count <= 0) continue;
      part.begin += offset;
      deferredParts_.push_back(part);
    }
    run.partsEnd = deferredParts_.size();
    run.layout = pendingLayout_;
    std::copy(stages_, stages_ + kStages, run.stages);
    run.asked = asked_;
    deferredRuns_.push_back(run);
    sendParts_.clear();
    pending_.clear();
    return;
  }
  SendEnded();
  for (const HeldPart& part : sendParts_) {
    if (part.count <= 0) continue;
    if (stages_[0].texture != part.texture) {
      stages_[0].texture = part.texture;
      stagesDirty_ = true;
    }
    SendPart(pending_.data(), part);
  }
  if (stages_[0].texture != texture) {
    stages_[0].texture = texture;
    stagesDirty_ = true;
  }
  sendParts_.clear();
  pending_.clear();
}

Device::HeldPart Device::QueuedPart(bool replaces) const {
  HeldPart part;
  part.texture = stages_[0].texture;
  part.begin = partBegin_;
  part.count = pendingCount_;
  part.texelOnPixel = pendingTexelOnPixel_;
  part.solid = pendingSolid_;
  part.replaces = replaces;
  return part;
}

bool Device::PartReplaces() const {
  if (pendingCount_ <= 0 || pendingLayout_.positionComponents != 2) return false;
  RunFacts facts;
  facts.held = true;
  facts.texelOnPixel = pendingTexelOnPixel_;
  facts.solid = pendingSolid_;
  // Full vertex alpha is the most any colours allow: where even that blends, the part's own
  // colours need no look (most of a frame's parts, blended sprites and text).
  facts.colours = 0xFFFFFFFFu;
  PixelStates want = StatesFor(facts);
  if (want.blend || want.alphaTest) return false;
  facts.colours = ColourAnd(pending_.data() + partBegin_, pendingCount_, pendingLayout_);
  want = StatesFor(facts);
  return !want.blend && !want.alphaTest;
}

void Device::SendPart(const uint8_t* base, const HeldPart& part) {
  const uint8_t* in = base + part.begin;
  const int count = part.count;
  RunFacts facts;
  facts.held = true;
  facts.texelOnPixel = part.texelOnPixel;
  facts.solid = part.solid;
  // The software rasteriser's time on this thread goes mostly on fetching and copying each vertex
  // it is handed, and on setting up each triangle: a quad's two triangles share two corners, sent
  // once by index, and an upright quad is set up as one rectangle. The triangles stay the same,
  // corner for corner and in the same order, and so do their pixels.
  const bool filtered = RunFiltered(facts);
  const bool shared = ShareCorners(in, count, !filtered, facts.colours);
  if (!shared) facts.colours = ColourAnd(in, count, pendingLayout_);
  ApplyStages(facts);
  ApplyPixelStates(facts);
  ApplyProjection(pendingLayout_.positionComponents == 3);
  if (shared) {
    StreamVertices(shared_.data(), static_cast<int>(sharedVertexCount_), sharedLayout_);
    DrawStreamed(Primitive::Triangles, 0, 0, sharedIndices_.data(), static_cast<int>(sharedIndexCount_), !filtered);
  } else {
    StreamVertices(in, count, pendingLayout_);
    DrawStreamed(Primitive::Triangles, 0, count, nullptr, 0, false);
  }
}

namespace {
// Pixel centres lie on whole coordinates. A rasteriser snaps corners to a grid finer than a
// sixteenth of a pixel: a centre that far inside a box is surely drawn by it, and none further
// than that outside it is, whatever the snapping and the rule for centres on an edge.
constexpr float kEdgeMargin = 1.0f / 16.0f;

// The box round count vertices' positions (left, top, right, bottom); false where one is not a
// number.
bool VertexBox(const uint8_t* at, int count, size_t stride, float box[4]) {
  box[0] = box[1] = FLT_MAX;
  box[2] = box[3] = -FLT_MAX;
  for (int k = 0; k < count; ++k, at += stride) {
    float xy[2];
    std::memcpy(xy, at, sizeof xy);
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) return false;
    box[0] = std::min(box[0], xy[0]);
    box[1] = std::min(box[1], xy[1]);
    box[2] = std::max(box[2], xy[0]);
    box[3] = std::max(box[3], xy[1]);
  }
  return true;
}

// The corners of a quad's two triangles (six vertices) as its box, when together they fill an
// upright rectangle: four corners on two x and two y values, the triangles sharing a diagonal.
bool UprightQuad(const uint8_t* quad, size_t stride, float box[4]) {
  float x[6], y[6];
  for (size_t k = 0; k < 6; ++k) {
    std::memcpy(&x[k], quad + k * stride, sizeof(float));
    std::memcpy(&y[k], quad + k * stride + sizeof(float), sizeof(float));
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return false;
  }
  const float left = *std::min_element(x, x + 6), right = *std::max_element(x, x + 6);
  const float top = *std::min_element(y, y + 6), bottom = *std::max_element(y, y + 6);
  if (!(left < right && top < bottom)) return false;
  // Each corner of each triangle is a corner of the box, and each triangle has three of them.
  int corner[6];
  for (size_t k = 0; k < 6; ++k) {
    if ((x[k] != left && x[k] != right) || (y[k] != top && y[k] != bottom)) return false;
    corner[k] = (x[k] == right ? 1 : 0) | (y[k] == bottom ? 2 : 0);
  }
  const auto mask = [&](int t) {
    const int m = (1 << corner[t]) | (1 << corner[t + 1]) | (1 << corner[t + 2]);
    return __builtin_popcount(static_cast<unsigned>(m)) == 3 ? m : 0;
  };
  const int a = mask(0), b = mask(3);
  // Two three-corner triangles fill the box when together they have all four corners and the
  // two they share lie on a diagonal (corners 0 and 3, or 1 and 2).
  if (!a || !b || (a | b) != 0xF) return false;
  const int shared = a & b;
  if (shared != 0x9 && shared != 0x6) return false;
  box[0] = left;
  box[1] = top;
  box[2] = right;
  box[3] = bottom;
  return true;
}

// Bits first..last (inclusive) of a row of 64-bit words: all set (test) or set them.
bool RowAllSet(const uint64_t* row, int first, int last) {
  for (int w = first >> 6; w <= last >> 6; ++w) {
    const int lo = std::max(first, w << 6) & 63, hi = std::min(last, (w << 6) + 63) & 63;
    const uint64_t bits = (hi == 63 ? ~uint64_t{0} : ((uint64_t{1} << (hi + 1)) - 1)) & (~uint64_t{0} << lo);
    if ((row[w] & bits) != bits) return false;
  }
  return true;
}
void RowSet(uint64_t* row, int first, int last) {
  for (int w = first >> 6; w <= last >> 6; ++w) {
    const int lo = std::max(first, w << 6) & 63, hi = std::min(last, (w << 6) + 63) & 63;
    row[w] |= (hi == 63 ? ~uint64_t{0} : ((uint64_t{1} << (hi + 1)) - 1)) & (~uint64_t{0} << lo);
  }
}
}  // namespace

void Device::DropHiddenQuads(std::vector<HeldPart>& parts) {
  const size_t stride = static_cast<size_t>(pendingLayout_.stride);
  if (vw_ <= 0 || vh_ <= 0 || stride < 8) return;
  const size_t words = static_cast<size_t>((vw_ + 63) / 64);
  covered_.assign(words * static_cast<size_t>(vh_), 0);
  hiddenKeep_.assign(pending_.size() / (6 * stride) + 1, 1);
  // The whole pixels from a to b, `margin` in from each end (out where negative), clamped to
  // one beyond the viewport's on either side.
  const auto span = [](float a, float b, float margin, int size, int& first, int& last) {
    const auto clamp = [size](float v) {
      return static_cast<int>(std::min(std::max(v, -1.0f), static_cast<float>(size)));
    };
    first = clamp(std::ceil(a + margin));
    last = clamp(std::floor(b - margin));
  };
  int dropped = 0;
  for (size_t p = parts.size(); p-- > 0;) {
    const HeldPart& part = parts[p];
    // Only whole quads are looked at; what else a part holds stays, and hides nothing.
    if (part.count % 6 != 0) continue;
    const size_t first = part.begin / (6 * stride);
    for (int q = part.count / 6 - 1; q >= 0; --q) {
      float box[4];
      if (!UprightQuad(pending_.data() + part.begin + static_cast<size_t>(q) * 6 * stride, stride, box)) continue;
      const float l = box[0] - static_cast<float>(vx_), t = box[1] - static_cast<float>(vy_);
      const float r = box[2] - static_cast<float>(vx_), b = box[3] - static_cast<float>(vy_);
      // The pixels the quad may draw. Only a quad within the viewport's pixels is looked at: what
      // GL would draw beyond them is not counted.
      int x0, x1, y0, y1;
      span(l, r, -kEdgeMargin, vw_, x0, x1);
      span(t, b, -kEdgeMargin, vh_, y0, y1);
      bool hidden = x0 >= 0 && y0 >= 0 && x1 < vw_ && y1 < vh_ && x0 <= x1 && y0 <= y1;
      for (int y = y0; y <= y1 && hidden; ++y) hidden = RowAllSet(&covered_[static_cast<size_t>(y) * words], x0, x1);
      if (hidden) {
        hiddenKeep_[first + static_cast<size_t>(q)] = 0;
        ++dropped;
        continue;
      }
      if (!part.replaces) continue;
      // The pixels it surely draws hide what earlier quads put there.
      span(l, r, kEdgeMargin, vw_, x0, x1);
      span(t, b, kEdgeMargin, vh_, y0, y1);
      x0 = std::max(x0, 0);
      x1 = std::min(x1, vw_ - 1);
      for (int y = std::max(y0, 0); y <= std::min(y1, vh_ - 1) && x0 <= x1; ++y)
        RowSet(&covered_[static_cast<size_t>(y) * words], x0, x1);
    }
  }
  if (dropped == 0) return;
  quadsHidden += static_cast<uint64_t>(dropped);
  // What is left moves together, part by part in order; a part's quads are whole from its start.
  size_t out = 0;
  for (HeldPart& part : parts) {
    const size_t in = part.begin, bytes = static_cast<size_t>(part.count) * stride;
    part.begin = out;
    if (part.count % 6 != 0) {
      if (in != out) std::memmove(pending_.data() + out, pending_.data() + in, bytes);
      out += bytes;
      continue;
    }
    const size_t first = in / (6 * stride);
    for (int q = 0; q < part.count / 6; ++q) {
      if (!hiddenKeep_[first + static_cast<size_t>(q)]) continue;
      const size_t from = in + static_cast<size_t>(q) * 6 * stride;
      if (from != out) std::memmove(pending_.data() + out, pending_.data() + from, 6 * stride);
      out += 6 * stride;
    }
    part.count = static_cast<int>((out - part.begin) / stride);
  }
  pending_.resize(out);
}

void Device::SendEnded() {
  if (deferredRuns_.empty()) {
    if (backdrop_.waiting) DrawBackdrop(false);
    return;
  }
  // Fragments land one to one on the pixels under the vertices' coordinates, and replace them as
  // blending alone decides, only where nothing scales the frame and no depth test or lighting is on.
  const bool cut = depthTestOff_ && !lighting_ && scale_ == 1.0;
  if (cut) CutCoveredQuads();
  // A backdrop shown from its copy comes before every ended run (the mark dropped those before it).
  if (backdrop_.waiting) DrawBackdrop(cut);
  if (depthTestOff_ && !lighting_) TrimClearTexels();
  GroupEndedParts();
  const VertexLayout layout = pendingLayout_;
  Stage stages[kStages];
  std::copy(stages_, stages_ + kStages, stages);
  const PixelStates asked = asked_;
  size_t current = deferredRuns_.size();
  for (size_t i = 0; i < sendOrder_.size();) {
    const SendItem& item = sendOrder_[i];
    if (item.run != current) {
      const DeferredRun& run = deferredRuns_[item.run];
      pendingLayout_ = run.layout;
      std::copy(run.stages, run.stages + kStages, stages_);
      asked_ = run.asked;
      stagesDirty_ = true;
      current = item.run;
    }
    const HeldPart& part = deferredParts_[item.part];
    if (stages_[0].texture != part.texture) {
      stages_[0].texture = part.texture;
      stagesDirty_ = true;
    }
    // Parts grouped together whose vertices show the same facts go to GL as one draw: each draw
    // costs the driver its own pass of vertex fetching and set-up.
    size_t end = i + 1;
    int count = part.count;
    const size_t stride = static_cast<size_t>(pendingLayout_.stride);
    while (end < sendOrder_.size() && sendOrder_[end].group == item.group) {
      const HeldPart& next = deferredParts_[sendOrder_[end].part];
      if (next.texelOnPixel != part.texelOnPixel || next.solid != part.solid || count + next.count > kDrawLimit) break;
      count += next.count;
      ++end;
    }
    if (end == i + 1) {
      SendPart(deferredBytes_.data(), part);
      ++i;
      continue;
    }
    mergedBytes_.clear();
    for (size_t k = i; k < end; ++k) {
      const HeldPart& piece = deferredParts_[sendOrder_[k].part];
      const uint8_t* from = deferredBytes_.data() + piece.begin;
      mergedBytes_.insert(mergedBytes_.end(), from, from + static_cast<size_t>(piece.count) * stride);
    }
    HeldPart merged = part;
    merged.begin = 0;
    merged.count = count;
    SendPart(mergedBytes_.data(), merged);
    i = end;
  }
  pendingLayout_ = layout;
  std::copy(stages, stages + kStages, stages_);
  asked_ = asked;
  stagesDirty_ = true;
  deferredRuns_.clear();
  deferredParts_.clear();
  deferredBytes_.clear();
}

// Two ended runs draw alike: the same vertex layout, blending and alpha test, and stages (stage
// 0's texture aside: each part has its own).
bool Device::RunsDrawAlike(const DeferredRun& a, const DeferredRun& b) const {
  if (!SameLayout(a.layout, b.layout)) return false;
  const PixelStates &x = a.asked, &y = b.asked;
  if (x.blend != y.blend || x.src != y.src || x.dst != y.dst || x.alphaTest != y.alphaTest || x.alphaRef != y.alphaRef)
    return false;
  for (int u = 0; u < kStages; ++u) {
    const Stage &c = a.stages[u], &d = b.stages[u];
    if (c.colorOp != d.colorOp || c.colorArg1 != d.colorArg1 || c.colorArg2 != d.colorArg2 || c.alphaOp != d.alphaOp ||
        c.alphaArg1 != d.alphaArg1 || c.alphaArg2 != d.alphaArg2 || c.minFilter != d.minFilter ||
        c.magFilter != d.magFilter || c.mipFilter != d.mipFilter || (u != 0 && c.texture != d.texture))
      return false;
  }
  return true;
}

// Each change of texture between draws costs the software rasteriser a copy of the driver's
// whole state in the frame's memory, some tens of KiB, and a switch in every tile the next draw
// touches; an interface alternates its pictures with its font (a button, its label, the next
// button). Pixels that no two parts share come out the same whatever order the parts take, so a
// part may be drawn earlier, with the latest group of its texture and states, when no part of a
// group after that one comes near it: the box round none of its triangles meets the box round
// one of theirs.
namespace {
// Whether two boxes (left, top, right, bottom) share more than an edge. Boxes that only touch share
// no pixel: a pixel centre on the edge between them is drawn by what lies right of it or below it,
// never by both.
bool BoxesMeet(const float a[4], const float b[4]) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }

// The boxes of a list's triangles that meet a box; false where a corner is not a number.
bool TriangleBoxesMeeting(const uint8_t* at, int count, size_t stride, const float box[4],
                          std::vector<std::array<float, 4>>& out) {
  out.clear();
  for (int i = 0; i + 3 <= count; i += 3) {
    std::array<float, 4> t;
    if (!VertexBox(at + static_cast<size_t>(i) * stride, 3, stride, t.data())) return false;
    if (BoxesMeet(t.data(), box)) out.push_back(t);
  }
  return true;
}
}  // namespace

void Device::GroupEndedParts() {
  sendOrder_.clear();
  groups_.clear();
  groupItems_.clear();
  itemNext_.clear();
  itemBoxes_.clear();
  constexpr size_t kNone = ~size_t{0};
  // How far back a part looks for its group: a frame of thousands of small sprites of many
  // pictures does not look at every earlier group for each.
  constexpr size_t kGroupsLookedAt = 64;
  for (size_t r = 0; r < deferredRuns_.size(); ++r) {
    const DeferredRun& run = deferredRuns_[r];
    const size_t stride = static_cast<size_t>(run.layout.stride);
    for (size_t p = run.partsBegin; p < run.partsEnd; ++p) {
      const HeldPart& part = deferredParts_[p];
      if (part.count <= 0) continue;
      // The box round the part's vertices, or the whole plane where one is not a number.
      float box[4];
      if (!VertexBox(deferredBytes_.data() + part.begin, part.count, stride, box)) {
        box[0] = box[1] = -FLT_MAX;
        box[2] = box[3] = FLT_MAX;
      }
      size_t target = kNone;
      for (size_t g = groups_.size(), looked = 0; g-- > 0 && looked < kGroupsLookedAt; ++looked) {
        const PartGroup& group = groups_[g];
        if (group.texture == part.texture && RunsDrawAlike(deferredRuns_[group.run], run)) {
          target = g;
          break;
        }
        if (!BoxesMeet(group.box, box)) continue;
        // A group's box, and a part's, can span pictures far apart (a run of labels all over the
        // screen): only their triangles' boxes tell whether they really meet. Parts of many
        // triangles (an island's sprites) are not worth the look: they are taken to meet.
        constexpr int kTrianglesLookedAt = 256;
        bool meets = false;
        for (size_t i = group.first; i != kNone && !meets; i = itemNext_[i]) {
          if (!BoxesMeet(itemBoxes_[i].data(), box)) continue;
          const HeldPart& other = deferredParts_[groupItems_[i].part];
          const size_t otherStride = static_cast<size_t>(deferredRuns_[groupItems_[i].run].layout.stride);
          meets = part.count / 3 > kTrianglesLookedAt || other.count / 3 > kTrianglesLookedAt ||
                  !TriangleBoxesMeeting(deferredBytes_.data() + part.begin, part.count, stride, itemBoxes_[i].data(),
                                        ownTriangles_) ||
                  !TriangleBoxesMeeting(deferredBytes_.data() + other.begin, other.count, otherStride, box,
                                        otherTriangles_);
          for (size_t a = 0; a < ownTriangles_.size() && !meets; ++a)
            for (size_t b = 0; b < otherTriangles_.size() && !meets; ++b)
              meets = BoxesMeet(ownTriangles_[a].data(), otherTriangles_[b].data());
        }
        if (meets) break;
      }
      const size_t item = groupItems_.size();
      groupItems_.push_back({r, p, 0});
      itemNext_.push_back(kNone);
      itemBoxes_.push_back({box[0], box[1], box[2], box[3]});
      if (target == kNone) {
        groups_.push_back({r, part.texture, {box[0], box[1], box[2], box[3]}, item, item});
        continue;
      }
      PartGroup& group = groups_[target];
      itemNext_[group.last] = item;
      group.last = item;
      group.box[0] = std::min(group.box[0], box[0]);
      group.box[1] = std::min(group.box[1], box[1]);
      group.box[2] = std::max(group.box[2], box[2]);
      group.box[3] = std::max(group.box[3], box[3]);
    }
  }
  for (size_t g = 0; g < groups_.size(); ++g)
    for (size_t i = groups_[g].first; i != kNone; i = itemNext_[i]) {
      sendOrder_.push_back(groupItems_[i]);
      sendOrder_.back().group = g;
    }
}

int Device::PartCovers(const DeferredRun& run, const HeldPart& part, const TextureRecord*& texture,
                       bool& linear) const {
  const PixelStates& asked = run.asked;
  if (!asked.blend && !asked.alphaTest) return kCoversAll;
  if (asked.blend && (asked.src != Blend::SrcAlpha || asked.dst != Blend::InvSrcAlpha)) return kCoversNone;
  if (asked.alphaTest && asked.alphaRef >= 255) return kCoversNone;
  // A fragment's alpha is its texel's, or that times the vertex's.
  const Stage& s = run.stages[0];
  if (s.colorOp == op::Disable || run.stages[1].colorOp != op::Disable || part.texture == 0) return kCoversNone;
  const auto fromTexture = [](uint32_t a) { return a == arg::Texture; };
  const auto fromVertex = [](uint32_t a) { return a == arg::Diffuse || a == arg::Current; };
  const bool alphas = (s.alphaOp == op::SelectArg1 && fromTexture(s.alphaArg1)) ||
                      (s.alphaOp == op::SelectArg2 && fromTexture(s.alphaArg2)) ||
                      (s.alphaOp == op::Modulate && ((fromTexture(s.alphaArg1) && fromVertex(s.alphaArg2)) ||
                                                     (fromVertex(s.alphaArg1) && fromTexture(s.alphaArg2))));
  if (!alphas) return kCoversNone;
  const auto it = textures_.find(part.texture);
  if (it == textures_.end()) return kCoversNone;
  const int* box = it->second.box;
  if ((box[2] <= box[0] || box[3] <= box[1]) && it->second.opaqueTexels.empty()) return kCoversNone;
  texture = &it->second;
  linear =
      !(part.texelOnPixel && EnginePixelsDrawn()) && (s.minFilter == filter::Linear || s.magFilter == filter::Linear);
  return kCoversBox;
}

namespace {
int WholeAtMost(double v) { return static_cast<int>(std::floor(std::min(std::max(v, -1e7), 1e7))); }
int WholeAtLeast(double v) { return static_cast<int>(std::ceil(std::min(std::max(v, -1e7), 1e7))); }

// The whole coordinates from a to b, `margin` in from each end (out where negative).
void Span(float a, float b, float margin, int& first, int& last) {
  first = WholeAtLeast(static_cast<double>(a) + margin);
  last = WholeAtMost(static_cast<double>(b) - margin);
}

// Narrows first..last, pixels of a quad's side from a to b along which the texel coordinate runs
// linearly from s0 to s1, to those whose coordinate lies within lo..hi; false when none is left.
bool TexelSpan(double a, double b, double s0, double s1, double lo, double hi, int& first, int& last) {
  // An inset wider than the texels leaves no coordinate: its ends swapped below would make one.
  if (!(lo <= hi)) return false;
  if (s0 == s1) return s0 >= lo && s0 <= hi && first <= last;
  const double perPixel = (s1 - s0) / (b - a);
  double n0 = a + (lo - s0) / perPixel, n1 = a + (hi - s0) / perPixel;
  if (n0 > n1) std::swap(n0, n1);
  first = std::max(first, WholeAtLeast(n0));
  last = std::min(last, WholeAtMost(n1));
  return first <= last;
}

// A quad's texture coordinates when they follow its upright box (left, top, right, bottom) side by
// side: u the same on each vertical side, v on each horizontal one (uv[0] at the left, uv[1] at
// the right, uv[2] at the top, uv[3] at the bottom).
bool SideCoordinates(const uint8_t* quad, size_t stride, int uvOffset, const float box[4], float uv[4]) {
  bool seen[4] = {false, false, false, false};
  for (size_t k = 0; k < 6; ++k) {
    float p[2], t[2];
    std::memcpy(p, quad + k * stride, sizeof p);
    std::memcpy(t, quad + k * stride + static_cast<size_t>(uvOffset), sizeof t);
    if (!std::isfinite(t[0]) || !std::isfinite(t[1])) return false;
    const int u = p[0] == box[2] ? 1 : 0, v = p[1] == box[3] ? 3 : 2;
    if (seen[u] && uv[u] != t[0]) return false;
    if (seen[v] && uv[v] != t[1]) return false;
    uv[u] = t[0];
    uv[v] = t[1];
    seen[u] = seen[v] = true;
  }
  return seen[0] && seen[1] && seen[2] && seen[3];
}

// A scale of 2^-9 .. 2^9.
bool PowerOfTwo(double v) {
  int exponent = 0;
  return v > 0.0 && std::frexp(v, &exponent) == 0.5 && exponent >= -8 && exponent <= 10;
}
bool OnGrid(double v, double steps) { return std::floor(v * steps) == v * steps; }

// Puts into out the pieces (each l, t, r, b), where one meets the rectangle l .. r by t .. b, the
// parts of it beside the rectangle: above, below, left and right.
template <typename Piece, typename T>
void CutAround(const std::vector<Piece>& pieces, T l, T t, T r, T b, std::vector<Piece>& out) {
  out.clear();
  for (const Piece& p : pieces) {
    if (p.r <= l || p.l >= r || p.b <= t || p.t >= b) {
      out.push_back(p);
      continue;
    }
    const T mt = std::max(p.t, t), mb = std::min(p.b, b);
    if (p.t < t) out.push_back(Piece{p.l, p.t, p.r, t});
    if (p.b > b) out.push_back(Piece{p.l, b, p.r, p.b});
    if (p.l < l) out.push_back(Piece{p.l, mt, l, mb});
    if (p.r > r) out.push_back(Piece{r, mt, p.r, mb});
  }
}

// Appends to out a copy of an upright quad (6 vertices, stride bytes apart, round box) moved onto
// piece (left, top, right, bottom), with the texture coordinates sides (u at its left and right,
// v at its top and bottom) where uvOffset is not negative.
void AppendPiece(std::vector<uint8_t>& out, const uint8_t* quad, size_t stride, int uvOffset, const float box[4],
                 const float piece[4], const float sides[4]) {
  const size_t at = out.size();
  out.insert(out.end(), quad, quad + 6 * stride);
  for (size_t k = 0; k < 6; ++k) {
    uint8_t* v = out.data() + at + k * stride;
    float xy[2];
    std::memcpy(xy, v, sizeof xy);
    const bool right = xy[0] == box[2], lower = xy[1] == box[3];
    const float pos[2] = {right ? piece[2] : piece[0], lower ? piece[3] : piece[1]};
    std::memcpy(v, pos, sizeof pos);
    if (uvOffset < 0) continue;
    const float t[2] = {right ? sides[1] : sides[0], lower ? sides[3] : sides[2]};
    std::memcpy(v + uvOffset, t, sizeof t);
  }
}
}  // namespace

bool Device::CutQuad(const uint8_t* quad, const VertexLayout& layout, const HeldPart& part,
                     std::pair<size_t, size_t> list) {
  const size_t stride = static_cast<size_t>(layout.stride);
  float box[4];
  if (layout.uv2Offset >= 0 || layout.colorOffset < 0 || !UprightQuad(quad, stride, box)) return false;
  uint32_t colour;
  std::memcpy(&colour, quad + layout.colorOffset, sizeof colour);
  for (size_t k = 1; k < 6; ++k)
    if (std::memcmp(quad + k * stride + layout.colorOffset, &colour, sizeof colour) != 0) return false;
  float uv[4] = {0, 0, 0, 0};
  const bool textured = layout.uvOffset >= 0;
  if (textured) {
    if (!SideCoordinates(quad, stride, layout.uvOffset, box, uv)) return false;
    // A piece's coordinates at its new corners are worked out here, and the rasteriser's from
    // them may differ from the whole quad's in the last bit. That moves no sample laid texel on
    // pixel; any other is kept exact: the texture a power of two on each side, each texel
    // spanning a power of two of pixels, corners and coordinates on fine binary grids.
    if (!(part.texelOnPixel && EnginePixelsDrawn()) && part.texture != 0) {
      const auto it = textures_.find(part.texture);
      if (it == textures_.end()) return false;
      const int width = it->second.width, height = it->second.height;
      if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0) return false;
      const double w = width, h = height;
      const double sx = std::fabs((static_cast<double>(uv[1]) - uv[0]) * w / (static_cast<double>(box[2]) - box[0]));
      const double sy = std::fabs((static_cast<double>(uv[3]) - uv[2]) * h / (static_cast<double>(box[3]) - box[1]));
      if (!PowerOfTwo(sx) || !PowerOfTwo(sy)) return false;
      for (int k = 0; k < 4; ++k)
        if (!OnGrid(box[k], 16.0)) return false;
      if (!OnGrid(uv[0] * w, 256.0) || !OnGrid(uv[2] * h, 256.0)) return false;
    }
  }
  pieces_.assign(1, Piece{box[0], box[1], box[2], box[3]});
  constexpr size_t kPiecesMost = 16;
  for (size_t i = list.first; i < list.second; ++i) {
    const Cover& c = covers_[quadCovers_[i]];
    const float cl = static_cast<float>(c.x0) - 0.5f, cr = static_cast<float>(c.x1) + 0.5f;
    const float ct = static_cast<float>(c.y0) - 0.5f, cb = static_cast<float>(c.y1) + 0.5f;
    CutAround(pieces_, cl, ct, cr, cb, nextPieces_);
    pieces_.swap(nextPieces_);
    if (pieces_.size() > kPiecesMost) return false;
  }
  const auto along = [](double at, double a, double b, float ta, float tb) {
    if (at == a) return ta;
    if (at == b) return tb;
    return static_cast<float>(ta + (at - a) * (static_cast<double>(tb) - ta) / (b - a));
  };
  for (const Piece& p : pieces_) {
    int first, last, top, bottom;
    Span(p.l, p.r, -kEdgeMargin, first, last);
    Span(p.t, p.b, -kEdgeMargin, top, bottom);
    if (first > last || top > bottom) continue;  // no pixel centre in it
    const float piece[4] = {p.l, p.t, p.r, p.b};
    const float sides[4] = {along(p.l, box[0], box[2], uv[0], uv[1]), along(p.r, box[0], box[2], uv[0], uv[1]),
                            along(p.t, box[1], box[3], uv[2], uv[3]), along(p.b, box[1], box[3], uv[2], uv[3])};
    AppendPiece(cutBytes_, quad, stride, textured ? layout.uvOffset : -1, box, piece, sides);
  }
  return true;
}

namespace {
// Covers are kept by the cells of a grid this many pixels a side.
constexpr int kCoverCell = 64;
// The grid's cell (along one side, of `cells`) that a pixel coordinate falls in, the edge's for one
// beyond the viewport (which starts at `origin`).
int CoverCell(int v, int origin, int cells) {
  const long cell = (static_cast<long>(v) - origin) / kCoverCell;
  return static_cast<int>(std::min(std::max(cell, 0L), static_cast<long>(cells - 1)));
}
}  // namespace

void Device::CutCoveredQuads() {
  // Covers are the interface's opaque panels and the opaque bodies of the island's sprites (a
  // building's walls over the guests and buildings behind it, and over the ground where that is
  // drawn as sprites). The smallest cost more to look for than they save; a quad meets only the
  // covers in the grid's cells around it.
  constexpr size_t kCoversMost = 256;
  const long coverLeast = static_cast<long>(vw_) * vh_ / 768;
  enum : uint8_t { kKeep, kLeaveOut, kCut };
  // The covers are left for a waiting backdrop too, which lies under all of them.
  covers_.clear();
  size_t quads = 0;
  for (const HeldPart& part : deferredParts_)
    if (part.count % 6 == 0) quads += static_cast<size_t>(part.count / 6);
  if (quads == 0) return;
  coverSeen_.clear();
  quadCovers_.clear();
  cutMarks_.assign(quads, kKeep);
  cutLists_.resize(quads);
  // The covers by the cells of a grid over the viewport that they overlap (what lies beyond it in
  // the cells at its edge), so that a quad meets only those near it.
  const int gridColumns = std::max(1, (vw_ + kCoverCell - 1) / kCoverCell);
  const int gridRows = std::max(1, (vh_ + kCoverCell - 1) / kCoverCell);
  coverCells_.resize(static_cast<size_t>(gridColumns * gridRows));
  for (std::vector<uint32_t>& cell : coverCells_) cell.clear();
  int ux0 = INT_MAX, uy0 = INT_MAX, ux1 = INT_MIN, uy1 = INT_MIN;  // around every cover
  bool marked = false;
  // From the last quad back: each is looked at against the covers after it, then may cover.
  size_t order = quads;
  for (size_t r = deferredRuns_.size(); r-- > 0;) {
    const DeferredRun& run = deferredRuns_[r];
    const size_t stride = static_cast<size_t>(run.layout.stride);
    for (size_t p = run.partsEnd; p-- > run.partsBegin;) {
      const HeldPart& part = deferredParts_[p];
      if (part.count % 6 != 0) continue;
      const TextureRecord* texture = nullptr;
      bool linear = false;
      const int covers = PartCovers(run, part, texture, linear);
      for (int q = part.count / 6 - 1; q >= 0; --q) {
        --order;
        // Nothing after it covers, and it covers nothing.
        if (covers_.empty() && covers == kCoversNone) continue;
        const uint8_t* quad = deferredBytes_.data() + part.begin + static_cast<size_t>(q) * 6 * stride;
        float around[4];
        if (!VertexBox(quad, 6, stride, around)) continue;
        if (!covers_.empty()) {
          // The pixels the quad may put down.
          int x0, x1, y0, y1;
          Span(around[0], around[2], -kEdgeMargin, x0, x1);
          Span(around[1], around[3], -kEdgeMargin, y0, y1);
          if (x0 <= ux1 && ux0 <= x1 && y0 <= uy1 && uy0 <= y1) {
            uint8_t& mark = cutMarks_[order];
            const size_t listed = quadCovers_.size();
            const int gx1 = CoverCell(x1, vx_, gridColumns), gy1 = CoverCell(y1, vy_, gridRows);
            for (int gy = CoverCell(y0, vy_, gridRows); gy <= gy1 && mark != kLeaveOut; ++gy)
              for (int gx = CoverCell(x0, vx_, gridColumns); gx <= gx1 && mark != kLeaveOut; ++gx)
                for (const uint32_t i : coverCells_[static_cast<size_t>(gy * gridColumns + gx)]) {
                  // A cover over several cells is met once.
                  if (coverSeen_[i] == order + 1) continue;
                  coverSeen_[i] = order + 1;
                  const Cover& c = covers_[i];
                  if (x0 >= c.x0 && x1 <= c.x1 && y0 >= c.y0 && y1 <= c.y1) {
                    mark = kLeaveOut;
                    break;
                  }
                  if (x0 <= c.x1 && c.x0 <= x1 && y0 <= c.y1 && c.y0 <= y1) {
                    mark = kCut;
                    quadCovers_.push_back(i);
                  }
                }
            marked = marked || mark != kKeep;
            if (mark == kLeaveOut) {
              quadCovers_.resize(listed);
              continue;
            }
            if (mark == kCut) cutLists_[order] = {listed, quadCovers_.size()};
          }
        }
        if (covers == kCoversNone || covers_.size() >= kCoversMost ||
            (static_cast<double>(around[2]) - around[0]) * (static_cast<double>(around[3]) - around[1]) < coverLeast)
          continue;
        float box[4];
        if (!UprightQuad(quad, stride, box)) continue;
        Cover c{0, 0, -1, -1};
        Span(box[0], box[2], kEdgeMargin, c.x0, c.x1);
        Span(box[1], box[3], kEdgeMargin, c.y0, c.y1);
        if (covers == kCoversBox) {
          bool full = run.layout.colorOffset >= 0 && run.layout.uvOffset >= 0;
          for (size_t k = 0; k < 6 && full; ++k)
            full = quad[k * stride + static_cast<size_t>(run.layout.colorOffset) + 3] == 0xFFu;
          float uv[4];
          if (!full || !SideCoordinates(quad, stride, run.layout.uvOffset, box, uv)) continue;
          // Filtered, a pixel blends the two texels around its coordinate on each axis; unfiltered,
          // it takes the one it lies in. Both must lie in the box, with room for rounding.
          constexpr double kRoom = 1.0 / 64.0;
          const double inset = (linear ? 0.5 : 0.0) + kRoom;
          const double w = texture->width, h = texture->height;
          const double s0 = uv[0] * w, s1 = uv[1] * w, t0 = uv[2] * h, t1 = uv[3] * h;
          // The texture's own box, or where it is not what the quad shows (a sprite of an atlas), the
          // largest opaque rectangle of the texels the quad samples, laid on pixels one to one.
          const Cover whole = c;
          const auto within = [&](const int* rect) {
            c = whole;
            return TexelSpan(box[0], box[2], s0, s1, rect[0] + inset, rect[2] - inset, c.x0, c.x1) &&
                   TexelSpan(box[1], box[3], t0, t1, rect[1] + inset, rect[3] - inset, c.y0, c.y1) &&
                   static_cast<long>(c.x1 - c.x0 + 1) * static_cast<long>(c.y1 - c.y0 + 1) >= coverLeast;
          };
          if (!within(texture->box)) {
            const int* core =
                linear || texture->opaqueTexels.empty() ? nullptr : SpriteCore(part.texture, *texture, s0, s1, t0, t1);
            if (!core || !within(core)) continue;
          }
        }
        if (c.x0 > c.x1 || c.y0 > c.y1 ||
            static_cast<long>(c.x1 - c.x0 + 1) * static_cast<long>(c.y1 - c.y0 + 1) < coverLeast)
          continue;
        const uint32_t index = static_cast<uint32_t>(covers_.size());
        covers_.push_back(c);
        coverSeen_.push_back(0);
        const int gx1 = CoverCell(c.x1, vx_, gridColumns), gy1 = CoverCell(c.y1, vy_, gridRows);
        for (int gy = CoverCell(c.y0, vy_, gridRows); gy <= gy1; ++gy)
          for (int gx = CoverCell(c.x0, vx_, gridColumns); gx <= gx1; ++gx)
            coverCells_[static_cast<size_t>(gy * gridColumns + gx)].push_back(index);
        ux0 = std::min(ux0, c.x0);
        uy0 = std::min(uy0, c.y0);
        ux1 = std::max(ux1, c.x1);
        uy1 = std::max(uy1, c.y1);
      }
    }
  }
  if (!marked) return;
  // What is left, run by run and part by part in order.
  RewriteEndedQuads([&](const DeferredRun& run, const HeldPart& part, const uint8_t* quad, size_t at) {
    const uint8_t mark = cutMarks_[at];
    if (mark == kLeaveOut || (mark == kCut && CutQuad(quad, run.layout, part, cutLists_[at]))) {
      ++quadsCovered;
      return true;
    }
    return false;
  });
}

const int* Device::SpriteCore(uint32_t id, const TextureRecord& texture, double s0, double s1, double t0, double t1) {
  const int c0 = WholeAtMost(std::min(s0, s1)), c1 = WholeAtLeast(std::max(s0, s1));
  const int r0 = WholeAtMost(std::min(t0, t1)), r1 = WholeAtLeast(std::max(t0, t1));
  if (c0 < 0 || r0 < 0 || c1 > texture.width || r1 > texture.height || c0 >= c1 || r0 >= r1) return nullptr;
  // A frame draws mostly the sprites of the frame before: their rectangles are kept.
  constexpr size_t kKeptMost = 1 << 14;
  if (coreKept_.size() > kKeptMost) coreKept_.clear();
  CoreKept& kept = coreKept_[TrimKey{id, c0, r0, c1, r1, 0}];
  if (kept.version != texture.version) {
    kept.version = texture.version;
    const size_t words = ClearWords(texture.width);
    const uint64_t* bits = texture.opaqueTexels.data();
    LargestRectangle(
        c1 - c0, r1 - r0,
        [&](int x, int y) {
          const size_t c = static_cast<size_t>(c0 + x);
          return (bits[static_cast<size_t>(r0 + y) * words + (c >> 6)] >> (c & 63)) & 1u;
        },
        kept.rect);
    kept.rect[0] += c0;
    kept.rect[2] += c0;
    kept.rect[1] += r0;
    kept.rect[3] += r0;
  }
  return kept.rect[2] > kept.rect[0] && kept.rect[3] > kept.rect[1] ? kept.rect : nullptr;
}

template <typename Replace>
void Device::RewriteEndedQuads(Replace&& replace) {
  cutBytes_.clear();
  cutBytes_.reserve(deferredBytes_.size());
  size_t order = 0;
  for (const DeferredRun& run : deferredRuns_) {
    const size_t stride = static_cast<size_t>(run.layout.stride);
    for (size_t p = run.partsBegin; p < run.partsEnd; ++p) {
      HeldPart& part = deferredParts_[p];
      const uint8_t* in = deferredBytes_.data() + part.begin;
      const size_t begin = cutBytes_.size();
      if (part.count % 6 != 0) {
        cutBytes_.insert(cutBytes_.end(), in, in + static_cast<size_t>(part.count) * stride);
      } else {
        for (int q = 0; q < part.count / 6; ++q, ++order) {
          const uint8_t* quad = in + static_cast<size_t>(q) * 6 * stride;
          if (!replace(run, part, quad, order)) cutBytes_.insert(cutBytes_.end(), quad, quad + 6 * stride);
        }
      }
      part.begin = begin;
      part.count = static_cast<int>((cutBytes_.size() - begin) / stride);
    }
  }
  deferredBytes_.swap(cutBytes_);
}

const Device::TextureRecord* Device::TrimmableTexture(const DeferredRun& run, const HeldPart& part) const {
  if (!part.texelOnPixel || !EnginePixelsDrawn() || part.count % 6 != 0 || part.texture == 0) return nullptr;
  const VertexLayout& layout = run.layout;
  if (layout.positionComponents != 2 || layout.uvOffset < 0 || layout.colorOffset < 0 || layout.uv2Offset >= 0)
    return nullptr;
  // The alpha test passes only alphas above its reference, and blending by the fragment's alpha
  // weighs an alpha of 0 as nothing: either way a fragment of alpha 0 leaves the pixel as it was.
  const PixelStates& asked = run.asked;
  if (!asked.alphaTest && !(asked.blend && asked.src == Blend::SrcAlpha && asked.dst == Blend::InvSrcAlpha))
    return nullptr;
  // The fragment's alpha is the texel's, or that times something.
  const Stage& s = run.stages[0];
  if (s.colorOp == op::Disable || run.stages[1].colorOp != op::Disable) return nullptr;
  const bool fromTexel = (s.alphaOp == op::SelectArg1 && s.alphaArg1 == arg::Texture) ||
                         (s.alphaOp == op::SelectArg2 && s.alphaArg2 == arg::Texture) ||
                         (s.alphaOp == op::Modulate && (s.alphaArg1 == arg::Texture || s.alphaArg2 == arg::Texture));
  if (!fromTexel) return nullptr;
  const auto it = textures_.find(part.texture);
  if (it == textures_.end() || it->second.clear.empty()) return nullptr;
  return &it->second;
}

long Device::FindBands(const TextureRecord& texture, int c0, int r0, int c1, int r1, int xPhase, int yPhase) {
  // The rasteriser shades pixels in blocks of 4 x 4 from the target's corner, each block a
  // triangle touches whole: bands and their sides keep to those blocks (texel edges e with e +
  // phase a multiple of 4), or a block two bands share would be shaded twice. Blocks of rows top
  // down, each joining the band above while the clear pixels the band's columns take in beside
  // the blocks' own spans stay within what another band costs (its set-up, taken as this many
  // pixels).
  constexpr long kBandCost = 96;
  constexpr int kBlock = 4;
  const auto down = [](int e, int phase) { return e - (e + phase) % kBlock; };
  const auto up = [](int e, int phase) { return (e + phase) % kBlock ? e + kBlock - (e + phase) % kBlock : e; };
  const size_t words = ClearWords(texture.width);
  bands_.clear();
  Band band{r0, r0, c1, c0 - 1};
  long shown = 0;  // the band's blocks' own spans, in pixels
  for (int top = r0; top < r1;) {
    const int bottom = std::min(r1, down(top, yPhase) + kBlock);
    int first = c1, last = c0 - 1;
    for (int r = top; r < bottom; ++r) {
      const uint64_t* row = texture.clear.data() + static_cast<size_t>(r) * words;
      const int f = FirstShown(row, c0, c1);
      if (f >= c1) continue;
      first = std::min(first, f);
      last = std::max(last, LastShown(row, f, c1));
    }
    if (first <= last) {
      first = std::max(c0, down(first, xPhase));
      last = std::min(c1, up(last + 1, xPhase)) - 1;
    }
    const long area = first <= last ? static_cast<long>(bottom - top) * (last - first + 1) : 0;
    const int left = std::min(band.left, first), right = std::max(band.right, last);
    const long joined = std::max(0, right - left + 1) * static_cast<long>(bottom - band.top);
    if (band.bottom == band.top || joined - shown - area <= kBandCost) {
      band.bottom = bottom;
      band.left = left;
      band.right = right;
      shown += area;
    } else {
      bands_.push_back(band);
      band = Band{top, bottom, first, last};
      shown = area;
    }
    top = bottom;
  }
  bands_.push_back(band);
  long kept = 0;
  size_t pieces = 0;
  for (const Band& b : bands_)
    if (b.left <= b.right) {
      kept += static_cast<long>(b.bottom - b.top) * (b.right - b.left + 1);
      ++pieces;
    }
  const long saved = static_cast<long>(c1 - c0) * (r1 - r0) - kept;
  // Bands beyond the first must pay for themselves.
  constexpr size_t kPiecesMost = 16;
  if (pieces > kPiecesMost || saved <= kBandCost * static_cast<long>(pieces > 0 ? pieces - 1 : 0)) return 0;
  return saved;
}

bool Device::TrimQuad(const uint8_t* quad, const VertexLayout& layout, uint32_t id, const TextureRecord& texture) {
  const size_t stride = static_cast<size_t>(layout.stride);
  float box[4], uv[4];
  if (!UprightQuad(quad, stride, box)) return false;
  // Each triangle costs the rasteriser a set-up, and the look costs this thread a pass over the
  // quad's rows: a small sprite is sent whole.
  constexpr float kLeastPixels = 24.0f * 24.0f;
  if ((box[2] - box[0]) * (box[3] - box[1]) < kLeastPixels) return false;
  uint32_t colour;
  std::memcpy(&colour, quad + layout.colorOffset, sizeof colour);
  for (size_t k = 1; k < 6; ++k)
    if (std::memcmp(quad + k * stride + layout.colorOffset, &colour, sizeof colour) != 0) return false;
  if (!SideCoordinates(quad, stride, layout.uvOffset, box, uv)) return false;
  // Texel edges on pixel edges, one texel a pixel, mirrored or not: each pixel centre samples the
  // centre of the texel it lies on, and a band's sides cut between texels exactly.
  const double w = texture.width, h = texture.height;
  const double s0 = uv[0] * w, s1 = uv[1] * w, t0 = uv[2] * h, t1 = uv[3] * h;
  const double width = static_cast<double>(box[2]) - box[0], height = static_cast<double>(box[3]) - box[1];
  if (std::floor(s0) != s0 || std::floor(s1) != s1 || std::floor(t0) != t0 || std::floor(t1) != t1 ||
      std::fabs(s1 - s0) != width || std::fabs(t1 - t0) != height ||
      std::floor(static_cast<double>(box[0]) + 0.5) != static_cast<double>(box[0]) + 0.5 ||
      std::floor(static_cast<double>(box[1]) + 0.5) != static_cast<double>(box[1]) + 0.5)
    return false;
  const int c0 = static_cast<int>(std::min(s0, s1)), c1 = static_cast<int>(std::max(s0, s1));
  const int r0 = static_cast<int>(std::min(t0, t1)), r1 = static_cast<int>(std::max(t0, t1));
  if (c0 < 0 || r0 < 0 || c1 > texture.width || r1 > texture.height) return false;
  // A frame draws mostly the sprites of the frame before: their bands are kept.
  constexpr size_t kKeptMost = 1 << 14, kKeptBandsMost = 1 << 16;
  if (trimKept_.size() > kKeptMost || trimBands_.size() > kKeptBandsMost) {
    trimBands_.clear();
    trimKept_.clear();
  }
  // Where the texel edges lie among the rasteriser's blocks of pixels (see FindBands).
  const auto phase = [](double v) { return static_cast<int>(((static_cast<long>(v) % 4) + 4) % 4); };
  const double x = static_cast<double>(box[0]) + 0.5, y = static_cast<double>(box[1]) + 0.5;
  const int xPhase = phase(s1 < s0 ? -(x + c1) : x - c0), yPhase = phase(t1 < t0 ? -(y + r1) : y - r0);
  TrimKept& kept = trimKept_[TrimKey{id, c0, r0, c1, r1, xPhase * 4 + yPhase}];
  if (kept.version != texture.version) {
    kept.version = texture.version;
    kept.first = trimBands_.size();
    kept.saved = FindBands(texture, c0, r0, c1, r1, xPhase, yPhase);
    if (kept.saved > 0)
      for (const Band& b : bands_)
        if (b.left <= b.right) trimBands_.push_back(b);
    kept.count = trimBands_.size() - kept.first;
  }
  if (kept.saved <= 0) return false;
  // A band's texel columns and rows as pixel edges, and the texture coordinate at each.
  const bool mirroredX = s1 < s0, mirroredY = t1 < t0;
  for (size_t i = kept.first; i < kept.first + kept.count; ++i) {
    const Band& b = trimBands_[i];
    const double tl = mirroredX ? b.right + 1 : b.left, tr = mirroredX ? b.left : b.right + 1;
    const double tt = mirroredY ? b.bottom : b.top, tb = mirroredY ? b.top : b.bottom;
    const float l = static_cast<float>(box[0] + std::fabs(tl - s0)),
                r = static_cast<float>(box[0] + std::fabs(tr - s0));
    const float t = static_cast<float>(box[1] + std::fabs(tt - t0)),
                bottom = static_cast<float>(box[1] + std::fabs(tb - t0));
    const float ul = l == box[0] ? uv[0] : static_cast<float>(tl / w),
                ur = r == box[2] ? uv[1] : static_cast<float>(tr / w);
    const float vt = t == box[1] ? uv[2] : static_cast<float>(tt / h),
                vb = bottom == box[3] ? uv[3] : static_cast<float>(tb / h);
    const float piece[4] = {l, t, r, bottom}, sides[4] = {ul, ur, vt, vb};
    AppendPiece(cutBytes_, quad, stride, layout.uvOffset, box, piece, sides);
  }
  clearPixelsLeftOut += static_cast<uint64_t>(kept.saved);
  ++quadsTrimmed;
  return true;
}

void Device::TrimClearTexels() {
  bool any = false;
  for (const DeferredRun& run : deferredRuns_)
    for (size_t p = run.partsBegin; p < run.partsEnd && !any; ++p) any = TrimmableTexture(run, deferredParts_[p]);
  if (!any) return;
  // A part's quads come in a row: its texture is looked up once.
  const HeldPart* looked = nullptr;
  const TextureRecord* texture = nullptr;
  RewriteEndedQuads([&](const DeferredRun& run, const HeldPart& part, const uint8_t* quad, size_t) {
    if (looked != &part) {
      looked = &part;
      texture = TrimmableTexture(run, part);
    }
    return texture && TrimQuad(quad, run.layout, part.texture, *texture);
  });
}

namespace {
// The engine's common vertex carries z and rhw after x and y, which a pre-transformed draw never
// reads: a held run of it goes up without them, x, y, colour, u, v. Every byte sent is copied on
// this thread into the driver's upload buffer, and a quad's four corners are most of a run.
constexpr VertexLayout kPackedScreenLayout{20, 2, 8, 12, -1};

// The held run's triangles as vertices and indices (see Device::ShareCorners), into outputs sized
// for the worst case; the number of vertices and of indices written. Stride is a compile-time
// constant for the engine's common vertex, so that each comparison is a few fixed-size loads;
// with kPack, that vertex is written as kPackedScreenLayout. Corners are compared whole, as they
// came, so packing changes which corners are shared in nothing.
template <size_t kStride, bool kPack = false>
std::pair<size_t, size_t> IndexTriangles(const uint8_t* in, int vertexCount, size_t runtimeStride, bool pairs,
                                         size_t colourOffset, uint8_t* vertices, uint16_t* indices, uint32_t& colours) {
  static_assert(!kPack || kStride == 28, "only the common vertex is packed");
  uint32_t all = 0xFFFFFFFFu;
  const size_t stride = kStride ? kStride : runtimeStride;
  const auto same = [stride](const uint8_t* a, const uint8_t* b) {
    // The position first: most corners differ there.
    if (std::memcmp(a, b, 8) != 0) return false;
    return kStride ? std::memcmp(a + 8, b + 8, kStride - 8) == 0 : std::memcmp(a + 8, b + 8, stride - 8) == 0;
  };
  const auto put = [stride, vertices](size_t at, const uint8_t* v) {
    if (kPack) {
      uint8_t* out = vertices + at * static_cast<size_t>(kPackedScreenLayout.stride);
      std::memcpy(out, v, 8);
      std::memcpy(out + 8, v + 16, 12);
    } else {
      std::memcpy(vertices + at * stride, v, stride);
    }
  };
  size_t vertexOut = 0, indexOut = 0;
  uint16_t previous[3] = {0, 0, 0};
  // The corners of the triangle before as they came in, each equal to the vertex it named.
  const uint8_t* previousIn[3] = {nullptr, nullptr, nullptr};
  bool havePrevious = false;
  // The rasteriser takes the triangles of each piece two by two and draws a pair whose corners
  // lie on an upright rectangle as one rectangle, with the attributes of one triangle's corners
  // only: a pair is either a quad whose two triangles share two whole corners, or a triangle with
  // a zero-area one that puts down no pixel. Whether the last triangle sent waits for its partner:
  bool open = false;
  const int whole = vertexCount - vertexCount % 3;
  for (int t = 0; t < vertexCount; t += 3) {
    const int corners = t < whole ? 3 : vertexCount - t;
    uint16_t current[3] = {0, 0, 0};
    const uint8_t* currentIn[3] = {nullptr, nullptr, nullptr};
    int repeated = 0;
    for (int k = 0; k < corners; ++k) {
      const uint8_t* v = in + static_cast<size_t>(t + k) * stride;
      int found = -1;
      for (int j = 0; j < 3 && havePrevious && found < 0; ++j)
        if (same(previousIn[j], v)) found = previous[j];
      if (found < 0) {
        found = static_cast<int>(vertexOut);
        put(vertexOut, v);
        uint32_t colour;
        std::memcpy(&colour, v + colourOffset, sizeof colour);
        all &= colour;
        ++vertexOut;
      } else {
        ++repeated;
      }
      current[k] = static_cast<uint16_t>(found);
      currentIn[k] = v;
    }
    if (pairs) {
      if (open && corners == 3 && repeated == 2) {
        open = false;
      } else {
        if (open) {
          indices[indexOut] = indices[indexOut + 1] = indices[indexOut + 2] = previous[0];
          indexOut += 3;
        }
        open = corners == 3;
      }
    }
    for (int k = 0; k < corners; ++k) indices[indexOut++] = current[k];
    std::copy(current, current + 3, previous);
    std::copy(currentIn, currentIn + 3, previousIn);
    havePrevious = corners == 3;
  }
  if (open) {
    indices[indexOut] = indices[indexOut + 1] = indices[indexOut + 2] = previous[0];
    indexOut += 3;
  }
  colours = all;
  return {vertexOut, indexOut};
}
}  // namespace

void Device::PadLastPiece(uint16_t* indices, size_t& count) {
  const size_t last = count % static_cast<size_t>(kSingleChunk);
  if (count == 0 || count % 3 != 0 || last % 6 != 0 || last == 0) return;
  indices[count] = indices[count + 1] = indices[count + 2] = indices[count - 1];
  count += 3;
}

uint32_t Device::ColourAnd(const uint8_t* vertices, int vertexCount, const VertexLayout& layout) {
  if (layout.colorOffset < 0 || layout.colorOffset + 4 > layout.stride) return 0;
  uint32_t all = 0xFFFFFFFFu;
  for (int i = 0; i < vertexCount; ++i) {
    uint32_t colour;
    std::memcpy(&colour, vertices + static_cast<size_t>(i) * layout.stride + layout.colorOffset, sizeof colour);
    all &= colour;
  }
  return all;
}

bool Device::ShareCorners(const uint8_t* in, int vertexCount, bool pairs, uint32_t& colours) {
  constexpr int kIndexRange = 1 << 16;
  const size_t stride = static_cast<size_t>(pendingLayout_.stride);
  if (vertexCount < 6 || vertexCount > kIndexRange || stride < 8 || pendingLayout_.colorOffset < 0 ||
      pendingLayout_.colorOffset + 4 > pendingLayout_.stride)
    return false;
  const size_t colourOffset = static_cast<size_t>(pendingLayout_.colorOffset);
  // At most every vertex once, and every triangle beside a zero-area one. The buffers only grow:
  // growing a vector clears what it adds, on every flush.
  if (shared_.size() < static_cast<size_t>(vertexCount) * stride)
    shared_.resize(static_cast<size_t>(vertexCount) * stride);
  if (sharedIndices_.size() < static_cast<size_t>(vertexCount) * 2 + 3)
    sharedIndices_.resize(static_cast<size_t>(vertexCount) * 2 + 3);
  const bool pack = SameLayout(pendingLayout_, kScreenLayout);
  const auto [vertices, indices] = pack ? IndexTriangles<28, true>(in, vertexCount, stride, pairs, colourOffset,
                                                                   shared_.data(), sharedIndices_.data(), colours)
                                   : stride == 28 ? IndexTriangles<28>(in, vertexCount, stride, pairs, colourOffset,
                                                                       shared_.data(), sharedIndices_.data(), colours)
                                                  : IndexTriangles<0>(in, vertexCount, stride, pairs, colourOffset,
                                                                      shared_.data(), sharedIndices_.data(), colours);
  sharedLayout_ = pack ? kPackedScreenLayout : pendingLayout_;
  sharedVertexCount_ = vertices;
  sharedIndexCount_ = indices;
  if (!pairs) PadLastPiece(sharedIndices_.data(), sharedIndexCount_);
  return true;
}

uint32_t Device::NewTexture(int wrap) {
  GLuint t = 0;
  glGenTextures(1, &t);
  if (!t) return 0;
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, t);
  unitTexture_[0] = t;
  stagesDirty_ = true;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glGetError();
  return t;
}

uint32_t Device::CreateTexture(int width, int height, const uint32_t* pixels) {
  if (!context_ || width <= 0 || height <= 0 || width > info_.maxTextureSize || height > info_.maxTextureSize) return 0;
  Flush();
  const GLuint t = NewTexture(GL_REPEAT);
  if (!t) return 0;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &t);
    unitTexture_[0] = 0;
    return 0;
  }
  TextureRecord rec;
  rec.width = width;
  rec.height = height;
  rec.minFilter = GL_NEAREST;
  rec.magFilter = GL_NEAREST;
  rec.version = ++textureVersions_;
  if (pixels) {
    const AlphaRange alphas = Alphas(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    rec.opaque = alphas.Opaque();
    rec.leastVisibleAlpha = alphas.leastVisible;
    OpaqueBox(pixels, width, height, rec.box);
    if (alphas.clear) {
      rec.clear.assign(ClearWords(width) * static_cast<size_t>(height), 0);
      MarkAlpha(rec.clear, width, 0, 0, width, height, pixels, 0);
    }
    if (alphas.full) {
      rec.opaqueTexels.assign(ClearWords(width) * static_cast<size_t>(height), 0);
      MarkAlpha(rec.opaqueTexels, width, 0, 0, width, height, pixels, 0xFFu);
    }
  }
  textures_[t] = std::move(rec);
  return t;
}

void Device::UpdateTexture(uint32_t texture, int x, int y, int width, int height, const uint32_t* pixels) {
  auto it = textures_.find(texture);
  if (!context_ || it == textures_.end() || !pixels) return;
  Flush();
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > it->second.width || y + height > it->second.height)
    return;
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, texture);
  unitTexture_[0] = texture;
  stagesDirty_ = true;
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  // Texels written over part of a texture may have been the only ones of their alpha: what the
  // rest holds is not known, so a part only ever narrows what the texture is known to be.
  const AlphaRange alphas = Alphas(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
  TextureRecord& rec = it->second;
  rec.version = ++textureVersions_;
  // Texels written as clear over a texture known to have none clear (an atlas filled image by
  // image) start its record of them.
  if (alphas.clear && rec.clear.empty()) rec.clear.assign(ClearWords(rec.width) * static_cast<size_t>(rec.height), 0);
  if (!rec.clear.empty()) MarkAlpha(rec.clear, rec.width, x, y, width, height, pixels, 0);
  if (alphas.full && rec.opaqueTexels.empty())
    rec.opaqueTexels.assign(ClearWords(rec.width) * static_cast<size_t>(rec.height), 0);
  if (!rec.opaqueTexels.empty()) MarkAlpha(rec.opaqueTexels, rec.width, x, y, width, height, pixels, 0xFFu);
  if (x == 0 && y == 0 && width == rec.width && height == rec.height) {
    rec.opaque = alphas.Opaque();
    rec.leastVisibleAlpha = alphas.leastVisible;
    OpaqueBox(pixels, width, height, rec.box);
    if (!alphas.clear) rec.clear.clear();
    if (!alphas.full) rec.opaqueTexels.clear();
  } else {
    rec.opaque = rec.opaque && alphas.Opaque();
    rec.leastVisibleAlpha = std::min(rec.leastVisibleAlpha, alphas.leastVisible);
    // Texels written over the box may be see-through now.
    if (x < rec.box[2] && rec.box[0] < x + width && y < rec.box[3] && rec.box[1] < y + height)
      rec.box[0] = rec.box[1] = rec.box[2] = rec.box[3] = 0;
  }
}

void Device::DeleteTexture(uint32_t texture) {
  auto it = textures_.find(texture);
  if (!context_ || it == textures_.end()) return;
  Flush();
  textures_.erase(it);
  GLuint t = texture;
  glDeleteTextures(1, &t);
  for (int u = 0; u < kStages; ++u) {
    if (unitTexture_[u] == texture) unitTexture_[u] = 0;
    if (stages_[u].texture == texture) stages_[u].texture = 0;
  }
  stagesDirty_ = true;
}

bool Device::TextureSize(uint32_t texture, int& width, int& height) const {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return false;
  width = it->second.width;
  height = it->second.height;
  return true;
}

bool Device::ReadTexture(uint32_t texture, std::vector<uint32_t>& out) {
  auto it = textures_.find(texture);
  if (!context_ || it == textures_.end()) return false;
  Flush();
  out.assign(static_cast<size_t>(it->second.width) * it->second.height, 0);
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, texture);
  unitTexture_[0] = texture;
  stagesDirty_ = true;
  glGetError();
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  return glGetError() == GL_NO_ERROR;
}

bool Device::CreateRenderTarget(int width, int height, RenderTarget& out, std::string& error) {
  out = RenderTarget{};
  if (!context_) {
    error = "no device";
    return false;
  }
  if (!info_.framebufferObjects) {
    error = "framebuffer objects are not supported";
    return false;
  }
  for (size_t i = 0; i < spareTargets_.size(); ++i) {
    if (spareTargets_[i].width != width || spareTargets_[i].height != height) continue;
    out = spareTargets_[i];
    spareTargets_.erase(spareTargets_.begin() + static_cast<std::ptrdiff_t>(i));
    // A kept target starts as a new one does: transparent black.
    BeginRenderTarget(out);
    Clear(0);
    EndRenderTarget();
    return true;
  }
  const uint32_t tex = CreateTexture(width, height, nullptr);
  if (!tex) {
    error = "cannot create the texture";
    return false;
  }
  GLuint fbo = 0;
  g_fn.GenFramebuffers(1, &fbo);
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  g_fn.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  const GLenum status = g_fn.CheckFramebufferStatus(GL_FRAMEBUFFER);
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    g_fn.DeleteFramebuffers(1, &fbo);
    DeleteTexture(tex);
    error = "framebuffer incomplete";
    return false;
  }
  out.framebuffer = fbo;
  out.texture = tex;
  out.width = width;
  out.height = height;
  return true;
}

void Device::KeepSpareRenderTarget(int width, int height) {
  if (!context_ || !info_.framebufferObjects || spareTargets_.size() >= kSpareTargets ||
      static_cast<int64_t>(width) * height < kSpareTargetMinPixels)
    return;
  for (const RenderTarget& spare : spareTargets_)
    if (spare.width == width && spare.height == height) return;
  RenderTarget target;
  std::string error;
  if (CreateRenderTarget(width, height, target, error)) DeleteRenderTarget(target);
}

void Device::DeleteRenderTarget(RenderTarget& target) {
  if (context_) {
    Flush();
    if (target.framebuffer) {
      if (framebuffer_ == target.framebuffer) {
        while (InRenderTarget()) EndRenderTarget();
      }
      if (target.texture && textures_.count(target.texture) && spareTargets_.size() < kSpareTargets &&
          static_cast<int64_t>(target.width) * target.height >= kSpareTargetMinPixels) {
        // Kept for the next target of its size; a stage still naming its texture reads white, as
        // after a deletion.
        for (Stage& stage : stages_)
          if (stage.texture == target.texture) stage.texture = 0;
        stagesDirty_ = true;
        spareTargets_.push_back(target);
        target = RenderTarget{};
        return;
      }
      GLuint f = target.framebuffer;
      g_fn.DeleteFramebuffers(1, &f);
    }
    if (target.texture) DeleteTexture(target.texture);
  }
  target = RenderTarget{};
}

void Device::BindTarget(uint32_t framebuffer, int width, int height) {
  FlushWithClear();  // a waiting clear is the window's
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  framebuffer_ = framebuffer;
  flipped_ = framebuffer != 0;
  targetWidth_ = width;
  targetHeight_ = height;
  ApplyCull();
}

void Device::BeginRenderTarget(const RenderTarget& target) {
  if (!context_ || !target.framebuffer) return;
  targetStack_.push_back({framebuffer_, targetWidth_, targetHeight_, vx_, vy_, vw_, vh_});
  BindTarget(target.framebuffer, target.width, target.height);
  // What is drawn into it changes its texels.
  const auto it = textures_.find(target.texture);
  if (it != textures_.end()) it->second.version = ++textureVersions_;
  SetViewport(0, 0, target.width, target.height);
}

void Device::EndRenderTarget() {
  if (!context_ || targetStack_.empty()) return;
  const SavedTarget s = targetStack_.back();
  targetStack_.pop_back();
  BindTarget(s.framebuffer, s.width, s.height);
  SetViewport(s.vx, s.vy, s.vw, s.vh);
}

bool Device::ReadPixels(int x, int y, int width, int height, uint32_t* out) {
  if (!context_ || !out || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > targetWidth_ ||
      y + height > targetHeight_)
    return false;
  FlushWithClear();
  glFinish();
  if (flipped_) {
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    return glGetError() == GL_NO_ERROR;
  }
  if (scale_ != 1.0) return false;  // engine pixels are not drawable pixels; see ReadBackBuffer
  glReadBuffer(GL_BACK);
  int gx, gy, gw, gh;
  ToWindow(x, y, width, height, gx, gy, gw, gh);
  glReadPixels(gx, gy, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  // GL rows come bottom-up; callers get them from the top.
  for (int r = 0; r < height / 2; ++r) {
    std::swap_ranges(out + static_cast<size_t>(r) * width, out + static_cast<size_t>(r + 1) * width,
                     out + static_cast<size_t>(height - 1 - r) * width);
  }
  return glGetError() == GL_NO_ERROR;
}

bool Device::ReadRenderTarget(const RenderTarget& target, std::vector<uint32_t>& out) {
  if (!context_ || !target.framebuffer) return false;
  out.assign(static_cast<size_t>(target.width) * target.height, 0);
  BeginRenderTarget(target);
  const bool ok = ReadPixels(0, 0, target.width, target.height, out.data());
  EndRenderTarget();
  return ok;
}

void Device::Record(const void* data, size_t bytes) {
  if (!backdrop_.recording) return;
  std::vector<uint8_t>& r = backdrop_.record;
  const auto* from = static_cast<const uint8_t*>(data);
  r.insert(r.end(), from, from + bytes);
  if (r.size() > kBackdropRecordLimit) {
    backdrop_.recording = false;
    r.clear();
  }
}

void Device::RecordDraw(uint32_t call, const uint8_t* vertices, size_t vertexBytes, const VertexLayout& layout,
                        const uint16_t* indices, int indexCount, const UvMap* map) {
  uint32_t w[80];
  size_t n = 0;
  const auto put = [&](uint32_t v) { w[n++] = v; };
  const auto put64 = [&](const void* from) {
    uint64_t v = 0;
    std::memcpy(&v, from, sizeof v);
    put(static_cast<uint32_t>(v));
    put(static_cast<uint32_t>(v >> 32));
  };
  put(call);
  for (int v : {layout.stride, layout.positionComponents, layout.colorOffset, layout.uvOffset, layout.uv2Offset})
    put(static_cast<uint32_t>(v));
  for (const Stage& st : stages_) {
    for (uint32_t v : {st.colorOp, st.colorArg1, st.colorArg2, st.alphaOp, st.alphaArg1, st.alphaArg2, st.minFilter,
                       st.magFilter, st.mipFilter, st.texture})
      put(v);
    // The texels count, not the name: a texture written since draws something else.
    const auto it = textures_.find(st.texture);
    const uint64_t version = it != textures_.end() ? it->second.version : 0;
    put64(&version);
  }
  put(asked_.blend);
  put(static_cast<uint32_t>(asked_.src));
  put(static_cast<uint32_t>(asked_.dst));
  put(asked_.alphaTest);
  put(asked_.alphaRef);
  put(lighting_);
  put(depthWrite_);
  put(depthTestOff_);
  put(static_cast<uint32_t>(cull_));
  put(textureFactor_);
  for (int v : {vx_, vy_, vw_, vh_, targetWidth_, targetHeight_}) put(static_cast<uint32_t>(v));
  put(framebuffer_);
  put(flipped_);
  put64(&scale_);
  put(map != nullptr);
  if (map) {
    put64(&map->scaleU);
    put64(&map->offsetU);
    put64(&map->scaleV);
    put64(&map->offsetV);
  }
  put(static_cast<uint32_t>(vertexBytes));
  put(static_cast<uint32_t>(indexCount));
  Record(w, n * sizeof w[0]);
  if (layout.positionComponents == 3)
    for (const float* m : {world_, view_, projection_}) Record(m, 16 * sizeof(float));
  Record(vertices, vertexBytes);
  if (indices) Record(indices, static_cast<size_t>(indexCount) * sizeof(uint16_t));
}

void Device::MarkBackdrop() {
  Backdrop& b = backdrop_;
  b.marked = true;
  b.wanted = true;
  if (!b.recording) return;
  b.recording = false;
  // The copy holds colours only: a window with depth or stencil values that draws may have left
  // keeps no backdrop.
  const bool colourOnly = info_.framebufferBits[4] == 0 && info_.framebufferBits[5] == 0;
  if (context_ && framebuffer_ == 0 && colourOnly && g_fn.BlitFramebuffer && outW_ > 0 && outH_ > 0) {
    if (b.record == b.kept) {
      // The same clear and draws put down the same pixels: the copy of them stands in.
      DropWaiting();
      pendingClear_.reset();  // the copy covers all of it
      // It waits with the runs after it, which may cover much of it (an island's buildings over
      // its ground): the next send draws it first, without what their opaque quads replace.
      b.waiting = true;
      ++backdropsShown;
    } else if (b.record == b.last && BackdropTarget()) {
      // Drawn alike two frames running: likely so again. Copying it costs the frame the grouping
      // and cutting of its draws with what comes after them.
      Flush();
      KeepBackdrop();
      b.kept = b.record;
      ++backdropsKept;
    }
  }
  b.last.swap(b.record);
  b.record.clear();
}

void Device::DropWaiting() {
  filtersChangedInRun_ = false;
  heldParts_.clear();
  pending_.clear();
  pendingCount_ = 0;
  partBegin_ = 0;
  stretchPixels_ = 0.0;
  deferredRuns_.clear();
  deferredParts_.clear();
  deferredBytes_.clear();
}

bool Device::BackdropTarget() {
  Backdrop& b = backdrop_;
  if (!BackdropProgram()) return false;
  if (b.framebuffer && b.width == outW_ && b.height == outH_) return true;
  ReleaseBackdrop();
  const GLuint t = NewTexture(GL_CLAMP_TO_EDGE);
  if (!t) return false;
  // Stored as the window's pixels are (an unsized format with BGRA texels leads Mesa to its own
  // BGRA layout), so that a copy between the two can move rows of bytes as they are.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, outW_, outH_, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  GLuint f = 0;
  g_fn.GenFramebuffers(1, &f);
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, f);
  g_fn.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
  const bool complete = g_fn.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  b.framebuffer = f;
  b.texture = t;
  if (glGetError() != GL_NO_ERROR || !complete) {
    ReleaseBackdrop();
    return false;
  }
  b.width = outW_;
  b.height = outH_;
  return true;
}

void Device::KeepBackdrop() {
  MakePendingClear();
  const Backdrop& b = backdrop_;
  // The copy turns the rows over. Underneath, Mesa keeps a window's rows from the top and a
  // texture's from the bottom, so that this is a plain copy of rows (which the software rasteriser
  // makes as such), and the copy's first row is the output's top, as DrawBackdrop reads it.
  g_fn.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  g_fn.BindFramebuffer(GL_DRAW_FRAMEBUFFER, b.framebuffer);
  g_fn.BlitFramebuffer(outX_, outY_, outX_ + outW_, outY_ + outH_, 0, b.height, b.width, 0, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

// Copied back the way it was kept, Mesa's driver would copy it on the calling thread after waiting
// for the rasteriser to have drawn every earlier frame. Drawn instead, the copy takes its place in
// the rasteriser's queue like any draw. The fixed-function pipeline would sample it with a
// projective lookup, which costs the software rasteriser far more a pixel than this program's
// plain one, which it takes a row of texels at a time.
bool Device::BackdropProgram() {
  Backdrop& b = backdrop_;
  if (b.programTried) return b.program != 0;
  b.programTried = true;
  if (!SDL_GL_ExtensionSupported("GL_ARB_fragment_program") || !Load(g_fn.GenPrograms, "glGenProgramsARB") ||
      !Load(g_fn.BindProgram, "glBindProgramARB") || !Load(g_fn.ProgramString, "glProgramStringARB") ||
      !Load(g_fn.DeletePrograms, "glDeleteProgramsARB"))
    return false;
  static const char kCopy[] =
      "!!ARBfp1.0\n"
      "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
      "END\n";
  GLuint program = 0;
  g_fn.GenPrograms(1, &program);
  g_fn.BindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
  glGetError();
  g_fn.ProgramString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(sizeof kCopy - 1),
                     kCopy);
  if (glGetError() != GL_NO_ERROR) {
    g_fn.DeletePrograms(1, &program);
    program = 0;
  }
  b.program = program;
  return program != 0;
}

long Device::CutBackdrop() {
  backdropPieces_.clear();
  // The grid CutCoveredQuads laid the covers out in, over the viewport, which is the whole output.
  const int gridColumns = std::max(1, (vw_ + kCoverCell - 1) / kCoverCell);
  const int gridRows = std::max(1, (vh_ + kCoverCell - 1) / kCoverCell);
  if (coverCells_.size() != static_cast<size_t>(gridColumns * gridRows)) return 0;
  // A cell that covers break into more pieces than this goes whole: the pieces would cost the
  // rasteriser more to set up than their pixels.
  constexpr size_t kCellPiecesMost = 64;
  long leftOut = 0;
  for (int gy = 0; gy < gridRows; ++gy)
    for (int gx = 0; gx < gridColumns; ++gx) {
      const BackdropPiece cell{gx * kCoverCell, gy * kCoverCell, std::min((gx + 1) * kCoverCell, vw_),
                               std::min((gy + 1) * kCoverCell, vh_)};
      cellPieces_.assign(1, cell);
      for (const uint32_t i : coverCells_[static_cast<size_t>(gy * gridColumns + gx)]) {
        const Cover& c = covers_[i];
        CutAround(cellPieces_, c.x0, c.y0, c.x1 + 1, c.y1 + 1, nextCellPieces_);
        cellPieces_.swap(nextCellPieces_);
        if (cellPieces_.size() > kCellPiecesMost) {
          cellPieces_.assign(1, cell);
          break;
        }
      }
      long shown = 0;
      for (const BackdropPiece& p : cellPieces_) {
        shown += static_cast<long>(p.r - p.l) * (p.b - p.t);
        // Cells left whole side by side go as one piece.
        BackdropPiece* last = backdropPieces_.empty() ? nullptr : &backdropPieces_.back();
        if (last && last->t == p.t && last->b == p.b && last->r == p.l)
          last->r = p.r;
        else
          backdropPieces_.push_back(p);
      }
      leftOut += static_cast<long>(cell.r - cell.l) * (cell.b - cell.t) - shown;
    }
  return leftOut;
}

void Device::DrawBackdrop(bool cut) {
  Backdrop& b = backdrop_;
  b.waiting = false;
  // The covers lie in the target's pixels, which are the copy's texels where the viewport is the
  // whole window drawn unscaled. Each piece still lies texel on pixel, unfiltered, so its pixels
  // are those the whole copy puts down there.
  const bool whole = !cut || covers_.empty() || framebuffer_ != 0 || scale_ != 1.0 || vx_ != 0 || vy_ != 0 ||
                     vw_ != targetWidth_ || vh_ != targetHeight_ || vw_ != outW_ || vh_ != outH_;
  const long leftOut = whole ? 0 : CutBackdrop();
  if (leftOut <= 0) backdropPieces_.assign(1, BackdropPiece{0, 0, outW_, outH_});
  backdropPixelsCovered += static_cast<uint64_t>(std::max(leftOut, 0L));
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  g_fn.BindProgram(GL_FRAGMENT_PROGRAM_ARB, b.program);
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, b.texture);
  unitTexture_[0] = b.texture;
  stagesDirty_ = true;
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  appliedKnown_ = false;
  glDisable(GL_CULL_FACE);
  glViewport(outX_, outY_, outW_, outH_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  projectionMode_ = -1;
  // Corner by corner: clip x and y, then the copy's u and v (its first row is the output's top). A
  // piece's edges lie on pixel edges; pieces side by side share their edges' very numbers.
  backdropVertices_.clear();
  const double w = outW_, h = outH_;
  for (const BackdropPiece& p : backdropPieces_) {
    const float l = static_cast<float>(2.0 * p.l / w - 1.0), r = static_cast<float>(2.0 * p.r / w - 1.0);
    const float t = static_cast<float>(1.0 - 2.0 * p.t / h), bottom = static_cast<float>(1.0 - 2.0 * p.b / h);
    const float u0 = static_cast<float>(p.l / w), u1 = static_cast<float>(p.r / w);
    const float v0 = static_cast<float>(p.t / h), v1 = static_cast<float>(p.b / h);
    const float quad[6][4] = {{l, t, u0, v0},      {r, t, u1, v0}, {l, bottom, u0, v1},
                              {l, bottom, u0, v1}, {r, t, u1, v0}, {r, bottom, u1, v1}};
    backdropVertices_.insert(backdropVertices_.end(), &quad[0][0], &quad[0][0] + 24);
  }
  // Through the stream buffer the draws use: client memory would have GL's thread copy it aside.
  BindStream(GL_ARRAY_BUFFER, vertexBuffer_);
  Upload(GL_ARRAY_BUFFER, vertexCapacity_, backdropVertices_.size() * sizeof(float), backdropVertices_.data());
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset + kStreamOffset); };
  glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), at(0));
  glDisableClientState(GL_COLOR_ARRAY);
  for (int u = kStages - 1; u >= 0; --u) {
    g_fn.ClientActiveTexture(GL_TEXTURE0 + u);
    if (u == 0) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), at(2 * sizeof(float)));
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(backdropVertices_.size() / 4));
  ++drawCalls;
  arraysValid_ = false;  // the stream's pointers are set again for the next draw
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  ApplyViewport();
  ApplyCull();
}

void Device::ReleaseBackdrop() {
  Backdrop& b = backdrop_;
  if (context_ && b.framebuffer) {
    GLuint f = b.framebuffer;
    g_fn.DeleteFramebuffers(1, &f);
  }
  if (context_ && b.texture) {
    GLuint t = b.texture;
    glDeleteTextures(1, &t);
    for (int u = 0; u < kStages; ++u)
      if (unitTexture_[u] == t) unitTexture_[u] = 0;
  }
  b.framebuffer = b.texture = 0;
  b.width = b.height = 0;
  b.waiting = false;
  b.kept.clear();  // a record is never empty: nothing is shown until a copy is kept again
}

}  // namespace platform::gl
