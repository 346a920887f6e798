// The trophy screen: the game's trophies as buttons, the hovered one named and enlarged, earned
// trophies announced one at a time through the script's popup, then flown from the middle of the
// screen into their places.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/math/math_counter.h"
#include "engine/sprites/ui_sprite.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/screens/menu_state.h"

class VDATrophies;

class VDATrophyState : public VDAMenuState {
 public:
  static constexpr int32_t kTrophies = 36;
  // A trophy's value in the profile as this screen reads it: below kAnnounced not yet shown here,
  // kAnnounced waiting for its flight, from kShown on in its place.
  static constexpr int32_t kAnnounced = 2;
  static constexpr int32_t kShown = 3;
  static constexpr float kFallTime = 0.4f;
  static constexpr float kPhaseTime = 1.0f;
  static constexpr int32_t kPopParticles = 25;

  struct DisplayEntry {
    int32_t id = 0;
    ui::WidgetHandle widget;
    ui::UISprite sprite;
    float progress = 0.0f;
    int32_t phase = 0;
  };

  // trophies: the records and the profile's values (null: the game's).
  VDATrophyState(gameflow::ScreenCamera* camera, const std::string& panelFile, const std::string& enterScript,
                 const std::string& exitScript, VDATrophies* trophies = nullptr);
  ~VDATrophyState() override;

  bool Enter() override;
  bool Update(float dt) override;
  bool RenderAfterUI() override;

  void RefreshTrophies();
  void BuildDisplayQueue();

  const std::vector<DisplayEntry>& DisplayQueue() const { return queue_; }
  bool WaitingForPopup() const { return waitingForPopup_; }
  ui::UIWidget* TrophyWidget(int32_t slot) const { return ui::ResolveWidget(widgets_[static_cast<size_t>(slot)]); }
  ui::UIWidget* Hovered() const { return ui::ResolveWidget(hovered_); }
  float HoverTime() const { return hoverTime_; }
  const ui::UISprite& HoverSprite() const { return hoverMain_; }
  const part2d::Part2D& DisplayEffect() const { return displayEffect_; }
  const part2d::Part2D& PopEffect() const { return popEffect_; }

 private:
  VDATrophies& Trophies() const;
  int32_t Value(int32_t slot) const;
  void SetValue(int32_t slot, int32_t value);
  ui::UIWidget* Screen() const { return ui::ResolveWidget(screen_); }
  bool PopupShowing();
  void AdvanceQueue(float dt);
  void Hover(float dt);
  void PopBurst(ui::UIWidget* widget);
  void ShowIdleText();

  VDATrophies* trophies_;
  ui::WidgetHandle screen_;
  ui::WidgetHandle title_;
  ui::WidgetHandle description_;
  std::array<ui::WidgetHandle, kTrophies> widgets_{};
  ui::WidgetHandle popup_;
  part2d::Part2D displayEffect_;
  part2d::Part2D popEffect_;
  bool waitingForPopup_ = false;
  math::Counter popupTimer_{1.0f};
  std::vector<DisplayEntry> queue_;
  ui::UISprite hoverMain_;
  ui::UISprite hoverShadow_;
  ui::WidgetHandle lastHovered_;
  ui::WidgetHandle hovered_;
  float hoverTime_ = 0.0f;
};
