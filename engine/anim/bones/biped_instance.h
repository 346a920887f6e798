// One playing bone animation: a sprite per bone, sampled between keys and drawn as textured
// bands in sort-key order, mirrored, scaled and tinted as its owner sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"

namespace bones {

struct BipedAnimation;
struct BipedBone;

struct BoneSprite {
  uint32_t Hash = 0;
  std::string Name;
  ui::UISprite Sprite;
  float SortL = 0.0f;
  float SortR = 0.0f;
  const BipedBone* Bone = nullptr;  // the library's; null while the animation lacks the bone
};

// Where the debug shapes of ShowBoneDebug go; registered by the layer that owns debug drawing.
// Positions are screen fractions.
class BoneDebugDraw {
 public:
  virtual ~BoneDebugDraw() = default;
  virtual void AddLine2D(const math::Vec2& a, const math::Vec2& b, uint32_t colour) = 0;
  virtual void AddBox2D(const math::Vec2& a, const math::Vec2& b, uint32_t colour) = 0;
};

class BipedInstance {
 public:
  BipedInstance() = default;
  ~BipedInstance();
  BipedInstance(const BipedInstance&) = delete;
  BipedInstance& operator=(const BipedInstance&) = delete;

  // True when the library holds the animation; without force, the name last set (ignoring
  // case) changes nothing and gives false.
  bool SetAnimation(const std::string& name, bool force);
  void RefreshBoneImages();
  void SetMirrored(bool mirrored);
  // False when the frame index wrapped in this step.
  bool Update(float dt);
  void Render(const math::Vec2& offset);
  void GetAnimationBox(math::Vec2& min, math::Vec2& max) const;
  float GetDuration() const;
  // Relative to Pos, in key units (x in screen widths times height / width).
  bool GetBounds(math::Vec2& min, math::Vec2& max) const;
  // The point in screen fractions against the bands as Render(0, 0) draws them.
  bool HitTest(const math::Vec2& point) const;
  void UnloadImages();
  void Clear();

  // The bone's offset and direction at Time, scaled and mirrored, in key units; false (both
  // zero) for a sprite without a bone or a bone without keys.
  bool ComputeBonePose(const BoneSprite& sprite, math::Vec2& position, math::Vec2& direction) const;
  const std::vector<std::unique_ptr<BoneSprite>>& GetBoneSprites() const { return BoneSprites; }
  bool IsMirrored() const { return Mirrored; }

  static bool ShowBoneDebug;
  // Not owned; null draws no debug shapes.
  static void SetDebugDraw(BoneDebugDraw* sink);

  std::vector<std::unique_ptr<BoneSprite>> BoneSprites;
  math::Vec2 Pos{0.5f, 0.9f};
  const BipedAnimation* Animation = nullptr;
  float Time = 0.0f;  // frames; kept within one loop of the animation
  std::string AnimationName;
  bool Mirrored = false;
  float Scale = 1.0f;
  float FramesPerSecond = 30.0f;
  uint32_t Colour = 0xFFFFFFFFu;

 private:
  void RebuildBoneSprites();
  void SortBoneSprites();
  // Time within [0, FrameCount); 0 without a playable animation.
  float LoopTime() const;
  // The band's start and end in screen fractions, as drawn at Pos - offset.
  void BandEnds(const BoneSprite& sprite, const math::Vec2& offset, math::Vec2& start, math::Vec2& end) const;
  void DrawBone(BoneSprite& sprite, const math::Vec2& offset);
};

}  // namespace bones
