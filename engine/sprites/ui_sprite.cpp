// The engine's drawable image record: loading, quads, clipping, animation and hit masks.
#include "engine/sprites/ui_sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/render/image.h"
#include "engine/render/res_man.h"
#include "engine/render/surface.h"
#include "engine/render/vertex_builders.h"
#include "engine/sprites/image_loader.h"
#include "engine/sprites/sprite_set.h"

namespace ui {

namespace {

// Loads, measures, draws and hit-tests one textured quad whose picture is either an image of its
// own or an instance borrowed from the sprite set. Loading fills one of image_ and spriteInstance_
// and leaves the other null; GetImage picks between them. Each draw writes six vertices from the
// current placement and UVs, then binds through ResolveImage, which can reload or drop the
// picture, so a draw may fail although HasImage is true. Animate writes the frame's UVs and so has
// to run before the quad is built. The hit mask is made on request and goes when the image is
// released.
bool HasFileExtension(const std::string& name) { return name.size() > 4 && name[name.size() - 4] == '.'; }

// trunc() of a mask coordinate that no int may hold would be undefined: such values stay
// far outside the mask and are clamped there anyway.
int32_t TruncClamped(double v) {
  // The negated test also catches NaN, which fails every comparison and so ends at the lower limit
  // instead of reaching the cast.
  if (!(v > -1.0e9)) return -1000000000;
  if (v > 1.0e9) return 1000000000;
  return static_cast<int32_t>(v);
}

}  // namespace

UISprite::UISprite() = default;
UISprite::~UISprite() { Release(); }
UISprite::UISprite(const UISprite&) = default;
UISprite& UISprite::operator=(const UISprite&) = default;

void UISprite::Release() {
  spriteInstance_ = nullptr;
  image_.reset();
  hitMask_.reset();
}

Image* UISprite::GetImage() const {
  if (spriteInstance_) return spriteInstance_->image.get();
  return image_.get();
}

Image* UISprite::ResolveImage() {
  // ReleaseTexture may have made the instance forget its image; the next use loads it again here.
  if (spriteInstance_ && !spriteInstance_->image) spriteInstance_->LoadImage();
  Image* image = GetImage();
  if (image && !ImageDecodes(image, "UI sprite")) {
    // The instance drops its image for all sprites that show it; an own image is only let go by
    // this sprite, and copies keep their share.
    if (spriteInstance_)
      spriteInstance_->DropUndecodedImage();
    else
      image_.reset();
    // Without this HitTestMask would still answer for a picture that is no longer drawn.
    hitMask_.reset();
    return nullptr;
  }
  return image;
}

void UISprite::LoadImage(const std::string& name) {
  LoadFound(name.empty() ? nullptr : SpriteSet::Get().GetSprite(name), name);
}

void UISprite::LoadFound(SpriteInstance* found, const std::string& name) {
  if (HasImage()) Release();
  if (name.empty()) {
    fileName.clear();
    image_.reset();
    spriteInstance_ = nullptr;
    reloadPending = false;
    return;
  }
  if (SpriteInstance* instance = found) {
    instance->LoadImage();
    animTime = 0.0f;
    cycles = 0;
    spriteInstance_ = instance;
    fileName = name;
    return;
  }
  spriteInstance_ = nullptr;
  // Only a dot in the fourth place from the end marks a file: "icon.tga" goes on to the file
  // loader, while "icon.jpeg" is reported as a missing sprite. The name is kept in that case, so
  // ReloadImage can ask for it again.
  if (!HasFileExtension(name)) {
    SpriteSet::Get().ReportMissing(name);
    fileName = name;
    return;
  }
  std::unique_ptr<Image> loaded = LoadImageFile(name);
  if (!loaded) {
    LOG_CONTENT_ERROR("Unable to load image " << util::LoggedName(name) << " into the UI sprite");
    return;
  }
  image_ = std::move(loaded);
  fileName = name;
}

void UISprite::ReloadImage() {
  if (reloadPending) LoadImage(fileName);
}

bool UISprite::Create(const std::string& name, const math::Vec2& uvMinIn, const math::Vec2& uvMaxIn, bool additiveIn) {
  return CreateFound(name.empty() ? nullptr : SpriteSet::Get().GetSprite(name), name, uvMinIn, uvMaxIn, additiveIn);
}

bool UISprite::CreateFound(SpriteInstance* found, const std::string& name, const math::Vec2& uvMinIn,
                           const math::Vec2& uvMaxIn, bool additiveIn) {
  if (name.empty()) {
    Release();
    return false;
  }
  // Read before LoadFound, whose Release drops the mask; afterwards nothing would tell that one
  // was wanted.
  const bool hadMask = hitMask_ != nullptr;
  LoadFound(found, name);
  size = GetSize(1.0f);
  uvMin = uvMinIn;
  uvMax = uvMaxIn;
  additive = additiveIn;
  // A step of zero moves no time but replaces the UVs just stored with those of the sprite-set
  // frame. For an own image it does nothing, so the caller's UVs stay.
  Animate(0.0f);
  if (hadMask) CreateMask();
  if (GetImage()) return true;
  // A file name that failed and a name no sprite has were reported by LoadImage; a sprite whose
  // image is gone is reported here.
  if (spriteInstance_) LOG_CONTENT_ERROR("Unable to load image " << util::LoggedName(name) << " into the UI sprite");
  return false;
}

bool UISprite::CreateMask() {
  hitMask_.reset();
  Image* image = ResolveImage();
  Surface* surface = image ? image->GetSurface() : nullptr;
  if (!surface) return false;
  std::shared_ptr<const AlphaMap> map = surface->GetSharedAlphaMap();
  // HitTestMask only clamps its coordinates to the width and height, so an empty map or one with
  // too few bytes must be refused here, or it would read past the end.
  if (!map || map->width <= 0 || map->height <= 0 ||
      map->bytes.size() < static_cast<size_t>(map->width) * static_cast<size_t>(map->height))
    return false;
  hitMask_ = std::move(map);
  return true;
}

void UISprite::SetRect(const math::Vec2& positionIn, const math::Vec2& sizeIn, float rotationIn, float,
                       uint32_t colourIn) {
  position = positionIn;
  size = sizeIn;
  rotation = rotationIn;
  colour = colourIn;
}

math::Vec2 UISprite::GetSize(float scale) const {
  if (spriteInstance_) return spriteInstance_->GetFrameSize();
  const float sw = ScreenWidthPixels(), sh = ScreenHeightPixels();
  if (!image_ || sw <= 0.0f || sh <= 0.0f) return size;
  // Pixels become screen fractions: 256 texels under UVs 0 to 1 on a screen 1024 wide give 0.25.
  // UVs that run backwards give a negative size here, which GetNativeSize turns positive.
  return math::Vec2((uvMax.x - uvMin.x) * static_cast<float>(image_->width) * scale / sw,
                    (uvMax.y - uvMin.y) * static_cast<float>(image_->height) * scale / sh);
}

math::Vec2 UISprite::GetNativeSize() const {
  const Image* image = GetImage();
  const float sw = ScreenWidthPixels(), sh = ScreenHeightPixels();
  if (!image || sw <= 0.0f || sh <= 0.0f) return math::Vec2(0.0f, 0.0f);
  return math::Vec2(std::fabs((uvMax.x - uvMin.x) * static_cast<float>(image->width) / sw),
                    std::fabs((uvMax.y - uvMin.y) * static_cast<float>(image->height) / sh));
}

bool UISprite::Animate(float dt) {
  if (paused) dt = 0.0f;
  if (!spriteInstance_) return false;
  // The UVs are taken before the time step, so they show the frame at the start of this call. A
  // paused sprite still gets them refreshed.
  spriteInstance_->GetUVAtTime(animTime, uvMin, uvMax);
  return spriteInstance_->Advance(cycles, animTime, dt, loop);
}

float UISprite::GetAnimLength() const { return spriteInstance_ ? spriteInstance_->AnimLength() : 1.0f; }

int32_t UISprite::BuildQuad(ScreenVertex* out) const {
  math::Vec2 lo = uvMin, hi = uvMax;
  if (mirror) std::swap(lo.x, hi.x);
  return BuildQuadEx(static_cast<int32_t>(quadMode), hi, position, colour, size, lo, out);
}

int32_t UISprite::BuildBatchQuad(ScreenVertex* out, float angle) const {
  math::Vec2 lo = uvMin, hi = uvMax;
  if (mirror) std::swap(lo.x, hi.x);
  return BuildRotatedQuad(out, colour, hi, lo, position, size, angle);
}

int32_t UISprite::BuildClippedQuad(ScreenVertex* out, const math::Vec2& clipMin, const math::Vec2& clipMax) const {
  if (quadMode != 0) return BuildQuad(out);
  float left = position.x, right = position.x + size.x;
  float top = position.y, bottom = position.y + size.y;
  float cutLeft = 0.0f, keepRight = 1.0f, cutTop = 0.0f, keepBottom = 1.0f;
  // A side is cut only where the sprite has an extent to take a fraction of.
  if (size.x != 0.0f) {
    if (left < clipMin.x) {
      left = clipMin.x;
      // The share of the width cut away, later taken off the UVs as well so that the picture is
      // cropped, not squeezed. At x 0.2 with width 0.4 and a clip edge at 0.3 it is 0.1 / 0.4 =
      // 0.25, so UVs 0 to 1 start at 0.25.
      cutLeft = (clipMin.x - position.x) / size.x;
    }
    if (right > clipMax.x) {
      keepRight = 1.0f - (right - clipMax.x) / size.x;
      right = clipMax.x;
    }
  }
  if (size.y != 0.0f) {
    if (top < clipMin.y) {
      top = clipMin.y;
      cutTop = (clipMin.y - position.y) / size.y;
    }
    if (bottom > clipMax.y) {
      keepBottom = 1.0f - (bottom - clipMax.y) / size.y;
      bottom = clipMax.y;
    }
  }
  const float du = uvMax.x - uvMin.x, dv = uvMax.y - uvMin.y;
  math::Vec2 lo(uvMin.x + du * cutLeft, uvMin.y + dv * cutTop);
  math::Vec2 hi(uvMin.x + du * keepRight, uvMin.y + dv * keepBottom);
  if (mirror) std::swap(lo.x, hi.x);
  // A snapped cut edge would round away from the clip line and show a sliver outside it.
  const bool unsnap = g_pixelSnap && (cutLeft != 0.0f || cutTop != 0.0f);
  // The flag is global, so it is off only around this one call. The builder is written ::BuildQuad
  // because the plain name would find the member.
  if (unsnap) g_pixelSnap = false;
  const int32_t n = ::BuildQuad(math::Vec2(left, top), math::Vec2(right - left, bottom - top), lo, hi, colour, out);
  if (unsnap) g_pixelSnap = true;
  return n;
}

bool UISprite::BindTexture() {
  Image* image = ResolveImage();
  Graphics* g = GetGraphics();
  if (!image || !g) return false;
  g->SetTexture(0, image);
  return true;
}

void UISprite::ReleaseTexture() {
  if (spriteInstance_) {
    if (!spriteInstance_->image || spriteInstance_->force) return;
    // The unload needs the name held by the image, so it comes before the instance forgets it.
    res::ResMan::Instance().UnloadResource(spriteInstance_->image->name);
    spriteInstance_->ForgetImage();
    return;
  }
  if (image_) res::ResMan::Instance().UnloadResource(image_->name);
}

bool UISprite::Draw(const ScreenVertex* vertices, bool useAdditive) {
  if (!BindTexture()) return false;
  Graphics* g = GetGraphics();
  if (useAdditive) g->SetBlendMode(true);
  g->DrawArray(vertices, 6, kPrimTriangleList);
  if (useAdditive) g->SetBlendMode(false);
  return true;
}

bool UISprite::Render() {
  if (!HasImage()) return false;
  ScreenVertex* v = GetVertexScratch();
  BuildQuad(v);
  return Draw(v, additive);
}

bool UISprite::RenderRotated() {
  if (!HasImage()) return false;
  ScreenVertex* v = GetVertexScratch();
  BuildRotatedQuad(v, colour, uvMax, uvMin, position, size, rotation);
  return Draw(v, additive);
}

bool UISprite::RenderClipped(const math::Vec2& clipMin, const math::Vec2& clipMax) {
  if (!HasImage()) return false;
  const float m = std::max(size.x, size.y);
  if ((position.x < clipMin.x && position.x + m < clipMin.x) || position.x > clipMax.x ||
      (position.y < clipMin.y && position.y + m < clipMin.y) || position.y > clipMax.y)
    return false;
  ScreenVertex* v = GetVertexScratch();
  BuildClippedQuad(v, clipMin, clipMax);
  return Draw(v, false);
}

// All four edges count as inside. A negative extent contains nothing, since no point is both right
// of the position and left of the smaller far edge.
bool UISprite::Contains(const math::Vec2& p) const {
  return position.x <= p.x && p.x <= position.x + size.x && position.y <= p.y && p.y <= position.y + size.y;
}

bool UISprite::HitTestMask(const math::Vec2& point) const {
  if (!hitMask_ || !Contains(point)) return false;
  // A sprite of no extent has no texel under any point.
  if (size.x == 0.0f || size.y == 0.0f) return false;
  const math::Vec2 n = GetSize(1.0f);
  // Undoes the stretch from native to drawn size, giving texels. An image 128 wide on a 1024
  // screen has n.x 0.125; drawn 0.25 wide and hit 0.125 from its left edge it gives 0.5 * 128 =
  // 64, to which the fixed shift of 2 is added below.
  const double px =
      static_cast<double>(n.x) / size.x * (ScreenWidthPixels() * static_cast<double>(point.x - position.x));
  const double py =
      static_cast<double>(n.y) / size.y * (ScreenHeightPixels() * static_cast<double>(point.y - position.y));
  if (!std::isfinite(px) || !std::isfinite(py)) return false;
  const int32_t w = hitMask_->width, h = hitMask_->height;
  int64_t mx = static_cast<int64_t>(TruncClamped(px)) + 2;
  int64_t my = static_cast<int64_t>(TruncClamped(py)) + 2;
  // The mask covers the whole sheet, so the frame's corner is added: a frame starting at u 0.25 of
  // a 512 wide mask moves the texel right by 128.
  if (spriteInstance_ && spriteInstance_->frameCount > 1) {
    math::Vec2 fMin, fMax;
    spriteInstance_->GetUVAtTime(animTime, fMin, fMax);
    mx += TruncClamped(static_cast<double>(w) * fMin.x);
    my += TruncClamped(static_cast<double>(h) * fMin.y);
  }
  // Points on the far edge, and the shift of 2, can lead past the last texel; the clamp keeps the
  // index inside the bytes that CreateMask checked.
  mx = std::clamp<int64_t>(mx, 0, w - 1);
  my = std::clamp<int64_t>(my, 0, h - 1);
  return hitMask_->bytes[static_cast<size_t>(my) * static_cast<size_t>(w) + static_cast<size_t>(mx)] > 10;
}

}  // namespace ui
