// BootLoader: the splash pages played at start-up, before anything else loads: full-screen
// pictures or videos, each faded in, held and faded out, optionally with a sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/services/input/input.h"
#include "engine/core/base/math/math_counter.h"
#include "engine/sprites/ui_sprite.h"

class AVI;
class FramePacer;
class WindowHandler;

class BootLoader : public input::KeyboardListener, public input::MouseListener {
 public:
  struct Page {
    float stayTime = 3.0f;
    float fadeIn = 1.0f;
    float fadeOut = 1.0f;
    std::string imageName;
    ui::UISprite picture;
    AVI* video = nullptr;  // the renderer's; released through it
    std::string soundName;
    audio::Handle sound = 0;
    bool allowSkip = true;
  };

  // handler: pumped for messages each update (null: no pumping); audio: plays the pages'
  // sounds (null: silent); pacer: holds Run's frames to the display's pace where the swap does not
  // wait (null: unpaced). None is owned.
  BootLoader(bool skippable, WindowHandler* handler, audio::Audio* audio, FramePacer* pacer);
  ~BootLoader() override;
  BootLoader(const BootLoader&) = delete;
  BootLoader& operator=(const BootLoader&) = delete;

  // Reads the array "Pages" of a script file; unusable entries are left out.
  void Load(const std::string& file);
  // One step of the sequence, on the frame timer's time.
  void Update();
  void Render();
  // Plays the sequence to its end, or until the window is asked to quit.
  void Run();

  bool IsDone() const { return done_; }
  // The page shown (-1 before the first).
  int32_t CurrentIndex() const { return current_; }
  const Page* CurrentPage() const;
  const std::vector<std::unique_ptr<Page>>& Pages() const { return pages_; }
  bool IsSkipping() const { return skipping_; }
  // The opacity Render draws the current page with.
  float Alpha() const;
  const math::Counter& FadeInTimer() const { return fadeInTimer_; }
  const math::Counter& StayTimer() const { return stayTimer_; }
  const math::Counter& FadeOutTimer() const { return fadeOutTimer_; }

  // Skips the current page when it and the loader allow it.
  void Skip();

  void OnKeyUp(const input::KeyInfo& key) override;
  void OnButtonUp(const input::MouseButton& button, const math::Vec2& position) override;

  bool pumpMessages = true;

 private:
  void AddPage(std::unique_ptr<Page> page, const std::string& videoName);
  void StartPage(int32_t index);
  void RenderPage(const Page& page, float alpha);

  std::vector<std::unique_ptr<Page>> pages_;
  int32_t current_ = -1;
  math::Counter fadeInTimer_;
  math::Counter stayTimer_;
  math::Counter fadeOutTimer_;
  bool skippable_;
  bool done_ = false;
  bool skipping_ = false;
  WindowHandler* handler_;
  audio::Audio* audio_;
  FramePacer* pacer_;
};
