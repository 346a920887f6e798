// The popup shown when the island completes its level: the level's background fades in, the win
// text slides down, decorations rain down the screen; closing it opens the level summary.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/sprites/ui_sprite.h"
#include "game/screens/hud.h"
#include "game/screens/summary.h"

struct VDA_LEVEL_DATA;
class VDAVictoryPopup;

// Draws the popup's decorations as part of the panel, so they sit between its widgets.
class VDAVictoryUIHelper : public ui::UIWidget {
 public:
  static constexpr const char* kName = "_VDA_VICTORY_UI_HELPER";
  explicit VDAVictoryUIHelper(ui::UIWidget* owner);
  bool Render(bool force) override;

  VDAVictoryPopup* popup = nullptr;
};

class VDAVictoryPopup : public VDAUIPopup {
 public:
  static constexpr int32_t kStingLevelComplete = 1;
  static constexpr int32_t kDecorImages = 8;

  struct Decoration {
    ui::UISprite sprite;
    math::Vec2 position;  // top-left corner, screen fractions
    float fallSpeed = 0.0f;
    float spin = 0.0f;
    float angle = 0.0f;
  };

  VDAVictoryPopup(HudSource* island, VDAWinHost* host, const VDA_LEVEL_DATA* level);
  ~VDAVictoryPopup() override;

  void Open() override;
  void Close() override;
  void Update(float dt) override;
  bool IsDone() override;

  void LayoutText();
  void UpdateDecorations(float dt);
  void RenderDecorations();
  static void OnCloseClicked(VDAVictoryPopup* self);

  bool Leaving() const { return leaving_; }
  const std::vector<std::unique_ptr<Decoration>>& Decorations() const { return decorations_; }
  const math::Vec2& HomePosition() const { return home_; }

 private:
  ui::UIWidget* Container() const { return ui::ResolveWidget(container_); }
  bool ContainerMoving() const;

  VDAWinHost* host_;
  const VDA_LEVEL_DATA* level_;
  ui::WidgetHandle background_;
  ui::WidgetHandle container_;
  ui::WidgetHandle text_;
  ui::WidgetHandle closeButton_;
  ui::WidgetHandle helper_;
  math::Vec2 home_;
  bool leaving_ = false;
  std::vector<std::unique_ptr<Decoration>> decorations_;
  // The decoration images, made on the first wave and copied for each decoration after.
  std::vector<ui::UISprite> images_;
  math::Counter wave_;
};
