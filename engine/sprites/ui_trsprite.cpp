// Strip sprites: loading with the language folder, and the free-corner and tapered draws.
#include "engine/sprites/ui_trsprite.h"

#include <cmath>
#include <utility>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"
#include "engine/sprites/image_loader.h"
#include "engine/sprites/sprite_set.h"

namespace {

// Draws a textured quad from four separate corners, each with its own colour, taking its picture
// from the sprite set or else from an image file. Load settles the name, the picture and the
// native size; the rectangle setters only fill the corners, and both render calls end in Draw,
// which turns screen fractions into pixels. The language folder source is one function shared by
// all these sprites and is asked during Load, so it has to be set before names with the marker are
// loaded.
TrSprite::LanguageFolderSource& FolderSource() {
  static TrSprite::LanguageFolderSource source;
  return source;
}

// The rhw a tapered edge gets: its height against the reference. An edge of no height (or a
// reference of none) has no sensible depth; a tiny one keeps the divide defined.
float EdgeRhw(float height, float referenceHeight) {
  const float rhw = height / referenceHeight;
  if (!std::isfinite(rhw) || rhw <= 0.0f) return 1.0e-6f;
  return rhw;
}

}  // namespace

void TrSprite::SetLanguageFolderSource(LanguageFolderSource source) { FolderSource() = std::move(source); }

TrSprite::TrSprite() = default;
// Defined here because destroying the unique_ptr needs the complete Image type, which the header
// only declares.
TrSprite::~TrSprite() { Release(); }

void TrSprite::Release() {
  spriteInstance_ = nullptr;
  image_.reset();
}

Image* TrSprite::GetImage() const { return spriteInstance_ ? spriteInstance_->image.get() : image_.get(); }

void TrSprite::Load(const std::string& name) {
  // The old picture goes first, so a load that fails leaves the sprite with nothing to draw
  // instead of the previous image.
  Release();
  if (name.empty()) {
    fileName.clear();
    return;
  }
  std::string resolved = name;
  languageDependent = false;
  const size_t marker = resolved.find("###");
  if (marker != std::string::npos) {
    // With the folder "de", "ui/###/flag.tga" becomes "ui/de/flag.tga". Without a source the
    // marker is simply removed, and only the first marker in a name is replaced.
    const std::string folder = FolderSource() ? FolderSource()() : std::string();
    resolved.replace(marker, 3, folder);
    languageDependent = true;
  }
  if (ui::SpriteInstance* instance = ui::SpriteSet::Get().GetSprite(resolved)) {
    instance->LoadImage();
    spriteInstance_ = instance;
    animTime = 0.0f;
    cycles = 0;
    nativeSize = instance->GetFrameSize();
  } else {
    image_ = ui::LoadImageFile(resolved);
    if (!image_) {
      LOG_CONTENT_ERROR("Unable to load image " << util::LoggedName(resolved) << " into the TrSprite");
      return;
    }
    const float sw = ui::ScreenWidthPixels(), sh = ui::ScreenHeightPixels();
    nativeSize = sw > 0.0f && sh > 0.0f
                     ? math::Vec2(static_cast<float>(image_->width) / sw, static_cast<float>(image_->height) / sh)
                     : math::Vec2(0.0f, 0.0f);
  }
  // The name is stored with its marker unresolved, so loading fileName again asks for the language
  // folder of that moment.
  fileName = name;
}

void TrSprite::Setup(const std::string& name, bool additiveIn, bool linearMipIn, bool visibleIn, bool alphaTestIn,
                     uint32_t colour, const math::Vec2& uvMinIn, const math::Vec2& uvMaxIn) {
  Load(name);
  additive = additiveIn;
  linearMip = linearMipIn;
  visible = visibleIn;
  alphaTest = alphaTestIn;
  for (uint32_t& c : colours) c = colour;
  uvMin = uvMinIn;
  uvMax = uvMaxIn;
}

void TrSprite::SetRect(const math::Vec2& position, const math::Vec2& size) {
  corners[kTopLeft] = position;
  corners[kTopRight] = math::Vec2(position.x + size.x, position.y);
  corners[kBottomRight] = position + size;
  corners[kBottomLeft] = math::Vec2(position.x, position.y + size.y);
}

void TrSprite::SetCentered(const math::Vec2& halfExtent, const math::Vec2& centre) {
  corners[kTopLeft] = centre - halfExtent;
  corners[kTopRight] = math::Vec2(centre.x + halfExtent.x, centre.y - halfExtent.y);
  corners[kBottomRight] = centre + halfExtent;
  corners[kBottomLeft] = math::Vec2(centre.x - halfExtent.x, centre.y + halfExtent.y);
}

void TrSprite::SetCorners(const math::Vec2& min, const math::Vec2& max) {
  corners[kTopLeft] = min;
  corners[kTopRight] = math::Vec2(max.x, min.y);
  corners[kBottomRight] = max;
  corners[kBottomLeft] = math::Vec2(min.x, max.y);
}

bool TrSprite::Draw(float leftRhw, float rightRhw) {
  Graphics* g = GetGraphics();
  if (!visible || !g) return false;
  if (spriteInstance_ && !spriteInstance_->image) spriteInstance_->LoadImage();
  Image* image = GetImage();
  if (image && !ui::ImageDecodes(image, "TrSprite")) {
    if (spriteInstance_)
      spriteInstance_->DropUndecodedImage();
    else
      image_.reset();
    image = nullptr;
  }
  if (!image) return false;
  const float w = g->ScreenWidth(), h = g->ScreenHeight();
  const float lx = static_cast<float>(g_letterboxX), ly = static_cast<float>(g_letterboxY);
  // Corners are fractions of the screen: x 0.25 at a width of 1280 gives 320 - 0.5, plus the
  // letterbox offset.
  auto vertex = [&](int corner, float u, float v, float rhw) {
    return ScreenVertex{
        w * corners[corner].x - 0.5f + lx, h * corners[corner].y - 0.5f + ly, 0.0f, rhw, colours[corner], u, v};
  };
  ScreenVertex* out = GetVertexScratch();
  // Two triangles, bottom-left, top-left, top-right and top-right, bottom-right, bottom-left. They
  // share the diagonal through copied vertices, so no gap can open between them.
  out[0] = vertex(kBottomLeft, uvMin.x, uvMax.y, leftRhw);
  out[1] = vertex(kTopLeft, uvMin.x, uvMin.y, leftRhw);
  out[2] = vertex(kTopRight, uvMax.x, uvMin.y, rightRhw);
  out[3] = out[2];
  out[4] = vertex(kBottomRight, uvMax.x, uvMax.y, rightRhw);
  out[5] = out[0];
  g->SetTexture(0, image);
  if (additive) g->SetBlendMode(true);
  if (linearMip) g->SetTextureStageOp(0, kTsMipFilter, kTsvLinear);
  // Written in both cases, so the draw does not depend on what an earlier one left; unlike blend
  // and mip filter it is not set back afterwards.
  g->SetRenderState(kRsAlphaTest, alphaTest ? 1 : 0);
  g->DrawArray(out, 6, kPrimTriangleList);
  if (additive) g->SetBlendMode(false);
  if (linearMip) g->SetTextureStageOp(0, kTsMipFilter, kTsvNone);
  return true;
}

// Equal values on both edges leave the texture without perspective.
bool TrSprite::Render() { return Draw(0.5f, 0.5f); }

// The taller edge gets the larger rhw and so appears nearer: with a reference of 0.4, a left edge
// 0.2 high gets 0.5 and a right edge 0.4 high gets 1.
bool TrSprite::RenderTapered(float referenceHeight) {
  const float left = corners[kBottomLeft].y - corners[kTopLeft].y;
  const float right = corners[kBottomRight].y - corners[kTopRight].y;
  return Draw(EdgeRhw(left, referenceHeight), EdgeRhw(right, referenceHeight));
}
