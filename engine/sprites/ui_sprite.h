// The engine's drawable image record: a plain image file or a named, possibly animated
// sprite of the sprite set, with its own placement, UVs, colour, blend and hit mask.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "engine/render/graphics.h"

class Image;
struct AlphaMap;

namespace ui {

class SpriteInstance;

// One alpha byte per texel of the image, rows from the top.
using HitMask = AlphaMap;

// A value: copies share the own image and the hit mask, which go when the last holder
// lets them go. A sprite-set sprite's image belongs to the set and is always read through
// the set's instance, never cached, since the instance may drop and reload it.
class UISprite {
 public:
  UISprite();
  ~UISprite();
  UISprite(const UISprite&);
  UISprite& operator=(const UISprite&);

  void Release();
  bool HasImage() const { return image_ != nullptr || spriteInstance_ != nullptr; }
  void LoadImage(const std::string& name);
  void ReloadImage();
  // True when the sprite shows an image afterwards; a name whose image cannot be loaded
  // gives false with a log line.
  bool Create(const std::string& name, const math::Vec2& uvMinIn, const math::Vec2& uvMaxIn, bool additiveIn);
  // Create for a name already looked up in the sprite set: found is SpriteSet::Get().GetSprite(name)
  // (null: no sprite has it) taken while the set's Generation() is still the same.
  bool CreateFound(SpriteInstance* found, const std::string& name, const math::Vec2& uvMinIn, const math::Vec2& uvMaxIn,
                   bool additiveIn);
  bool CreateMask();
  bool HasMask() const { return hitMask_ != nullptr; }

  // The scale argument is ignored: callers pass 1.
  void SetRect(const math::Vec2& positionIn, const math::Vec2& sizeIn, float rotationIn, float scale,
               uint32_t colourIn);
  // The image's extent at that scale in screen fractions (one frame of a sprite-set sprite,
  // scale not applied); the sprite's own size when it has no image.
  math::Vec2 GetSize(float scale) const;
  math::Vec2 GetNativeSize() const;

  bool Animate(float dt);
  float GetAnimLength() const;
  void SetAnimTime(float seconds) { animTime = seconds; }
  float GetAnimTime() const { return animTime; }
  void SetAnimProgress(float fraction) { animTime = fraction * GetAnimLength(); }

  bool Render();
  bool RenderRotated();
  bool RenderClipped(const math::Vec2& clipMin, const math::Vec2& clipMax);
  // Six vertices each into out.
  int32_t BuildQuad(ScreenVertex* out) const;
  int32_t BuildClippedQuad(ScreenVertex* out, const math::Vec2& clipMin, const math::Vec2& clipMax) const;
  int32_t BuildBatchQuad(ScreenVertex* out, float angle) const;

  // Sets the image on stage 0; false when there is no image to set (one that does not decode is
  // dropped here), and then nothing is bound: the caller must not draw.
  [[nodiscard]] bool BindTexture();
  void ReleaseTexture();

  bool Contains(const math::Vec2& point) const;
  bool HitTestMask(const math::Vec2& point) const;

  // The image shown: the sprite-set instance's or the own one; null when none is loaded.
  Image* GetImage() const;
  // The same, first reloading a sprite-set image whose texture was released and decoding one
  // that waited for its first use; null (and the image dropped) when its body does not decode.
  Image* ResolveImage();
  SpriteInstance* GetSpriteInstance() const { return spriteInstance_; }
  const HitMask* GetHitMask() const { return hitMask_.get(); }

  bool additive = false;
  math::Vec2 uvMin{0.0f, 0.0f};
  math::Vec2 uvMax{1.0f, 1.0f};
  math::Vec2 position{0.0f, 0.0f};
  math::Vec2 size{0.0f, 0.0f};
  float rotation = 0.0f;  // degrees; only the rotated draw and the sprite batch use it
  bool mirror = false;
  uint32_t colour = 0xFFFFFFFFu;
  std::string fileName;
  float animTime = 0.0f;
  uint32_t quadMode = 0;
  bool paused = false;
  bool loop = true;
  uint32_t cycles = 0;
  bool reloadPending = false;

 private:
  bool Draw(const ScreenVertex* vertices, bool useAdditive);
  void LoadFound(SpriteInstance* found, const std::string& name);

  std::shared_ptr<Image> image_;
  SpriteInstance* spriteInstance_ = nullptr;
  std::shared_ptr<const HitMask> hitMask_;
};

}  // namespace ui
