// A textured quad with four free corners and a colour per corner, for graphs, poly-lines
// and calendars.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"

class Image;

namespace ui {
class SpriteInstance;
}

class TrSprite {
 public:
  // Corner order of corners and colours.
  enum Corner { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

  // Where "###" in an image name leads: the language folder of the interface, asked of the
  // layer that keeps it (the UI manager sets this).
  using LanguageFolderSource = std::function<std::string()>;
  static void SetLanguageFolderSource(LanguageFolderSource source);

  TrSprite();
  ~TrSprite();
  TrSprite(const TrSprite&) = delete;
  TrSprite& operator=(const TrSprite&) = delete;

  void Release();
  void Load(const std::string& name);
  void Setup(const std::string& name, bool additiveIn, bool linearMipIn, bool visibleIn, bool alphaTestIn,
             uint32_t colour, const math::Vec2& uvMinIn, const math::Vec2& uvMaxIn);
  void SetRect(const math::Vec2& position, const math::Vec2& size);
  void SetCentered(const math::Vec2& halfExtent, const math::Vec2& centre);
  void SetCorners(const math::Vec2& min, const math::Vec2& max);

  bool Render();
  // Perspective across a quad whose left and right edges differ in height.
  bool RenderTapered(float referenceHeight);

  Image* GetImage() const;
  ui::SpriteInstance* GetSpriteInstance() const { return spriteInstance_; }

  bool visible = true;
  math::Vec2 corners[4];
  math::Vec2 uvMin{0.0f, 0.0f};
  math::Vec2 uvMax{1.0f, 1.0f};
  uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  math::Vec2 nativeSize{0.0f, 0.0f};
  bool additive = false;
  bool linearMip = false;
  bool alphaTest = false;
  float animTime = 0.0f;
  bool paused = false;
  bool loop = true;
  uint32_t cycles = 0;
  bool languageDependent = false;
  std::string fileName;

 private:
  bool Draw(float leftRhw, float rightRhw);

  std::unique_ptr<Image> image_;
  ui::SpriteInstance* spriteInstance_ = nullptr;
};
