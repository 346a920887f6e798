// SWF movies in the user interface: the driver that sets up the SWF player with the
// engine's callbacks and handlers, and one playing movie drawn into a screen rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "platform/swf/player.h"

class FlashRenderHandler;

// The sound handler comes from the audio layer, which the renderer cannot see; the
// application installs the factory. Without one, movies play silently.
using FlashSoundHandlerFactory = std::function<std::unique_ptr<swf::SoundHandler>()>;
void SetFlashSoundHandlerFactory(FlashSoundHandlerFactory factory);

// The mouse as the input layer sees it: position in fractions of the game area.
struct FlashMouseState {
  float x = 0, y = 0;
  bool left = false, right = false;
};
// Installed by the layer that owns input; without one the mouse rests at (0, 0), released.
void SetFlashMouseSource(std::function<FlashMouseState()> source);

class FlashDriver {
 public:
  FlashDriver() = default;
  ~FlashDriver();
  FlashDriver(const FlashDriver&) = delete;
  FlashDriver& operator=(const FlashDriver&) = delete;

  // Registers the callbacks, makes and installs both handlers and creates the player.
  void Init();
  // Null when there is no player or the movie cannot be loaded.
  std::shared_ptr<swf::Root> LoadMovie(const std::string& file);
  // Deletes both handlers, uninstalls them and drops the player.
  void Shutdown();

  FlashRenderHandler* RenderHandler() const { return renderHandler_.get(); }
  swf::SoundHandler* SoundHandler() const { return soundHandler_.get(); }

 private:
  std::unique_ptr<swf::SoundHandler> soundHandler_;
  std::unique_ptr<FlashRenderHandler> renderHandler_;
  std::shared_ptr<swf::Player> player_;
};

// The driver movies load through (the user interface's); not owned.
void SetFlashDriver(FlashDriver* driver);
FlashDriver* GetFlashDriver();

class FlashMovie {
 public:
  using EndHook = void (*)(FlashMovie* movie, uint32_t user);

  FlashMovie() = default;
  ~FlashMovie() = default;
  FlashMovie(const FlashMovie&) = delete;
  FlashMovie& operator=(const FlashMovie&) = delete;

  // Loads from disk through the current driver; the new movie replaces the old one.
  bool Load(const std::string& file);
  void Update(float seconds);
  // Position and size in fractions of the game area.
  void Display(const math::Vec2& position, const math::Vec2& size);
  void Unload();

  swf::Root* Movie() const { return movie_.get(); }
  const std::string& FileName() const { return fileName_; }
  void SetEndHook(EndHook hook, uint32_t user) {
    endHook_ = hook;
    endUser_ = user;
  }

  float timeScale = 1.0f;
  bool paused = false;
  bool looping = true;

 private:
  std::shared_ptr<swf::Root> movie_;
  std::string fileName_;
  EndHook endHook_ = nullptr;
  uint32_t endUser_ = 0;
};
