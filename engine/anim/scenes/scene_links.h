// What background scenes need of the systems around them, reached through hooks: the
// particle library and the bone animations that elements show (same library; the hooks
// start out linked to them), and the editor, panels and debug lines of the layers above.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/math/math_vector.h"

namespace part2d {
class Part2D;
}
namespace bones {
class BipedInstance;
}
namespace math {
class Spline2D;
}

namespace background {

class BGEditor;
class BGScene;

// A particle-system element's view of the particle library: systems come from the
// particle cache and go back to it.
class ParticleLink {
 public:
  virtual ~ParticleLink() = default;
  // A ready copy of the particle file's system; null for a file that cannot be read.
  virtual part2d::Part2D* GetSystem(const std::string& file) = 0;
  virtual void ReleaseSystem(part2d::Part2D* system) = 0;
  virtual void Update(part2d::Part2D* system, float dt) = 0;
  virtual void SetPosition(part2d::Part2D* system, const math::Vec2& position) = 0;
  // Emits for dt inside the rectangle from corner to corner + size.
  virtual void Generate(part2d::Part2D* system, float dt, const math::Vec2& corner, const math::Vec2& size) = 0;
  virtual void Render(part2d::Part2D* system, const math::Vec2& camera, float zoom, const math::Vec2& clipMin,
                      const math::Vec2& clipMax) = 0;
  virtual void ClearAllParticles(part2d::Part2D* system) = 0;
};

// A biped element's view of the bone animations.
class BipedLink {
 public:
  virtual ~BipedLink() = default;
  // A new instance playing the animation (not forced) with its bone images bound; null
  // when the animation does not exist.
  virtual bones::BipedInstance* Create(const std::string& animation) = 0;
  virtual void Destroy(bones::BipedInstance* instance) = 0;
  virtual void GetAnimationBox(bones::BipedInstance* instance, math::Vec2* min, math::Vec2* max) = 0;
  virtual void SetMirrored(bones::BipedInstance* instance, bool mirrored) = 0;
  virtual bool IsMirrored(bones::BipedInstance* instance) = 0;
  virtual void Update(bones::BipedInstance* instance, float dt) = 0;
  // Scale and position set, then drawn at offset (0, 0).
  virtual void Render(bones::BipedInstance* instance, const math::Vec2& position, float scale) = 0;
  // The animation time back to 0.
  virtual void Restart(bones::BipedInstance* instance) = 0;
  virtual void UnloadImages(bones::BipedInstance* instance) = 0;
};

// Set by the program at start-up; each one may stay unset, and then its feature is off:
// no editor opens, nothing counts as over a panel, no overlay is drawn, particle and biped
// elements show nothing. Hooks() starts with particles and bipeds on the links below.
struct SceneHooks {
  // The background editor for a scene. Left unset unless editing is enabled, so the
  // editor key opens nothing in a player's game.
  std::function<BGEditor*(BGScene& scene)> createEditor;
  std::function<bool(const math::Vec2& position)> isOverPanel;
  // The spline stays alive until the debug lines are drawn.
  std::function<void(const math::Spline2D& spline, float size, uint32_t colour, const math::Vec2& offset)> addSpline;
  std::function<void(const math::Vec2& a, const math::Vec2& b, uint32_t colour)> addLine2D;
  ParticleLink* particles = nullptr;
  BipedLink* bipeds = nullptr;
};

SceneHooks& Hooks();

// Particle elements over the particle cache (part2d::Part2DCache), biped elements over
// bones::BipedInstance and the process-wide animation library.
ParticleLink& CacheParticleLink();
BipedLink& LibraryBipedLink();

}  // namespace background
