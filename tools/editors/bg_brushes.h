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
  // The preview is a still image.
  void Update(float) override {}
  // Painting happens on the release.
  void Press() override {}
  void Paint() override;
  bool Erase(const math::Vec2& position) override;
  // The background lies under every layer of elements; there is no layer to choose.
  void StepLayer(int) override {}
  void OnCtrl() override;
  // Tiles keep the size the scene's grid gives them.
  void OnShift() override {}
  void Drag(const math::Vec2&) override {}
  void Rotate(int n) override;
  void Pick(const std::string& resource) override;
  // The preview is drawn by the brush and never enters the scene.
  void WithdrawFromScene() override {}
  void ReturnToScene() override {}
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
  // Points are set on the release.
  void Press() override {}
  void Paint() override;
  bool Erase(const math::Vec2& position) override;
  // A path has no layer, no size, no turn and no picked resource: it is only its points.
  void StepLayer(int) override {}
  void OnCtrl() override {}
  void OnShift() override {}
  void Drag(const math::Vec2&) override {}
  void Rotate(int) override {}
  void Pick(const std::string&) override {}
  // The spline joins the scene only when the brush goes, so a snapshot never holds it.
  void WithdrawFromScene() override {}
  void ReturnToScene() override {}
  void MoveNode();

  BGScene* scene;
  math::SplineCache2D spline;
  int32_t selected = -1;
};

class WayPointBrush : public editor::EditorBrush {
 public:
  WayPointBrush(editor::EditorMain* owner, BGScene* edited);
  void Render(const math::Vec2& camera, float zoom) override;
  // The marker follows the pointer as it is drawn; nothing moves on its own.
  void Update(float) override {}
  // A waypoint is added on the release.
  void Press() override {}
  void Paint() override;
  bool Erase(const math::Vec2& position) override;
  // A waypoint is a bare point: no layer, size, turn or resource to set.
  void StepLayer(int) override {}
  void OnCtrl() override {}
  void OnShift() override {}
  void Drag(const math::Vec2&) override {}
  void Rotate(int) override {}
  void Pick(const std::string&) override {}
  // The brush holds nothing in the scene: each click adds a finished waypoint.
  void WithdrawFromScene() override {}
  void ReturnToScene() override {}

  BGScene* scene;
};

class PrefabSaveBrush : public editor::EditorBrush {
 public:
  PrefabSaveBrush(editor::EditorMain* owner, BGScene* edited);
  void Render(const math::Vec2& camera, float zoom) override;
  // The free corner follows the pointer as the rectangle is drawn.
  void Update(float) override {}
  // Corners are set on the release.
  void Press() override {}
  void Paint() override;
  // A right click while choosing the region must not delete what lies in it.
  bool Erase(const math::Vec2&) override { return true; }
  // The brush only copies what is placed: it has no layer, size, turn or resource of its own.
  void StepLayer(int) override {}
  void OnCtrl() override {}
  void OnShift() override {}
  void Drag(const math::Vec2&) override {}
  void Rotate(int) override {}
  void Pick(const std::string&) override {}
  // The rectangle is drawn by the brush and never enters the scene.
  void WithdrawFromScene() override {}
  void ReturnToScene() override {}

  BGScene* scene;
  math::Vec2 second{0.0f, 0.0f};
  math::Vec2 first{0.0f, 0.0f};
  bool firstSet = false;
};

}  // namespace background
