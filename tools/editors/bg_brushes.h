// The brushes of the background editor that place no element: the background image or its
// tiles, spline paths, waypoints, and prefabs copied out of the scene.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/base/math/math_spline.h"
#include "engine/sprites/ui_sprite.h"
#include "tools/editors/editor_frame.h"

namespace background {

class BGScene;

class BackgroundBrush : public editor::EditorBrush {
 public:
  BackgroundBrush(editor::EditorMain* owner, BGScene* edited);
  void Render(const math::Vec2& camera, float zoom) override;
  void Paint() override;
  bool Erase(const math::Vec2& position) override;
  void OnCtrl() override;
  void Rotate(int n) override;
  void Pick(const std::string& resource) override;
  virtual void SetImage(const std::string& resource);

  BGScene* scene;
  ui::UISprite preview;
  int32_t rotation = 0;
  bool allTiles = false;

 private:
  bool picked_ = false;
  // The tile under the pointer; false outside the grid.
  bool TileUnderPointer(int32_t* column, int32_t* row) const;
};

class SplineBrush : public editor::EditorBrush {
 public:
  SplineBrush(editor::EditorMain* owner, BGScene* edited);
  // A spline of two points or more becomes a path of the scene.
  ~SplineBrush() override;
  void Render(const math::Vec2& camera, float zoom) override;
  // A grabbed point follows the pointer.
  void Update(float dt) override;
  void Paint() override;
  bool Erase(const math::Vec2& position) override;
  void MoveNode();

  BGScene* scene;
  math::SplineCache2D spline;
  int32_t selected = -1;
};

class WayPointBrush : public editor::EditorBrush {
 public:
  WayPointBrush(editor::EditorMain* owner, BGScene* edited);
  void Render(const math::Vec2& camera, float zoom) override;
  void Paint() override;
  bool Erase(const math::Vec2& position) override;

  BGScene* scene;
};

class PrefabSaveBrush : public editor::EditorBrush {
 public:
  PrefabSaveBrush(editor::EditorMain* owner, BGScene* edited);
  void Render(const math::Vec2& camera, float zoom) override;
  void Paint() override;
  bool Erase(const math::Vec2&) override { return true; }

  BGScene* scene;
  math::Vec2 second{0.0f, 0.0f};
  math::Vec2 first{0.0f, 0.0f};
  bool firstSet = false;
};

}  // namespace background
