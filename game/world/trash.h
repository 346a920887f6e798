// Litter and crops: small objects lying on single tiles of the island.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/base/math/math_counter.h"
#include "engine/sprites/ui_sprite.h"
#include "game/world/map_object.h"

class VDAGlade;
struct VDAResourceData;

// The particle burst or trail an object draws with it; a file-backed one in the game, a
// recording one in tests.
class ObjectEffect {
 public:
  virtual ~ObjectEffect() = default;
  virtual void EmitAt(const math::Vec2& position) = 0;
  virtual void Generate(float dt, const math::Vec2& origin) = 0;
  virtual void Update(float dt) = 0;
  virtual void Render(const math::Vec2& camera) = 0;
  // Particles still alive in any group.
  virtual bool HasLiveParticles() const = 0;
};
// The effect of a particle file; an unreadable file gives an effect that shows nothing.
std::unique_ptr<ObjectEffect> LoadObjectEffect(const std::string& file);

class VDATrash : public VDAObject {
 public:
  static constexpr const char* kEffectFile = "effects/trash_remove.p2d";
  VDATrash(VDAGlade* island, std::unique_ptr<ObjectEffect> effect = nullptr);
  ~VDATrash() override;

  void Update(float dt) override;
  void Render(const math::Vec2& camera) override;
  void RenderHoverHighlight(const math::Vec2& camera) override { Render(camera); }
  void RenderSelectHighlight(const math::Vec2& camera) override { Render(camera); }
  void OnClick() override;
  void GetBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const override;
  int32_t GetDepthKey() const override { return -1; }
  bool IsFlat() const override { return true; }
  bool IsClickable() const override { return !pickedUp; }

  void SetTile(int32_t x, int32_t y);
  void UpdateSpritePos(const math::Vec2& camera);
  bool IsAlive() const;

  ui::UISprite sprite;
  std::unique_ptr<ObjectEffect> removeEffect;
  float alpha = 1.0f;
  bool pickedUp = false;

 private:
  VDAGlade* island_;
};

class VDAPlant : public VDAObject {
 public:
  static constexpr const char* kEffectFile = "effects/growing.p2d";
  // Refuse a crop name without a resource record (logged) through Create; the constructor
  // expects one.
  static std::unique_ptr<VDAPlant> Create(VDAGlade* island, const std::string& crop,
                                          std::unique_ptr<ObjectEffect> effect = nullptr);
  VDAPlant(VDAGlade* island, const VDAResourceData& record, std::unique_ptr<ObjectEffect> effect);

  void Update(float dt) override;
  void Render(const math::Vec2& camera) override;
  void OnClick() override;
  void GetBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const override;
  void Plant();

  int32_t stage = 0;
  math::Counter stageTimer{12.0f};
  std::array<ui::UISprite, 6> stageSprites;
  ui::UISprite seedSprite;
  const VDAResourceData* resource;
  std::unique_ptr<ObjectEffect> growEffect;
  bool seed = false;

 private:
  ui::UISprite& Shown() { return seed ? seedSprite : stageSprites[static_cast<size_t>(stage)]; }
  const ui::UISprite& Shown() const { return seed ? seedSprite : stageSprites[static_cast<size_t>(stage)]; }
  VDAGlade* island_;
};
