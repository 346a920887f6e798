/*
 * Connects the SWF player to the engine and plays single movies through it. The sound factory has
 * to be in place before FlashDriver::Init, which registers the callbacks, installs the handlers
 * and creates the player. FlashMovie::Load asks the current driver for a movie; Update then passes
 * it the mouse and the elapsed time, and Display draws it into a rectangle of the game area.
 */
#include "engine/render/flash_movie.h"

#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/render/flash_render_handler.h"
#include "engine/render/graphics.h"

namespace {

FlashSoundHandlerFactory g_soundFactory;
std::function<FlashMouseState()> g_mouseSource;
FlashDriver* g_driver = nullptr;

// Movies come from the disk only, never from the archive.
std::unique_ptr<swf::File> OpenMovieFile(const char* name) { return swf::File::Open(name, "rb"); }

// Commands from a movie are only logged; null strings become empty text before they reach the log.
void OnFsCommand(swf::Root*, const char* command, const char* argument) {
  LOG_COMMENT("fs_callback: '");
  LOG_COMMENT("   Command  : " << (command ? command : ""));
  LOG_COMMENT("   Argument : " << (argument ? argument : ""));
}

void OnPlayerLog(bool isError, const char* message) {
  if (!message) return;
  // Trailing line breaks are cut, so that a player message does not leave blank log lines.
  std::string text = message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (isError)
    LOG_ERROR(text);
  else
    LOG_COMMENT(text);
}

}  // namespace

void SetFlashSoundHandlerFactory(FlashSoundHandlerFactory factory) { g_soundFactory = std::move(factory); }
void SetFlashMouseSource(std::function<FlashMouseState()> source) { g_mouseSource = std::move(source); }
void SetFlashDriver(FlashDriver* driver) { g_driver = driver; }
FlashDriver* GetFlashDriver() { return g_driver; }

FlashDriver::~FlashDriver() { Shutdown(); }

void FlashDriver::Init() {
  swf::RegisterFileOpenerCallback(OpenMovieFile);
  swf::RegisterFsCommandCallback(OnFsCommand);
  swf::RegisterLogCallback(OnPlayerLog);
  Graphics* graphics = GetGraphics();
  renderHandler_.reset(graphics ? graphics->CreateFlashRenderHandler() : nullptr);
  soundHandler_ = g_soundFactory ? g_soundFactory() : nullptr;
  swf::SetRenderHandler(renderHandler_.get());
  swf::SetSoundHandler(soundHandler_.get());
  player_ = std::make_shared<swf::Player>();
}

std::shared_ptr<swf::Root> FlashDriver::LoadMovie(const std::string& file) {
  if (!player_) return nullptr;
  return player_->LoadFile(file.c_str());
}

void FlashDriver::Shutdown() {
  // Handlers installed since by someone else are left alone. The player's pointers are cleared
  // before the objects are freed, or they would dangle.
  if (swf::GetSoundHandler() == soundHandler_.get()) swf::SetSoundHandler(nullptr);
  if (swf::GetRenderHandler() == renderHandler_.get()) swf::SetRenderHandler(nullptr);
  soundHandler_.reset();
  renderHandler_.reset();
  player_.reset();
  if (g_driver == this) g_driver = nullptr;
}

bool FlashMovie::Load(const std::string& file) {
  std::shared_ptr<swf::Root> movie = g_driver ? g_driver->LoadMovie(file) : nullptr;
  // A failed load also lets the previous movie go.
  movie_ = movie;
  if (!movie_) {
    LOG_ERROR("Can't create a movie Instance from flash file " << file);
    return false;
  }
  fileName_ = file;
  return true;
}

void FlashMovie::Update(float seconds) {
  if (!movie_ || paused) return;
  const FlashMouseState mouse = g_mouseSource ? g_mouseSource() : FlashMouseState{};
  // The fractions become game area pixels: 0.5 of a width of 800 is 400. Either button counts as
  // pressed.
  movie_->NotifyMouseState(static_cast<int>(g_screenWidth * mouse.x), static_cast<int>(g_screenHeight * mouse.y),
                           (mouse.left || mouse.right) ? 1 : 0);
  movie_->Advance(seconds * timeScale);
  // Frames count from 0, so a movie of 10 frames ends at frame 9. The hook runs for looping movies
  // too, after the rewind, and on each update that finds the movie on its last frame.
  if (movie_->GetCurrentFrame() + 1 == movie_->GetRootMovie()->GetFrameCount()) {
    if (looping) movie_->GotoFrame(0);
    if (endHook_) endHook_(this, endUser_);
  }
}

void FlashMovie::Display(const math::Vec2& p, const math::Vec2& s) {
  // A rectangle that leaves the game area is not drawn at all, rather than cut: x 0.5 with width
  // 0.6 reaches 1.1.
  if (p.x + s.x > 1.0f || p.y + s.y > 1.0f || p.x < 0.0f || p.y < 0.0f) return;
  Graphics* graphics = GetGraphics();
  if (movie_ && graphics) {
    const float w = graphics->ScreenWidth(), h = graphics->ScreenHeight();
    movie_->SetDisplayViewport(static_cast<int>(p.x * w) + g_letterboxX, static_cast<int>(p.y * h) + g_letterboxY,
                               static_cast<int>(s.x * w), static_cast<int>(s.y * h));
    movie_->SetBackgroundAlpha(0);
    movie_->Display();
  }
  if (graphics) graphics->SetDefaultStates();
}

void FlashMovie::Unload() {
  fileName_.clear();
  movie_.reset();
}
