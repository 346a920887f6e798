// The background editor of a scene and its element brushes (decals, particle systems and
// biped animations that follow the pointer until placed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/scenes/bg_editor.h"
#include "tools/editors/editor_frame.h"

namespace background {

class BGElement;
class BGBiped;
class BGScene;

class BackgroundEditor : public editor::EditorMain {
 public:
  BackgroundEditor(BGScene* edited, const std::string& sceneFile);
  ~BackgroundEditor() override;

  // The kinds of elements that game code adds bring their own brush factories.
  void RegisterBrush(const std::string& name, int key, const editor::BrushFactory& factory) override;
  bool DeleteAt(const math::Vec2& position) override;
  // A left click with no brush chooses nothing: brushes come from their keys.
  bool ClickEmpty(const math::Vec2&) override { return false; }

  BGScene* scene;

 protected:
  // A snapshot's file is not the scene's own.
  void AfterSnapshotLoad() override;
};

// What differs between the kinds of element (Ctrl, Shift, Shift-drag, the picked resource, how
// a placement moves) stays pure here, so every element brush answers it for its own element.
class ElementBrush : public editor::EditorBrush {
 public:
  ElementBrush(editor::EditorMain* owner, BGScene* edited);
  ~ElementBrush() override;

  void Render(const math::Vec2& camera, float zoom) override;
  // The floating element follows the pointer as it is drawn.
  void Update(float) override {}
  // A placement happens on the release.
  void Press() override {}
  void Paint() override;
  bool Erase(const math::Vec2& position) override;
  void StepLayer(int n) override;
  void RotateStep(int n) override;
  void Rotate(int n) override;
  void WithdrawFromScene() override;
  void ReturnToScene() override;

  virtual void Reposition();
  virtual void Resort();
  // Makes the next floating element of the resource.
  virtual void Create(const std::string& resource) = 0;
  // Replaces the floating element (the old one is deleted).
  virtual void SetElement(std::unique_ptr<BGElement> created);
  // The element shows its movement while the second point of a placement is chosen.
  virtual bool LiveMotion() const = 0;
  // A placement takes two clicks: where, then which way it moves.
  virtual bool NeedsMotion() const = 0;

  BGScene* scene;
  BGElement* element = nullptr;  // in the scene's lists, deleted by the brush
  float rotation = 0.0f;
  float layer = 1.0f;
  math::Vec2 motionStart{0.0f, 0.0f};
  math::Vec2 motion{0.0f, 0.0f};
  bool inMotion = false;

 protected:
  // The floating element with its place and turn, as every Create sets them.
  void PlaceNew(std::unique_ptr<BGElement> created);
  void ApplyRotation();

 private:
  std::unique_ptr<BGElement> withdrawn_;
};

class DecalBrush : public ElementBrush {
 public:
  static constexpr int32_t kKinds = 6;
  DecalBrush(editor::EditorMain* owner, BGScene* edited);
  void OnCtrl() override;
  void OnShift() override;
  void Drag(const math::Vec2& delta) override;
  void AddAlpha(float x) override;
  void Pick(const std::string& resource) override { Create(resource); }
  void Create(const std::string& resource) override;
  bool LiveMotion() const override { return kind != 1; }
  bool NeedsMotion() const override { return kind != 0 && kind != 5; }

  int32_t kind = 0;
  bool additive = false;
};

class PartBrush : public ElementBrush {
 public:
  PartBrush(editor::EditorMain* owner, BGScene* edited);
  // A particle system has no kinds to cycle and no additive switch: its effect file says
  // how it looks.
  void OnCtrl() override {}
  void OnShift() override {}
  void Drag(const math::Vec2& delta) override;
  void Pick(const std::string& resource) override;
  void Create(const std::string& resource) override;
  // The effect file moves the particles; the system itself stays where it is placed.
  bool LiveMotion() const override { return false; }
  bool NeedsMotion() const override { return false; }
};

class BipedBrush : public ElementBrush {
 public:
  BipedBrush(editor::EditorMain* owner, BGScene* edited);
  void OnCtrl() override;
  // An animation has no additive switch, and its size is the animation's own.
  void OnShift() override {}
  void Drag(const math::Vec2&) override {}
  void Pick(const std::string& resource) override;
  void Create(const std::string& resource) override;
  // The animation moves its own bones; the biped stays where it is placed.
  bool LiveMotion() const override { return false; }
  bool NeedsMotion() const override { return false; }

  BGBiped* biped = nullptr;
};

// The name of a decal kind as the help line shows it.
const char* DecalKindName(int32_t kind);

}  // namespace background
