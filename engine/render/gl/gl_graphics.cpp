// The Graphics implementation on the OpenGL device layer: frame, states, draws, screenshots.
#include "engine/render/gl/gl_graphics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/timer/profiler.h"
#include "engine/render/font/atlas_font.h"
#include "engine/render/gl/gl_atlas_texture.h"
#include "engine/render/gl/gl_image_cache.h"
#include "engine/render/gl/gl_surface.h"
#include "engine/render/image.h"
#include "engine/render/image_atlas.h"
#include "engine/render/res_man.h"
#include "engine/render/vertex_builders.h"
#include "platform/gl/image_codec.h"

namespace gl = platform::gl;

namespace {
constexpr int32_t kUnknownState = -1;
constexpr int32_t kUnknownStage = 12;  // a value no caller uses: the next set reaches GL
// Presented frames that may still be queued for the GPU or rasteriser when a frame starts: one
// keeps the rasteriser busy beside the game's thread; more only add latency and memory.
constexpr int kFramesAhead = 1;
gl::Primitive ToPrimitive(int32_t kind) { return static_cast<gl::Primitive>(D3DPrimitiveType(kind)); }

gl::StageState ToStageState(int32_t kind) {
  switch (kind) {
    case kTsColorArg1: return gl::StageState::ColorArg1;
    case kTsColorArg2: return gl::StageState::ColorArg2;
    case kTsAlphaArg1: return gl::StageState::AlphaArg1;
    case kTsAlphaArg2: return gl::StageState::AlphaArg2;
    case kTsAlphaOp: return gl::StageState::AlphaOp;
    case kTsMipFilter: return gl::StageState::MipFilter;
    default: return gl::StageState::ColorOp;
  }
}

// The position of the first of the m indices that names none of the n vertices (GL would read
// outside the buffer), or -1 when all of them fit.
int32_t FirstIndexOutOfRange(const uint16_t* indices, int32_t m, int32_t n) {
  for (int32_t i = 0; i < m; ++i)
    if (indices[i] >= n) return i;
  return -1;
}

bool Whole(float v) {
  // Adding and taking away 1.5 x 2^23 rounds to a whole number without a call (every sprite's
  // corners come here); past 2^22 the sum would lose the number itself.
  constexpr float kRound = 12582912.0f;
  if (std::fabs(v) < 4194304.0f) {
    const float whole = (v + kRound) - kRound;
    return std::fabs(v - whole) < 1e-3f;
  }
  return std::fabs(v - std::round(v)) < 1e-3f;
}

// An opaque draw leaves a run of blended draws only when it covers at least this many pixels (a
// 64 by 64 sprite): below that, blending its pixels costs less than another run.
constexpr float kOpaqueRunPixels = 64.0f * 64.0f;

// Whether the triangles' areas add up to at least that many pixels.
bool CoversPixels(const ScreenVertex* v, int32_t count, float pixels) {
  float area = 0.0f;
  for (int32_t t = 0; t + 2 < count && area < pixels; t += 3) {
    const ScreenVertex &a = v[t], &b = v[t + 1], &c = v[t + 2];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area >= pixels;
}

// Whether every vertex's texture coordinates lie in a window (u, v from and to).
bool UvInside(const ScreenVertex* v, int32_t count, const float window[4]) {
  for (int32_t i = 0; i < count; ++i)
    if (v[i].u < window[0] || v[i].u > window[2] || v[i].v < window[1] || v[i].v > window[3]) return false;
  return true;
}

// Cuts a triangle list of upright quads (two triangles of one colour over the corners of a
// rectangle, its texture coordinates following x and y alone, mirrored or not) to the part of
// each quad whose texture coordinates lie in a window (u, v from and to); quads wholly outside
// go. The pixels left out sample only what lies outside the window. False, with out undefined,
// when the list holds anything else.
bool CutQuadsTo(const ScreenVertex* v, int32_t count, const float window[4], std::vector<ScreenVertex>& out) {
  if (count % 6 != 0) return false;
  out.clear();
  for (int32_t q = 0; q < count; q += 6) {
    const ScreenVertex* quad = v + q;
    float x[2] = {quad[0].x, quad[0].x}, y[2] = {quad[0].y, quad[0].y};
    for (int32_t i = 1; i < 6; ++i) {
      x[0] = std::min(x[0], quad[i].x);
      x[1] = std::max(x[1], quad[i].x);
      y[0] = std::min(y[0], quad[i].y);
      y[1] = std::max(y[1], quad[i].y);
    }
    if (!(x[0] < x[1] && y[0] < y[1])) return false;
    // The texture coordinates at the left and right sides, the top and bottom ones.
    float u[2] = {0.0f, 0.0f}, tv[2] = {0.0f, 0.0f};
    bool seenU[2] = {false, false}, seenV[2] = {false, false};
    int32_t corners[2] = {0, 0};  // bit mask of the corners of each triangle
    for (int32_t i = 0; i < 6; ++i) {
      const ScreenVertex& c = quad[i];
      if (c.color != quad[0].color || (c.x != x[0] && c.x != x[1]) || (c.y != y[0] && c.y != y[1])) return false;
      const int32_t ix = c.x == x[1], iy = c.y == y[1];
      if (seenU[ix] && u[ix] != c.u) return false;
      if (seenV[iy] && tv[iy] != c.v) return false;
      u[ix] = c.u;
      tv[iy] = c.v;
      seenU[ix] = seenV[iy] = true;
      corners[i / 3] |= 1 << (ix + 2 * iy);
    }
    // Each triangle has three corners and leaves out the one opposite the other's.
    const auto three = [](int32_t m) { return m == 7 || m == 11 || m == 13 || m == 14; };
    if (!three(corners[0]) || !three(corners[1])) return false;
    const int32_t missing = (~corners[0] & 15) | (~corners[1] & 15);
    if (missing != (1 | 8) && missing != (2 | 4)) return false;
    if (u[0] == u[1] || tv[0] == tv[1]) return false;
    const float lowU = std::max(std::min(u[0], u[1]), window[0]), highU = std::min(std::max(u[0], u[1]), window[2]);
    const float lowV = std::max(std::min(tv[0], tv[1]), window[1]), highV = std::min(std::max(tv[0], tv[1]), window[3]);
    if (!(lowU < highU && lowV < highV)) continue;  // nothing of the window shows
    for (int32_t i = 0; i < 6; ++i) {
      ScreenVertex c = quad[i];
      const float cu = std::clamp(c.u, lowU, highU), cv = std::clamp(c.v, lowV, highV);
      // Along each axis the position follows the coordinate linearly.
      if (cu != c.u) c.x = static_cast<float>(x[0] + (static_cast<double>(cu) - u[0]) * (x[1] - x[0]) / (u[1] - u[0]));
      if (cv != c.v) c.y = static_cast<float>(y[0] + (static_cast<double>(cv) - tv[0]) * (y[1] - y[0]) / (tv[1] - tv[0]));
      c.u = cu;
      c.v = cv;
      out.push_back(c);
    }
  }
  return true;
}

// Whether every triangle of a list maps image texels one to one onto pixels, axis to axis
// (mirrored or not), with the image's texel edges on pixel edges: then every pixel centre
// samples a texel centre.
bool TexelOnPixel(const uint8_t* vertices, int32_t count, int32_t stride, float width, float height) {
  const auto read = [&](int32_t i, float out[4]) {
    const uint8_t* v = vertices + static_cast<size_t>(i) * static_cast<size_t>(stride);
    std::memcpy(out, v, 2 * sizeof(float));
    std::memcpy(out + 2, v + platform::gl::kScreenLayout.uvOffset, 2 * sizeof(float));
    out[2] *= width;
    out[3] *= height;
  };
  for (int32_t t = 0; t + 2 < count; t += 3) {
    float p[3][4];
    for (int32_t k = 0; k < 3; ++k) {
      read(t + k, p[k]);
      if (!Whole(p[k][0] + 0.5f) || !Whole(p[k][1] + 0.5f) || !Whole(p[k][2]) || !Whole(p[k][3])) return false;
    }
    for (int32_t k = 1; k < 3; ++k) {
      const float dx = p[k][0] - p[0][0], dy = p[k][1] - p[0][1];
      const float du = p[k][2] - p[0][2], dv = p[k][3] - p[0][3];
      if (std::fabs(std::fabs(du) - std::fabs(dx)) > 1e-3f || std::fabs(std::fabs(dv) - std::fabs(dy)) > 1e-3f)
        return false;
    }
  }
  return true;
}
}  // namespace

GlGraphics::GlGraphics() : link_(std::make_shared<GlGraphicsLink>(GlGraphicsLink{this})) {
  std::fill(std::begin(renderStateCache_), std::end(renderStateCache_), kUnknownState);
  for (auto& stage : stageCache_) std::fill(std::begin(stage), std::end(stage), kUnknownStage);
}

GlGraphics::~GlGraphics() {
  DestroyVideos();
  if (surfaceFormatsRegistered_) {
    res::ResMan& man = res::ResMan::Instance();
    for (const char* ext : kSurfaceExtensions) man.UnregisterExtension(ext);
  }
  link_->graphics = nullptr;
  pools_.DestroyBufferSets();
  device_.Detach();
}

platform::gl::Device* AttachedDevice(const GlGraphicsRef& link) {
  return link && link->graphics ? link->graphics->AttachedDevice() : nullptr;
}

void CreateGraphics() {
  if (g_graphics) return;
  auto* graphics = new GlGraphics();
  g_graphics = graphics;
  graphics->RegisterSurfaceFormats();
}

void DestroyGraphics() {
  delete g_graphics;
  g_graphics = nullptr;
}

GlGraphics* GetGlGraphics() { return dynamic_cast<GlGraphics*>(g_graphics); }

void GlGraphics::RegisterSurfaceFormats() {
  if (surfaceFormatsRegistered_) return;
  surfaceFormatsRegistered_ = true;
  res::ResMan& man = res::ResMan::Instance();
  const GlGraphicsRef link = link_;
  for (const char* ext : kSurfaceExtensions)
    man.RegisterExtension([link] { return std::make_unique<GlSurface>(link); }, ext);
  LOG_INIT("File formats registered for surface");
}

std::unique_ptr<GlSurface> GlGraphics::CreateSurface() const { return std::make_unique<GlSurface>(link_); }

std::unique_ptr<AtlasTextureDevice> GlGraphics::CreateAtlasTextureDevice() const {
  return std::make_unique<GlAtlasTextureDevice>(link_);
}

bool GlGraphics::CreateDevice(int32_t width, int32_t height, bool fullscreen, bool reference) {
  windowed_ = !fullscreen;
  if (reference)
    LOG_COMMENT("Trying to initialize Reference Rasterizer");
  else
    LOG_COMMENT("Trying to initialize full HWTL card");
  if (!device_.IsAttached()) {
    LOG_FATAL("Unable to create 3D Device");
    LOG_FATAL("Are you trying to create an unsupported mode ?");
    LOG_FATAL("DX Error: "
              << "no OpenGL context (Init failed or was not called)");
    return false;
  }
  if (reference) {
    LOG_INIT("Initialized Reference Rasterizer!");
    vertexProcessing_ = 1;
  } else {
    LOG_INIT("Initialized D3D HWTL!");
    vertexProcessing_ = 0;
  }
  LOG_INIT("Init successful with size " << width << " x " << height << (fullscreen ? " fullscreen!" : " windowed!"));
  if (display_.gameWidth <= 0 || display_.gameHeight <= 0) {
    display_.gameWidth = width;
    display_.gameHeight = height;
  }
  SetupWindow(width, height, fullscreen, true);
  UpdateScreenSize();
  gl::ShowWindow(deviceWindow_);
  UpdateScreenSize();
  deviceLost_ = false;
  LOG_INIT("Initialized image loading code!");
  RegisterSurfaceFormats();
  // GL has no lost devices: a first frame that cannot begin means the device is unusable.
  if (!BeginFrame()) {
    LOG_FATAL("Failed to init after resetting device!");
    return false;
  }
  Clear(0xFF000000, 1.0f, 0, 1);
  return true;
}

bool GlGraphics::SetScreenSize(int32_t width, int32_t height) { return Graphics::SetScreenSize(width, height); }

// A GL context is never lost: a reset only follows the new size and window mode.
bool GlGraphics::ResetDevice(int32_t width, int32_t height, bool fullscreen) {
  windowed_ = !fullscreen;
  if (!device_.IsAttached()) {
    LOG_WARNING("Unable to reset 3D Device.. try with delay [no OpenGL context]");
    deviceLost_ = true;
    return false;
  }
  deviceLost_ = false;
  UpdateScreenSize();
  SetupWindow(width, height, fullscreen, false);
  UpdateScreenSize();
  return true;
}

int32_t GlGraphics::DeviceDrawsThisFrame() const {
  return static_cast<int32_t>(device_.drawCalls - frameDrawCallsBase_ + device_.DrawsWaiting());
}

void GlGraphics::FlushDraws() { device_.Flush(); }

void GlGraphics::EndBackdrop() {
  const uint64_t shown = device_.backdropsShown;
  device_.MarkBackdrop();
  // How often the frame's backdrop came from the kept copy instead of being drawn.
  util::Profiler::Instance().AddCount("ShownBackdrops", static_cast<int64_t>(device_.backdropsShown - shown));
}

bool GlGraphics::BeginFrame() {
  primitivesThisFrame_ = 0;
  drawCallsThisFrame_ = 0;
  // One frame may be rasterised while this one is drawn; the one before it must be done.
  device_.BoundFramesAhead(kFramesAhead);
  // How far the game runs ahead of the rasteriser: the frames presented and not yet known drawn.
  util::Profiler::Instance().AddCount("FramesQueued", static_cast<int64_t>(device_.QueuedFrames()));
  frameDrawCallsBase_ = device_.drawCalls;
  if (deviceLost_) {
    ResetDevice(screenWidth_, screenHeight_, !windowed_);
    return false;
  }
  if (!device_.IsAttached()) {
    LOG_WARNING("Failed D3D device TestCooperativeLevel!");
    LOG_WARNING("Device Lost!");
    return false;
  }
  if (windowed_) {
    g_letterboxX = 0;
    g_letterboxY = 0;
  } else {
    GetOffset(g_letterboxX, g_letterboxY);
  }
  const int32_t w = screenWidth_ + 2 * g_letterboxX;
  const int32_t h = screenHeight_ + 2 * g_letterboxY;
  device_.SetLogicalSize(w, h);
  device_.ClearOutsideOutput();
  Viewport vp;
  vp.width = static_cast<uint32_t>(std::max(w, 0));
  vp.height = static_cast<uint32_t>(std::max(h, 0));
  SetViewport(vp);
  return true;
}

void GlGraphics::EndFrame() {
  DrawLetterboxBars();
  if (!screenshotName_.empty()) WriteScreenshot();
  ++frameCounter_;
}

void GlGraphics::Clear(uint32_t color, float, uint32_t, uint32_t flags) {
  if (flags & 1) device_.Clear(color);
}

bool GlGraphics::Present() {
  {
    // The frame's runs wait until its end, for what its interface covers to be left out; sending
    // them is the draw's cost still.
    ProfileScope profile("DrawSend");
    device_.Flush();
  }
  device_.Present();
  return true;
}

namespace {

// The screenshot's file, emptied, or null. Only a plain file is written: a named pipe there would
// hold the frame until something read it, so the open does not wait, and whatever is not a file
// is left as it is, told in `notAFile`.
std::FILE* OpenScreenshotFile(const std::string& file, std::string& notAFile) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    if (errno == ENXIO || errno == EISDIR) notAFile = errno == EISDIR ? "a folder" : "a named pipe or a socket";
    return nullptr;
  }
  struct stat st {};
  std::FILE* f = nullptr;
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
    notAFile = S_ISFIFO(st.st_mode) ? "a named pipe" : "a device";
  else if (::ftruncate(fd, 0) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
    f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

}  // namespace

void GlGraphics::WriteScreenshot() {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!device_.ReadBackBuffer(pixels, w, h)) {
    LOG_WARNING("Unable to take screenshot");
    LOG_WARNING("DX Error: "
                << "cannot read the back buffer");
    return;  // the name stays: the next frame tries again
  }
  const std::string file = screenshotName_ + ".bmp";
  LOG_COMMENT("Saving screenshot at " << file);
  screenshotName_.clear();
  uint32_t ow = static_cast<uint32_t>(w), oh = static_cast<uint32_t>(h);
  if (halfSizeScreenshot_) {
    pixels = gl::HalveImage(ow, oh, pixels.data());
    ow /= 2;
    oh /= 2;
  }
  if (ow == 0 || oh == 0) {
    LOG_WARNING("Unable to take screenshot");
    return;
  }
  // Row by row into the file: a second copy of the screen would raise the frame's peak memory.
  std::string notAFile;
  std::FILE* f = OpenScreenshotFile(file, notAFile);
  if (!notAFile.empty()) {
    LOG_WARNING("Unable to take screenshot: " << file << " is " << notAFile << ", not a file");
    return;
  }
  const bool ok = f && gl::WriteBmp(ow, oh, pixels.data(), [f](const uint8_t* bytes, size_t count) {
    return std::fwrite(bytes, 1, count, f) == count;
  });
  if (f && std::fclose(f) != 0) f = nullptr;
  if (!ok || !f) LOG_WARNING("Unable to take screenshot");
}

void GlGraphics::DrawLetterboxBars() {
  const float W = screenWidth_, H = screenHeight_;
  const float X = static_cast<float>(g_letterboxX), Y = static_cast<float>(g_letterboxY);
  ScreenVertex* v = GetVertexScratch();
  int32_t n = 0;
  auto bar = [&](float l, float t, float r, float b) {
    const ScreenVertex lt{l, t, 0, 1, 0xFF000000, 0, 0}, rt{r, t, 0, 1, 0xFF000000, 0, 0},
        rb{r, b, 0, 1, 0xFF000000, 0, 0}, lb{l, b, 0, 1, 0xFF000000, 0, 0};
    v[n++] = lt;
    v[n++] = rt;
    v[n++] = rb;
    v[n++] = lt;
    v[n++] = rb;
    v[n++] = lb;
  };
  if (g_letterboxX >= 1) {
    bar(0, 0, X, H);
    bar(W + X, 0, W + 2 * X, H);
  }
  if (g_letterboxY >= 1) {
    bar(X, 0, W + X, Y);
    bar(X, H + Y, W + X, H + 2 * Y);
  }
  if (n == 0) return;
  // Opaque bars whatever blend, test or cull state the frame left behind.
  SetDefaultStates();
  SetTexture(0, nullptr);
  DrawArray(v, n, kPrimTriangleList);
}

void GlGraphics::SetDefaultStates() {
  device_.SetLighting(false);
  device_.SetAlphaBlend(true);
  device_.SetBlendFunc(gl::Blend::SrcAlpha, gl::Blend::InvSrcAlpha);
  device_.SetAlphaTest(true);
  device_.SetAlphaRef(2);
  device_.SetCull(gl::Cull::CounterClockwise);
  device_.SetDepthTest(false);
  device_.SetDepthWrite(false);
  askedBlend_ = askedAlphaTest_ = true;
  askedAlphaRef_ = 2;
  askedSrc_ = gl::Blend::SrcAlpha;
  askedDst_ = gl::Blend::InvSrcAlpha;
  opaqueStates_ = false;
  ResetTextureStages();
  device_.BindTexture(0, 0);
  device_.BindTexture(1, 0);
  boundImage_[0] = boundImage_[1] = nullptr;
  std::fill(std::begin(renderStateCache_), std::end(renderStateCache_), kUnknownState);
  for (auto& stage : stageCache_) std::fill(std::begin(stage), std::end(stage), kUnknownStage);
  SetFiltering(false);
  SetFiltering(true);
}

void GlGraphics::SetFiltering(bool on) {
  if (on == filtering_) return;
  filtering_ = on;
  const uint32_t f = on ? gl::filter::Linear : gl::filter::Point;
  device_.SetStageState(0, gl::StageState::MinFilter, f);
  device_.SetStageState(0, gl::StageState::MagFilter, f);
}

void GlGraphics::ResetTextureStages() {
  SetDeviceStageValue(0, kTsColorOp, gl::op::Modulate);
  SetDeviceStageValue(0, kTsColorArg1, gl::arg::Texture);
  SetDeviceStageValue(0, kTsColorArg2, gl::arg::Diffuse);
  SetDeviceStageValue(0, kTsAlphaOp, gl::op::Modulate);
  SetDeviceStageValue(0, kTsAlphaArg1, gl::arg::Texture);
  SetDeviceStageValue(0, kTsAlphaArg2, gl::arg::Diffuse);
  SetDeviceStageValue(1, kTsColorOp, gl::op::Disable);
  SetDeviceStageValue(1, kTsAlphaOp, gl::op::Disable);
}

void GlGraphics::SetDeviceStageValue(int32_t stage, int32_t kind, uint32_t d3dValue) {
  device_.SetStageState(stage, ToStageState(kind), d3dValue);
}

void GlGraphics::SetRenderState(int32_t kind, int32_t value) {
  if (kind < 0 || kind >= kRenderStateCount) return;
  if (renderStateCache_[kind] == value) return;
  renderStateCache_[kind] = value;
  switch (kind) {
    // While an opaque draw holds them off, the device takes the asked states at the next other draw.
    case kRsAlphaBlend:
      askedBlend_ = value != 0;
      if (!opaqueStates_) device_.SetAlphaBlend(askedBlend_);
      break;
    case kRsAlphaTest:
      askedAlphaTest_ = value != 0;
      if (!opaqueStates_) device_.SetAlphaTest(askedAlphaTest_);
      break;
    case kRsAlphaRef:
      askedAlphaRef_ = value;
      device_.SetAlphaRef(static_cast<uint32_t>(value));
      break;
    case kRsLighting: device_.SetLighting(value != 0); break;
    case kRsDepthWrite: device_.SetDepthWrite(value != 0); break;
    case kRsDepthTest: device_.SetDepthTest(value != 0); break;
    case kRsSrcBlend:
    case kRsDestBlend: {
      // GL sets both factors at once; an unset one takes Direct3D's default.
      const int32_t src = renderStateCache_[kRsSrcBlend] == kUnknownState ? kBlendOne : renderStateCache_[kRsSrcBlend];
      const int32_t dst =
          renderStateCache_[kRsDestBlend] == kUnknownState ? kBlendZero : renderStateCache_[kRsDestBlend];
      askedSrc_ = static_cast<gl::Blend>(D3DBlend(src));
      askedDst_ = static_cast<gl::Blend>(D3DBlend(dst));
      device_.SetBlendFunc(askedSrc_, askedDst_);
      break;
    }
    case kRsCullMode: device_.SetCull(static_cast<gl::Cull>(D3DCull(value))); break;
  }
}

void GlGraphics::SetTextureStageOp(int32_t stage, int32_t kind, int32_t value) {
  if (stage < 0 || stage > 1 || kind < 0 || kind >= kTextureStageKindCount) return;
  if (stageCache_[stage][kind] == value) return;
  stageCache_[stage][kind] = value;
  const uint32_t d3d = D3DStageValue(value);
  if ((kind == kTsColorOp || kind == kTsAlphaOp) && d3d == 0) {
    // Number 0 names no operation: Direct3D refuses it and the stage keeps its state.
    LOG_WARNING("Unable to set texture stage because "
                << "D3DERR_INVALIDCALL");
    return;
  }
  SetDeviceStageValue(stage, kind, d3d);
}

bool GlGraphics::SetTexture(int32_t stage, Image* image) {
  if (stage == 0 || stage == 1) boundImage_[stage] = image;
  if (stage == 0) {
    stage0Atlas_ = {};
    // An image with a place in an atlas binds the atlas straight away: binding its own
    // texture first would end the run of draws the atlas is there to keep.
    auto* surface = image ? dynamic_cast<GlSurface*>(image->GetSurface()) : nullptr;
    if (surface && surface->IsPending()) surface->EnsureLoaded();
    if (surface && surface->state == res::ResourceFile::kLoaded && surface->atlas.texture &&
        (surface->texture || surface->OwnTextureLater())) {
      stage0Atlas_.atlas = surface->atlas.texture;
      stage0Atlas_.own = surface->texture;
      stage0Atlas_.map = surface->atlas.map;
      stage0Atlas_.width = static_cast<float>(surface->width);
      stage0Atlas_.height = static_cast<float>(surface->height);
      const atlas::Seen& seen = surface->atlas.seen;
      const double w = surface->width, h = surface->height;
      stage0Atlas_.seen[0] = static_cast<float>(seen.x / w);
      stage0Atlas_.seen[1] = static_cast<float>(seen.y / h);
      stage0Atlas_.seen[2] = static_cast<float>((seen.x + seen.width) / w);
      stage0Atlas_.seen[3] = static_cast<float>((seen.y + seen.height) / h);
      device_.BindTexture(0, stage0Atlas_.atlas);
      return true;
    }
  }
  if (image)
    image->Bind(stage);
  else
    device_.BindTexture(stage, 0);
  return true;
}

const gl::UvMap* GlGraphics::ChooseStage0Texture(const ScreenVertex*& vertices, int32_t& count, bool& texelOnPixel) {
  texelOnPixel = false;
  if (!stage0Atlas_.atlas) return nullptr;
  const uint32_t bound = device_.BoundTexture(0);
  if (bound != stage0Atlas_.atlas && (bound != stage0Atlas_.own || !stage0Atlas_.own)) {
    stage0Atlas_ = {};
    return nullptr;
  }
  // Coordinates outside 0..1 wrap around the image in its own texture; in the atlas they
  // would read the neighbours, and so would those in a clear margin the atlas left out.
  const ScreenVertex* const given = vertices;
  const int32_t givenCount = count;
  bool inside = KeepToWindow(vertices, count, stage0Atlas_.seen);
  // A point sample that falls on a texel edge (a stretched image, a bone's middle line) picks
  // its texel by rounding, which the atlas's coordinates round otherwise; only images laid
  // texel on pixel sample texel centres, far from any edge.
  if (inside && !filtering_)
    texelOnPixel = inside = TexelOnPixel(reinterpret_cast<const uint8_t*>(vertices), count, gl::kScreenLayout.stride,
                                         stage0Atlas_.width, stage0Atlas_.height);
  if (!inside) {
    vertices = given;
    count = givenCount;
  }
  device_.BindTexture(0, inside ? stage0Atlas_.atlas : Stage0OwnTexture());
  return inside ? &stage0Atlas_.map : nullptr;
}

bool GlGraphics::KeepToWindow(const ScreenVertex*& vertices, int32_t& count, const float window[4]) {
  if (UvInside(vertices, count, window)) return true;
  static constexpr float kWholeImage[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (!UvInside(vertices, count, kWholeImage) || !ClearTexelsLeavePixels() ||
      !CutQuadsTo(vertices, count, window, cutQuads_))
    return false;
  vertices = cutQuads_.data();
  count = static_cast<int32_t>(cutQuads_.size());
  return true;
}

bool GlGraphics::ClearTexelsLeavePixels() const {
  if (device_.StageValue(1, gl::StageState::ColorOp) != gl::op::Disable) return false;
  // The fragment's alpha must be the texel's times something, so that a clear texel gives 0.
  const uint32_t op = device_.StageValue(0, gl::StageState::AlphaOp);
  const uint32_t arg1 = device_.StageValue(0, gl::StageState::AlphaArg1);
  const uint32_t arg2 = device_.StageValue(0, gl::StageState::AlphaArg2);
  const bool alphaFromTexel = (op == gl::op::SelectArg1 && arg1 == gl::arg::Texture) ||
                              (op == gl::op::SelectArg2 && arg2 == gl::arg::Texture) ||
                              (op == gl::op::Modulate && (arg1 == gl::arg::Texture || arg2 == gl::arg::Texture));
  if (!alphaFromTexel) return false;
  // The alpha test passes only alphas above the reference; straight alpha blending weighs an
  // alpha of 0 as nothing.
  if (askedAlphaTest_ && askedAlphaRef_ >= 0) return true;
  return askedBlend_ && askedSrc_ == gl::Blend::SrcAlpha && askedDst_ == gl::Blend::InvSrcAlpha;
}

bool GlGraphics::Stage0TexelOnPixel(const ScreenVertex* vertices, int32_t count, const gl::UvMap* map) const {
  // Coordinates in the atlas are the image's own, moved by whole texels.
  int width = 0, height = 0;
  if (map) {
    width = static_cast<int>(stage0Atlas_.width);
    height = static_cast<int>(stage0Atlas_.height);
  } else if (!device_.TextureSize(device_.BoundTexture(0), width, height)) {
    return false;
  }
  return TexelOnPixel(reinterpret_cast<const uint8_t*>(vertices), count, gl::kScreenLayout.stride,
                      static_cast<float>(width), static_cast<float>(height));
}

void GlGraphics::UseOwnStage0Texture() {
  if (stage0Atlas_.atlas && device_.BoundTexture(0) == stage0Atlas_.atlas) device_.BindTexture(0, Stage0OwnTexture());
}

uint32_t GlGraphics::Stage0OwnTexture() {
  if (!stage0Atlas_.own) {
    auto* surface = boundImage_[0] ? dynamic_cast<GlSurface*>(boundImage_[0]->GetSurface()) : nullptr;
    if (surface) stage0Atlas_.own = surface->OwnTexture();
  }
  return stage0Atlas_.own;
}

bool GlGraphics::Stage0TextureOpaque() const {
  const uint32_t bound = device_.BoundTexture(0);
  if (bound == 0) return true;  // an unbound stage reads as white
  Image* image = boundImage_[0];
  const auto* surface = image ? dynamic_cast<const GlSurface*>(image->GetSurface()) : nullptr;
  // The atlas holds the image with a padding of its own texels, so it samples as opaque too.
  return surface && surface->state == res::ResourceFile::kLoaded && surface->opaque &&
         (surface->texture || surface->atlas.texture) && (bound == surface->texture || bound == surface->atlas.texture);
}

bool GlGraphics::CutToSolidPart(const ScreenVertex*& vertices, int32_t& count) {
  const uint32_t bound = device_.BoundTexture(0);
  Image* image = boundImage_[0];
  const auto* surface = image && bound ? dynamic_cast<const GlSurface*>(image->GetSurface()) : nullptr;
  if (!surface || surface->state != res::ResourceFile::kLoaded || bound != surface->texture ||
      surface->solid.width <= 0)
    return false;
  const float w = static_cast<float>(surface->width), h = static_cast<float>(surface->height);
  // Only a sample at a texel's centre reads that texel alone, filtered or not.
  if (!TexelOnPixel(reinterpret_cast<const uint8_t*>(vertices), count, gl::kScreenLayout.stride, w, h)) return false;
  const atlas::Seen& box = surface->solid;
  const float window[4] = {static_cast<float>(box.x) / w, static_cast<float>(box.y) / h,
                           static_cast<float>(box.x + box.width) / w, static_cast<float>(box.y + box.height) / h};
  return KeepToWindow(vertices, count, window);
}

bool GlGraphics::DrawsOpaque(const ScreenVertex* vertices, int32_t count, bool solid) const {
  if (!askedBlend_ || askedSrc_ != gl::Blend::SrcAlpha || askedDst_ != gl::Blend::InvSrcAlpha) return false;
  // The alpha test must pass every full alpha, and only stage 0 may decide the alpha.
  if (askedAlphaTest_ && (askedAlphaRef_ < 0 || askedAlphaRef_ >= 255)) return false;
  if (device_.StageValue(1, gl::StageState::ColorOp) != gl::op::Disable) return false;
  // Only sprites drawn as they are: any tint or fade keeps them blended.
  for (int32_t i = 0; i < count; ++i)
    if (vertices[i].color != 0xFFFFFFFFu) return false;
  // Stage 0's current colour is the vertex colour, which is white.
  const auto full = [&](uint32_t arg) {
    if (arg == gl::arg::Texture) return solid || Stage0TextureOpaque();
    return arg == gl::arg::Diffuse || arg == gl::arg::Current;
  };
  const uint32_t op = device_.StageValue(0, gl::StageState::AlphaOp);
  const uint32_t arg1 = device_.StageValue(0, gl::StageState::AlphaArg1);
  const uint32_t arg2 = device_.StageValue(0, gl::StageState::AlphaArg2);
  switch (op) {
    case gl::op::SelectArg1: return full(arg1);
    case gl::op::SelectArg2: return full(arg2);
    case gl::op::Modulate: return full(arg1) && full(arg2);
    default: return false;
  }
}

void GlGraphics::UseOpaqueStates(bool opaque) {
  if (opaque == opaqueStates_) return;
  opaqueStates_ = opaque;
  device_.SetAlphaBlend(!opaque && askedBlend_);
  device_.SetAlphaTest(!opaque && askedAlphaTest_);
}

void GlGraphics::SetTransform(int32_t kind, const float matrix[16]) {
  if (kind >= kTransformTexture0 && kind <= kTransformTexture0 + 7) return;  // unused by 2D
  const gl::Transform t = kind == kTransformWorld        ? gl::Transform::World
                          : kind == kTransformProjection ? gl::Transform::Projection
                                                         : gl::Transform::View;
  device_.SetTransform(t, matrix);
}

void GlGraphics::SetViewport(const Viewport& vp) {
  if (deviceLost_) return;
  device_.SetViewport(static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.width),
                      static_cast<int>(vp.height));
}

void GlGraphics::DrawPrepared(const void* vertices, int32_t count, const gl::VertexLayout& layout, int32_t kind,
                              const uint16_t* indices, int32_t indexCount) {
  UseOpaqueStates(false);
  UseOwnStage0Texture();
  device_.Draw(vertices, count, layout, ToPrimitive(kind), indices, indexCount);
}

void GlGraphics::DrawArray(const ScreenVertex* vertices, int32_t n, int32_t kind) {
  if (n <= 0 || !vertices) return;
  primitivesThisFrame_ += PrimitiveCount(kind, n);
  ++drawCallsThisFrame_;
  // Sprites, glyphs and bones are triangle lists: those drawn with the same states in a row
  // reach GL as one draw.
  if (kind == kPrimTriangleList) {
    if (!pools_.GetVertexBuffer(static_cast<uint32_t>(n))) return;  // longer than any vertex buffer
    int32_t whole = n - n % 3;
    bool knownTexelOnPixel = false;  // found so in the atlas's own coordinates, which map keeps
    const gl::UvMap* map = ChooseStage0Texture(vertices, whole, knownTexelOnPixel);
    const bool solid = !map && CutToSolidPart(vertices, whole);
    // Every quad lay in the image's clear margins.
    if (whole == 0) return;
    // Blending costs the software rasteriser a read of every pixel it writes, and the alpha test
    // a test of each; a draw whose pixels all go down at full strength needs neither. Switching
    // them off and on ends the run of draws, which pays only for a large draw.
    UseOpaqueStates(DrawsOpaque(vertices, whole, solid) &&
                    (opaqueStates_ || CoversPixels(vertices, whole, kOpaqueRunPixels)));
    // Past a draw that does not lie texel on pixel, the rest of a run need not be looked at, unless
    // a long stretch of such draws can leave it.
    const bool texelOnPixel =
        device_.WantsTexelOnPixel() && (knownTexelOnPixel || Stage0TexelOnPixel(vertices, whole, map));
    device_.QueueTriangles(vertices, whole, gl::kScreenLayout, map, texelOnPixel, solid);
    return;
  }
  GlVertexBuffer* vb = pools_.GetVertexBuffer(static_cast<uint32_t>(n));
  if (!vb) return;
  UseOpaqueStates(false);
  UseOwnStage0Texture();
  vb->Fill(vertices, static_cast<uint32_t>(n));
  device_.DrawRange(vb->ArenaBase(), static_cast<int>(vb->FirstElement()), n, gl::kScreenLayout, ToPrimitive(kind));
}

void GlGraphics::DrawIndexedArray(const ScreenVertex* vertices, int32_t n, const uint16_t* indices, int32_t m,
                                  int32_t kind) {
  if (n <= 0 || m <= 0 || !vertices || !indices) return;
  primitivesThisFrame_ += PrimitiveCount(kind, m);
  ++drawCallsThisFrame_;
  GlVertexBuffer* vb = pools_.GetVertexBuffer(static_cast<uint32_t>(n));
  GlIndexBuffer* ib = pools_.GetIndexBuffer(static_cast<uint32_t>(m));
  if (!vb || !ib) return;
  if (const int32_t bad = FirstIndexOutOfRange(indices, m, n); bad >= 0) {
    LOG_ERROR("Unable to draw array : DX Error: "
              << "index " << indices[bad] << " out of range");
    return;
  }
  vb->Fill(vertices, static_cast<uint32_t>(n));
  ib->Fill(indices, static_cast<uint32_t>(m));
  DrawPrepared(vb->Data(), n, gl::kScreenLayout, kind, reinterpret_cast<const uint16_t*>(ib->Data()), m);
}

void GlGraphics::DrawIndexedArrayMultiTex(const ScreenVertex2* vertices, int32_t n, const uint16_t* indices, int32_t m,
                                          int32_t kind) {
  if (n <= 0 || m <= 0 || !vertices || !indices) return;
  if (FirstIndexOutOfRange(indices, m, n) >= 0) return;
  primitivesThisFrame_ += PrimitiveCount(kind, m);
  ++drawCallsThisFrame_;
  device_.SetStageState(1, gl::StageState::ColorOp, gl::op::BlendCurrentAlpha);
  device_.SetStageState(1, gl::StageState::ColorArg1, gl::arg::Current);
  device_.SetStageState(1, gl::StageState::ColorArg2, gl::arg::Texture);
  device_.SetStageState(1, gl::StageState::AlphaOp, gl::op::SelectArg2);
  device_.SetStageState(1, gl::StageState::AlphaArg1, gl::arg::Current);
  device_.SetStageState(1, gl::StageState::AlphaArg2, gl::arg::Texture);
  DrawPrepared(vertices, n, gl::kScreen2Layout, kind, indices, m);
  device_.BindTexture(0, 0);
  boundImage_[0] = nullptr;
  device_.SetStageState(1, gl::StageState::ColorOp, gl::op::Disable);
  device_.SetStageState(1, gl::StageState::AlphaOp, gl::op::Disable);
  for (int k : {kTsColorOp, kTsAlphaOp, kTsColorArg1, kTsColorArg2, kTsAlphaArg1, kTsAlphaArg2})
    stageCache_[1][k] = kUnknownStage;
}

void GlGraphics::DrawArray3D(const WorldVertex* vertices, int32_t n, int32_t kind) {
  if (n <= 0 || !vertices) return;
  primitivesThisFrame_ += PrimitiveCount(kind, n);
  ++drawCallsThisFrame_;
  DrawPrepared(vertices, n, gl::kWorldLayout, kind, nullptr, 0);
}

void GlGraphics::DrawIndexedArray3D(const WorldVertex* vertices, int32_t n, const uint16_t* indices, int32_t m,
                                    int32_t kind) {
  if (n <= 0 || m <= 0 || !vertices || !indices) return;
  if (FirstIndexOutOfRange(indices, m, n) >= 0) return;
  primitivesThisFrame_ += PrimitiveCount(kind, m);
  ++drawCallsThisFrame_;
  DrawPrepared(vertices, n, gl::kWorldLayout, kind, indices, m);
}

void GlGraphics::OnDeviceLost() {
  device_.BindTexture(0, 0);
  device_.BindTexture(1, 0);
  Graphics::OnDeviceLost();
  pools_.DestroyBufferSets();
}

std::unique_ptr<Image> GlGraphics::LoadImage(const std::string& fileName) {
  if (fileName.empty()) {
    LOG_WARNING("Trying to load texture, but no file-name given");
    return nullptr;
  }
  std::string name = fileName;
  if (name.size() <= 3 || name[name.size() - 4] != '.') {
    LOG_WARNING("Unable to find the file-type of image file " << name);
    return nullptr;
  }
  std::string ext = ToLowerAscii(name.substr(name.size() - 3));
  if (ext != "dds") {
    const std::string candidate = ToLowerAscii(name.substr(0, name.rfind('.'))) + ".DDS";
    if (vfs::FileSystem::Instance().FileExists(candidate)) {
      name = candidate;
      ext = "dds";
    }
  }
  std::unique_ptr<Image> image;
  if (ext == "tga" || ext == "bmp" || ext == "jpg" || ext == "png" || ext == "dds" || ext == "ddc" || ext == "tex") {
    image = std::make_unique<Image>();
  } else if (ext == "avi") {
    return LoadVideoImage(name);
  } else {
    return nullptr;
  }
  if (!image->Load(name)) return nullptr;
  return image;
}

std::unique_ptr<Image> GlGraphics::CreateImage(const uint8_t* bytes, uint32_t count) {
  auto image = std::make_unique<Image>();
  std::unique_ptr<GlSurface> surface = CreateSurface();
  surface->FromMemory(bytes, count);
  surface->LoadFromMemory();
  image->AdoptSurface(std::move(surface));
  return image;
}

std::unique_ptr<Image> GlGraphics::ComposeImage(int32_t width, int32_t height, const std::vector<ComposePart>& parts) {
  if (width <= 0 || height <= 0 || !device_.IsAttached() ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > gl::kMaxImagePixels)
    return nullptr;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (const ComposePart& part : parts) {
    if (!part.image) continue;
    if (auto* s = dynamic_cast<GlSurface*>(part.image->GetSurface()))
      s->Compose(pixels.data(), width, width, height, part.x, part.y);
  }
  const uint32_t tex = device_.CreateTexture(width, height, pixels.data());
  if (!tex) return nullptr;
  std::unique_ptr<GlSurface> surface = CreateSurface();
  surface->AdoptTexture(tex, width, height, gl::format::A8R8G8B8);
  auto image = std::make_unique<Image>();
  image->AdoptSurface(std::move(surface));
  return image;
}

void GlGraphics::KeepImageCacheReady(int32_t width, int32_t height) {
  if (device_.IsAttached()) device_.KeepSpareRenderTarget(width, height);
}

void GlGraphics::FinishDrawing() { device_.Finish(); }

bool GlGraphics::SetVerticalSync(bool on) {
  if (!on) {
    device_.SetSwapInterval(0);
    return false;
  }
  // A late frame is better shown at once than held a whole refresh, where the driver allows it.
  if (device_.SetSwapInterval(-1) || device_.SetSwapInterval(1)) {
    LOG_INIT("Vertical sync on");
    return true;
  }
  LOG_INIT("Vertical sync not offered by the driver");
  return false;
}

std::unique_ptr<ImageCache> GlGraphics::CreateImageCache(int32_t width, int32_t height, int32_t bits) {
  auto cache = std::make_unique<GlImageCache>(link_);
  cache->Create(width, height, bits);
  return cache;
}
