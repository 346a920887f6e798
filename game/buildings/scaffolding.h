// The yellow outline standing around a building while it is built, upgraded or demolished,
// and the bar that shows how far the work has come.
#pragma once

#include <cstdint>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"

class VDAObject;

class VDAScaffolding {
 public:
  enum Stage : int32_t { kNew = 0, kPutUp = 1, kStanding = 2, kTakenDown = 3, kGone = 4 };

  // The building it stands around: its footprint and island place the pieces.
  explicit VDAScaffolding(VDAObject* building);
  virtual ~VDAScaffolding();

  // Put up becomes standing and taken down becomes gone, each answering true.
  bool Advance();
  void GetState(int32_t& stage, int32_t& a, int32_t& b) const;
  // Stages come back from saved islands; one outside the known stages is logged and taken as
  // standing, so the work goes on and the outline comes down as usual.
  void SetStage(int32_t value);
  int32_t GetStage() const { return stage_; }
  void Animate(float dt);
  void DrawBack();
  void DrawFront();

  ui::UISprite front;
  ui::UISprite left;
  ui::UISprite right;

 private:
  bool Shown() const { return stage_ >= kPutUp && stage_ <= kTakenDown; }
  void DrawPiece(ui::UISprite& piece, int32_t column, int32_t row);

  VDAObject* building_;
  int32_t stage_ = kNew;
};

class VDAProgressBar {
 public:
  VDAProgressBar(const char* fullName, const char* emptyName);

  // Held to 0..1; a value that is not a number shows an empty bar.
  void SetFraction(float value);
  float GetFraction() const { return fraction_; }
  void Animate(float dt);
  void Render(const math::Vec2& camera);

  ui::UISprite empty;
  ui::UISprite full;
  math::Vec2 position{0.0f, 0.0f};  // world position of the bar's centre
  math::Vec2 size{0.0f, 0.0f};

 private:
  float fraction_ = 0.0f;
};
