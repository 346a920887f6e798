// The GL device's entry points: attaching to the window, presenting, output scaling and GL's state cache.
#include "platform/gl/gl_device.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gl/gl_device_shared.h"

namespace platform::gl {

using namespace detail;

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

}  // namespace platform::gl
