// The placed things of a background scene: decals with simple motion laws, animated
// bipeds and particle systems, each saved as one table of the scene file.
#pragma once

#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "platform/lua/script_kit.h"

class WriteLua;

namespace part2d {
class Part2D;
}
namespace bones {
class BipedInstance;
}

namespace background {

class BGScene;

enum BGElementKind {
  kPartSys = 0,
  kDecal = 1,
  kUVDecal = 2,
  kBobDecal = 3,
  kRotDecal = 4,
  kGlowDecal = 5,
  kPanDecal = 6,
  kBiped = 7,
  kCustom = 9,
  kUnknown = 10,
};

class BGElement {
 public:
  explicit BGElement(BGScene* scene);
  virtual ~BGElement();
  BGElement(const BGElement&) = delete;
  BGElement& operator=(const BGElement&) = delete;

  virtual void Render(const math::Vec2& camera, float zoom) = 0;
  virtual void DrawBounds(const math::Vec2& camera, float zoom);
  virtual void Update(float dt);
  virtual void Load(const luakit::Object& table);
  virtual void Save(WriteLua& writer);
  virtual void ComputeCullRadius();
  virtual void UnloadImages();
  virtual void Restart();
  virtual bool UsesImage(const std::string& text) const;
  virtual std::string GetResourceName() const;
  virtual void CopyFrom(const BGElement& other);

  // The centre on screen.
  math::Vec2 ScreenPos(const math::Vec2& camera, float zoom) const;
  bool IsVisible(const math::Vec2& camera, float zoom) const;
  bool Contains(const math::Vec2& point) const;
  bool Overlaps(const math::Vec2& a, const math::Vec2& b) const;
  void Restore();
  // Null when the kind cannot be made (a custom kind no longer registered).
  std::unique_ptr<BGElement> Clone() const;
  // The kind name for codes 0 to 7, the custom name otherwise.
  std::string TypeName() const;

  std::string CustomName;
  int Type = kUnknown;
  BGScene* Scene;
  math::Vec2 Pos{0.0f, 0.0f};
  math::Vec2 Size{0.0f, 0.0f};
  math::Vec2 Dir{0.0f, 0.0f};
  math::Vec2 StartPos{0.0f, 0.0f};
  math::Vec2 CullRadius;
  float Sort = 0.0f;
  float Rotation = 0.0f;
  bool Pickable = true;
  struct SavedState {
    math::Vec2 Pos, Size, Dir, StartPos;
    float Sort = 0.0f;
    float Rotation = 0.0f;
  } Saved;
  bool HasSaved = false;
};

class BGDecal : public BGElement {
 public:
  explicit BGDecal(BGScene* scene);

  void Render(const math::Vec2& camera, float zoom) override;
  void Update(float dt) override;
  void Load(const luakit::Object& table) override;
  void Save(WriteLua& writer) override;
  void UnloadImages() override;
  void Restart() override;
  bool UsesImage(const std::string& text) const override;
  std::string GetResourceName() const override;
  void CopyFrom(const BGElement& other) override;
  virtual void SetSprite(const std::string& name);

  bool Additive = false;
  ui::UISprite Sprite;
  std::string SpriteImg;
  float Phase;
  float Alpha = 1.0f;
  float SavedAlpha = 1.0f;
  bool SavedAdditive = false;

 protected:
  // Draws centred on the screen position, shifted by offset.
  void DrawSprite(const math::Vec2& camera, float zoom, const math::Vec2& offset, bool setAdditive);
};

class BGPanDecal : public BGDecal {
 public:
  explicit BGPanDecal(BGScene* scene);
  void Update(float dt) override;
};

class BGRotDecal : public BGDecal {
 public:
  explicit BGRotDecal(BGScene* scene);
  void Update(float dt) override;
};

class BGBobDecal : public BGDecal {
 public:
  explicit BGBobDecal(BGScene* scene);
  void Update(float dt) override;
  void Render(const math::Vec2& camera, float zoom) override;
};

class BGUVDecal : public BGDecal {
 public:
  explicit BGUVDecal(BGScene* scene);
  void Update(float dt) override;
  void Render(const math::Vec2& camera, float zoom) override;
};

class BGGlowDecal : public BGDecal {
 public:
  explicit BGGlowDecal(BGScene* scene);
  void Update(float dt) override;
  void Render(const math::Vec2& camera, float zoom) override;
};

class BGBiped : public BGElement {
 public:
  explicit BGBiped(BGScene* scene);
  ~BGBiped() override;

  void Render(const math::Vec2& camera, float zoom) override;
  void Update(float dt) override;
  void Load(const luakit::Object& table) override;
  void Save(WriteLua& writer) override;
  void ComputeCullRadius() override;
  void UnloadImages() override;
  void Restart() override;
  std::string GetResourceName() const override;
  void CopyFrom(const BGElement& other) override;
  virtual void SetBiped(const std::string& name);

  bones::BipedInstance* Instance = nullptr;  // owned, through the biped link
  std::string Biped;

 private:
  void DropInstance();
};

class BGPartSys : public BGElement {
 public:
  explicit BGPartSys(BGScene* scene);
  ~BGPartSys() override;

  void Render(const math::Vec2& camera, float zoom) override;
  void Update(float dt) override;
  void Load(const luakit::Object& table) override;
  void Save(WriteLua& writer) override;
  void Restart() override;
  std::string GetResourceName() const override;
  void CopyFrom(const BGElement& other) override;
  virtual void SetPartSys(const std::string& name);

  part2d::Part2D* System = nullptr;  // from the particle cache, given back on change and death
  std::string PartSys;

 private:
  void DropSystem();
};

// "unknown" for codes outside 0 to 7.
std::string ElementTypeName(int code);
// Case-insensitive; kUnknown for names not in the table.
int ElementTypeFromName(const std::string& name);
// Null when the name makes nothing.
std::unique_ptr<BGElement> CreateElement(BGScene* scene, const std::string& typeName);
// Null unless the value is a table whose "Type" names a kind that can be made.
std::unique_ptr<BGElement> LoadElement(BGScene* scene, const luakit::Object& table);

}  // namespace background
