// A fading textured ribbon left behind a moving point (fireworks trails).
#include "engine/render/complex_trail.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"

namespace vfx {

ComplexTrail::ComplexTrail() = default;
ComplexTrail::~ComplexTrail() = default;

// The ring holds twice the points the duration needs. It never has fewer than two slots:
// a zero or tiny interval would otherwise leave no room for the first point.
void ComplexTrail::Init(float interval, float duration) {
  points_.reset();
  constexpr float kMaxSlots = 100000.0f;
  const float slots = interval > 0.0f ? duration / interval * 2.0f : 0.0f;
  if (slots >= 2.0f) {
    capacity_ = static_cast<int32_t>(slots < kMaxSlots ? slots : kMaxSlots);
  } else {
    capacity_ = 2;
    LOG_WARNING("Trail interval " << (interval > 0.0f ? "too long" : "not positive")
                                  << " for its duration; keeping 2 points");
  }
  points_.reset(new math::Vec2[static_cast<size_t>(capacity_)]());
  first_ = end_ = 0;
  addInterval_ = interval;
  duration_ = duration;
  addTimer_.duration = addTimer_.remaining = interval;
  decayTimer_.duration = decayTimer_.remaining = duration;
}

// The trail keeps the image it loaded; one given with SetTexture stays the caller's.
void ComplexTrail::SetImage(const std::string& file) {
  ownedTexture_ = g_graphics ? g_graphics->LoadImage(file) : nullptr;
  texture_ = ownedTexture_.get();
}

void ComplexTrail::AddPoint(const math::Vec2& position) {
  if (!points_ || !(addTimer_.remaining < 0.0f)) return;
  points_[static_cast<size_t>(end_)] = position;
  ++end_;
  if (end_ >= capacity_) Compact();
  addTimer_.remaining = addTimer_.duration;
}

void ComplexTrail::Update(float seconds) {
  addTimer_.Update(seconds);
  decayTimer_.Update(seconds);
  if (first_ == end_) decayTimer_.duration = decayTimer_.remaining = duration_;
  if (decayTimer_.remaining < 0.0f && first_ != end_) {
    ++first_;
    decayTimer_.duration = decayTimer_.remaining = addInterval_;
  }
}

void ComplexTrail::Compact() {
  if (!points_) return;
  for (int32_t i = first_; i < end_; ++i) points_[static_cast<size_t>(i - first_)] = points_[static_cast<size_t>(i)];
  end_ = end_ - first_;
  if (end_ < 0) end_ = 0;
  first_ = 0;
  if (end_ > capacity_ - 1) end_ = capacity_ - 1;
}

void ComplexTrail::Render(const math::Vec2& offset, float scale) {
  if (!texture_ || first_ == end_ || !g_graphics) return;
  Graphics& g = *g_graphics;
  if (additive) {
    g.SetRenderState(kRsAlphaTest, 0);
    g.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    g.SetRenderState(kRsDestBlend, kBlendOne);
  }
  ScreenVertex* scratch = GetVertexScratch();
  const int32_t n =
      BuildTrailStrip(offset, scale, points_.get() + first_, end_ - first_, width, scratch, kVertexScratchSize);
  if (n > 0) {
    g.SetTexture(0, texture_);
    g.DrawArray(scratch, n, kPrimTriangleList);
  }
  if (additive) {
    g.SetRenderState(kRsAlphaTest, 1);
    g.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    g.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  }
}

}  // namespace vfx
