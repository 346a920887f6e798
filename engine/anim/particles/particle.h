// One slot of a particle group's fixed array.
#pragma once

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"

namespace part2d {

// A dead slot's other fields are stale and never read. The velocity is direction * speed;
// a bounce leaves the speed negative, which reverses the motion along the unit direction.
struct Particle {
  math::Vec2 position;
  math::Vec2 direction;
  float speed = 0.0f;
  math::Vec2 size;        // start width and length
  math::Vec2 sizeChange;  // end size minus start size
  bool alive = false;
  bool dying = false;  // removed at the end of the update that set it
  math::Counter life;
  float animTime = 0.0f;
};

// Sets direction and speed from a velocity. A zero velocity has no direction to keep:
// the old direction stays and the particle stops.
inline void SetVelocity(Particle& p, const math::Vec2& v) {
  const float length = v.Magnitude();
  if (length > 0.0f) {
    p.direction = v / length;
    p.speed = length;
  } else {
    p.speed = 0.0f;
  }
}

}  // namespace part2d
