// The sprite batch: texture runs written into the shared vertex scratch.
#include "engine/sprites/sprite_batch.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"
#include "engine/sprites/ui_sprite.h"

namespace {

// Vertices in the scratch not yet drawn; one count, as the scratch is one array.
int32_t g_pendingVertices = 0;

void DrawPending(Graphics* g) {
  if (g_pendingVertices > 0) {
    g->DrawArray(GetVertexScratch(), g_pendingVertices, kPrimTriangleList);
    g_pendingVertices = 0;
  }
}

bool Whole(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

// True when every texel of the sprite lands on exactly one pixel centre at that position:
// then a filtered sample reads one texel at full weight, the same pixel as an unfiltered one.
bool PixelExact(const ui::UISprite& sprite, const math::Vec2& position, float rotation) {
  const Image* image = sprite.GetImage();
  if (!image || rotation != 0.0f || sprite.quadMode != 0) return false;
  const float sw = static_cast<float>(GetGraphics()->ScreenWidth());
  const float sh = static_cast<float>(GetGraphics()->ScreenHeight());
  const float tw = static_cast<float>(image->width), th = static_cast<float>(image->height);
  const float texelsX = std::fabs(sprite.uvMax.x - sprite.uvMin.x) * tw;
  const float texelsY = std::fabs(sprite.uvMax.y - sprite.uvMin.y) * th;
  return Whole(position.x * sw) && Whole(position.y * sh) && std::fabs(sprite.size.x * sw - texelsX) < 1e-3f &&
         std::fabs(sprite.size.y * sh - texelsY) < 1e-3f && Whole(sprite.uvMin.x * tw) && Whole(sprite.uvMin.y * th);
}

const void* TextureKey(const ui::UISprite* sprite) {
  const Image* image = sprite->GetImage();
  return image ? static_cast<const void*>(const_cast<Image*>(image)->GetSurface()) : nullptr;
}

}  // namespace

SpriteBatch::SpriteBatch() = default;

void SpriteBatch::Add(ui::UISprite* sprite, const math::Vec2& position) {
  if (count_ >= kCapacity) {
    if (!overflowLogged_) LOG_WARNING("Sprite batch full at " << kCapacity << " sprites; further sprites dropped");
    overflowLogged_ = true;
    return;
  }
  Entry& e = entries_[static_cast<size_t>(count_++)];
  e.sprite = sprite;
  e.position = position;
  e.rotation = sprite ? sprite->rotation : 0.0f;
  e.rotated = std::fabs(e.rotation) > 0.0f;
}

void SpriteBatch::Flush(const math::Vec2& origin, bool sort) {
  Graphics* g = GetGraphics();
  if (count_ < 1) return;
  if (!g) {
    count_ = 0;
    return;
  }
  const auto begin = entries_.begin(), end = entries_.begin() + count_;
  // A sprite whose sprite-set image was released gets it back before its key is taken.
  for (auto it = begin; it != end; ++it)
    if (it->sprite) it->sprite->ResolveImage();
  if (sort)
    std::sort(begin, end, [](const Entry& a, const Entry& b) {
      return std::less<const void*>()(a.sprite ? TextureKey(a.sprite) : nullptr,
                                      b.sprite ? TextureKey(b.sprite) : nullptr);
    });
  // Filtering costs a software rasteriser most of its time per pixel; where it cannot change
  // a pixel (every sprite drawn 1:1 on whole pixels) the flush goes without it.
  bool unfiltered = g->IsFiltering();
  for (auto it = begin; it != end && unfiltered; ++it)
    unfiltered = !it->sprite || !it->sprite->GetImage() ||
                 PixelExact(*it->sprite, it->position - origin, it->rotated ? it->rotation : 0.0f);
  if (unfiltered) g->SetFiltering(false);
  Image* current = begin->sprite ? begin->sprite->GetImage() : nullptr;
  g->SetTexture(0, current);
  ScreenVertex* scratch = GetVertexScratch();
  for (auto it = begin; it != end; ++it) {
    ui::UISprite* sprite = it->sprite;
    Image* image = sprite ? sprite->GetImage() : nullptr;
    if (!image) continue;
    if (!current || image->GetSurface() != current->GetSurface()) {
      DrawPending(g);
      current = image;
      g->SetTexture(0, current);
    } else if (g_pendingVertices + 6 > kVertexScratchSize) {
      DrawPending(g);
      g->SetTexture(0, current);
    }
    sprite->position = it->position - origin;
    ScreenVertex* out = scratch + g_pendingVertices;
    g_pendingVertices += it->rotated ? sprite->BuildBatchQuad(out, it->rotation) : sprite->BuildQuad(out);
  }
  DrawPending(g);
  if (unfiltered) g->SetFiltering(true);
  count_ = 0;
}
