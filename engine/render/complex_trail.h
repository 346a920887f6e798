// A fading textured ribbon left behind a moving point (fireworks trails).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"

class Image;

namespace vfx {

class ComplexTrail {
 public:
  // Points, first_ and end_ stay zero until Init runs, so AddPoint and Render do nothing before
  // it.
  ComplexTrail();
  virtual ~ComplexTrail();
  ComplexTrail(const ComplexTrail&) = delete;
  ComplexTrail& operator=(const ComplexTrail&) = delete;

  // The slot count is duration / interval * 2: Init(0.25, 1) makes 8 slots.
  void Init(float interval, float duration);
  void SetImage(const std::string& file);
  void SetTexture(Image* image) { texture_ = image; }  // not owned
  void AddPoint(const math::Vec2& position);
  // At most one point expires per call.
  void Update(float seconds);
  void Render(const math::Vec2& offset, float scale);
  // When no point has expired from a full buffer, the newest is given up so that a slot stays
  // free.
  void Compact();

  int32_t Capacity() const { return capacity_; }
  int32_t LiveCount() const { return end_ - first_; }
  const math::Vec2* LivePoints() const { return points_.get() + first_; }

  float width = 0.00375f;
  bool additive = true;

 private:
  math::Counter addTimer_{0.1f};
  math::Counter decayTimer_{0.5f};
  int32_t capacity_ = 0;
  // Live points fill first_ up to, not including, end_; equal values mean an empty trail.
  int32_t first_ = 0;
  int32_t end_ = 0;
  std::unique_ptr<math::Vec2[]> points_;
  Image* texture_ = nullptr;
  std::unique_ptr<Image> ownedTexture_;
  float addInterval_ = 0.0f;
  float duration_ = 0.0f;
};

}  // namespace vfx
