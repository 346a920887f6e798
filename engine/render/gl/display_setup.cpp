// Display set-up around the device: initialisation, system report, wide-screen search, window.
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/render/gl/gl_graphics.h"

namespace gl = platform::gl;

namespace {
// Brings the OpenGL device up and down and fits the window and resolution to the display. Init
// attaches the device to an existing window and then writes the system report, which also fills
// the list of display modes and sets several device traits. The wide-screen search reads that
// list, so it has nothing to choose from until Init has succeeded. SetupWindow can switch between
// full screen and a window, and ReleaseDevice drops what depended on the context.
const char* YesNo(bool value) { return value ? "Yes" : "No"; }
}  // namespace

bool GlGraphics::Init() {
  LOG_INIT("Initializing OpenGL");
  // This text is logged when there is no window, because Attach is then not called and can't
  // supply its own error.
  std::string error = "no device window";
  if (!deviceWindow_ || !device_.Attach(deviceWindow_, error)) {
    LOG_FATAL("Unable to create the OpenGL context: " << error);
    return false;
  }
  LOG_INIT("OpenGL context created");
  LogSystemInfo();
  LOG_INIT("OpenGL initialized successfully");
  return true;
}

// Only what GL, SDL and the system report; the report goes out without line prefixes.
void GlGraphics::LogSystemInfo() {
  const gl::DeviceInfo& info = device_.Info();
  // OpenGL 2.1 with texture combiners does all the top card class draws; that class turns
  // texture filtering on.
  cardClass_ = 2;
  util::Log& log = util::Log::Instance();
  // The log's setting is saved here and put back near the end; a return added in between would
  // leave it switched off.
  const bool wasEnabled = log.enabled;
  log.enabled = false;
  LOG_INIT("------------------------------------------");
  LOG_INIT("SYSTEM INFORMATION");
  LOG_INIT("------------------------------------------");
  LOG_INIT("Device info");
  LOG_INIT(" - Renderer\t\t: " << info.renderer);
  LOG_INIT(" - Vendor\t\t: " << info.vendor);
  LOG_INIT(" - Version\t\t: " << info.version);
  int drawableWidth = 0, drawableHeight = 0;
  device_.DrawableSize(drawableWidth, drawableHeight);
  LOG_INIT(" - Drawable size\t: " << drawableWidth << "x" << drawableHeight);
  LOG_INIT(" - render targets (framebuffer objects) : " << YesNo(info.framebufferObjects));
  LOG_INIT(" - BGRA vertex colours : " << YesNo(info.bgraVertexColors));
  LOG_INIT("Texture info");
  LOG_INIT(" - Max texture size : [" << info.maxTextureSize << "x" << info.maxTextureSize << "]");
  const gl::SystemFacts facts = gl::QuerySystemFacts();
  LOG_INIT("System Info");
  LOG_INIT(" - CPU Count  : " << facts.cpuCount);
  LOG_INIT(" - OS Version : " << facts.osName);
  LOG_INIT(" - Total Physical RAM\t\t: " << facts.ramMegabytes << " MB");
  LOG_INIT("Viable Display Modes");
  displayModes_.clear();
  bool found32 = false;
  for (const gl::DisplayMode& m : gl::QueryDisplayModes()) {
    // A refresh rate of 0 means the rate is not known, so such a mode is kept, while a known 59 is
    // dropped.
    if (m.width < 640 || m.height < 480 || (m.refreshRate != 0 && m.refreshRate < 60)) continue;
    // Depths of 24 bits and more count as 32, all others as 16.
    const int bits = m.bitsPerPixel >= 24 ? 32 : 16;
    if (bits == 32) found32 = true;
    LOG_INIT(" - [" << m.width << " x " << m.height << " x " << bits << "] @ " << m.refreshRate);
    displayModes_.push_back(m);
  }
  const gl::DisplayMode desktop = gl::QueryDesktopMode();
  // 16 bits are chosen when modes were listed but none was deep enough, or when the desktop itself
  // runs at 16 or less. An empty list alone proves nothing, and a desktop depth of 0 is ignored as
  // unknown.
  backBuffer16_ = (!displayModes_.empty() && !found32) || (desktop.bitsPerPixel > 0 && desktop.bitsPerPixel <= 16);
  log.enabled = wasEnabled;
  // GL takes textures of any size and aspect.
  squareTexturesOnly_ = false;
}

// Looks for a wide mode that is at least gw by gh and at most dw by dh, preferring the height
// closest to gh. For a 1024x768 game on a 1920x1080 desktop, 1280x800 is 32 lines over and beats
// 1920x1080, which is 312 over; 1366x768 matches the height and ends the search at once.
WidescreenResult FindWidescreenResIn(const std::vector<gl::DisplayMode>& modes, int32_t gw, int32_t gh, int32_t dw,
                                     int32_t dh, bool forBackBuffer, int32_t systemWidth, int32_t systemHeight) {
  WidescreenResult r;
  int32_t best = 0xFFFF;
  for (const gl::DisplayMode& m : modes) {
    if (m.width > dw || m.height > dh || m.height <= 0) continue;
    // The limit is exclusive: 3:2 modes, at exactly 1.5, fail along with 4:3, while 16:10 passes
    // with 1.6.
    if (!(static_cast<float>(m.width) / static_cast<float>(m.height) > 1.5f)) continue;
    if (m.width < gw || m.height < gh) continue;
    if (m.height == gh) {
      r.nativeFound = true;
      r.width = m.width;
      r.height = m.height;
      LOG_COMMENT("Found Native Widescreen Res : " << m.width << "x" << m.height);
      LOG_COMMENT("Best Widescreen Res : " << r.width << "x" << r.height);
      return r;
    }
    // Strictly less, so of two modes with the same height the one listed first wins.
    if (m.height - gh < best) {
      r.width = m.width;
      r.height = m.height;
      best = m.height - gh;
      LOG_COMMENT("Found possible Widescreen Res : " << m.width << "x" << m.height);
    }
  }
  if (forBackBuffer) {
    // A back buffer needn't be a real display mode, so a candidate from the loop is overwritten:
    // the game's height is kept and the width follows the desktop's aspect, rounded down to a
    // multiple of 8. For 1920x1080 and a height of 768, 1365 becomes 1360.
    r.height = gh;
    const float aspect = dh > 0 ? static_cast<float>(dw) / static_cast<float>(dh) : 0.0f;
    r.width = (static_cast<int32_t>(aspect * static_cast<float>(gh)) / 8) * 8;
  } else if (best == 0xFFFF) {
    r.width = systemWidth;
    r.height = systemHeight;
  }
  LOG_COMMENT("Best Widescreen Res : " << r.width << "x" << r.height);
  return r;
}

void GlGraphics::FindWidescreenRes(int32_t& width, int32_t& height, bool forBackBuffer) {
  LOG_COMMENT("Detecting Widescreen Res" << (forBackBuffer ? " for backbuffer" : " for display"));
  const gl::DisplayMode desktop = gl::QueryDesktopMode();
  // A desktop size already stored in display_ sets the upper limit; the size queried now stands in
  // only where that is not positive. The fallback result uses the queried size in either case.
  const int32_t dw = display_.desktopWidth > 0 ? display_.desktopWidth : desktop.width;
  const int32_t dh = display_.desktopHeight > 0 ? display_.desktopHeight : desktop.height;
  display_.nativeWidescreenFound = false;
  const WidescreenResult r = FindWidescreenResIn(displayModes_, display_.gameWidth, display_.gameHeight, dw, dh,
                                                 forBackBuffer, desktop.width, desktop.height);
  display_.nativeWidescreenFound = r.nativeFound;
  width = r.width;
  height = r.height;
}

// Full screen is SDL's desktop full screen with the game area scaled into the largest
// centred rectangle; there is no display-mode switch to undo.
void GlGraphics::SetupWindow(int32_t width, int32_t height, bool fullscreen, bool firstTime) {
  if (fullscreen) {
    LOG_COMMENT("Setting up fullscreen parameters");
    // -1 marks the window position as unknown, so the next switch to windowed mode centres the
    // window again. While the position is known, a resize leaves the window where it is.
    windowX_ = windowY_ = -1;
    gl::SetWindowFullscreen(deviceWindow_, true);
  } else {
    LOG_COMMENT("Setting up windowed parameters");
    gl::SetWindowFullscreen(deviceWindow_, false);
    gl::SetWindowClientSize(deviceWindow_, width, height);
    if (windowX_ < 0 || windowY_ < 0) {
      gl::CenterWindow(deviceWindow_);
      gl::GetWindowPosition(deviceWindow_, windowX_, windowY_);
    }
  }
  // Without focus the window is not shown again, except at first set-up.
  if (display_.hasFocus || firstTime) gl::ShowWindow(deviceWindow_);
  // This comes last so that the device sees the window in its final size and mode.
  device_.OnResize();
}

void GlGraphics::UpdateScreenSize() { SetScreenSize(display_.gameWidth, display_.gameHeight); }

// The pools can go at any time, as they hold client memory only. Atlas records and the note of the
// atlas on stage 0 are cleared because they mean nothing once the context is gone. deviceLost_
// stays set afterwards, also after Shutdown.
bool GlGraphics::ReleaseDevice() {
  pools_.DestroyBufferSets();
  device_.Detach();
  atlases_.Forget();
  stage0Atlas_ = {};
  deviceLost_ = true;
  return true;
}

bool GlGraphics::Shutdown() {
  ReleaseDevice();
  return true;
}
