// Forwarders from the animation library's debug sinks to the debug-draw queue.
#include "engine/core/app/anim_hooks.h"

#include "engine/anim/bones/biped_instance.h"
#include "engine/anim/particles/part2d_cache.h"
#include "engine/anim/particles/part_force.h"
#include "engine/anim/scenes/scene_links.h"
#include "engine/core/app/debug_draw/debug_draw.h"

namespace {

// Bone crosses carry an arrow head, bone boxes are outlines.
class BoneShapes : public bones::BoneDebugDraw {
 public:
  void AddLine2D(const math::Vec2& a, const math::Vec2& b, uint32_t colour) override {
    dd::DebugDraw::Instance().AddLine2D(a, b, colour, true);
  }
  void AddBox2D(const math::Vec2& a, const math::Vec2& b, uint32_t colour) override {
    dd::DebugDraw::Instance().AddBox2D(a, b, colour, false);
  }
};

// Here the caller chooses the arrow head line by line, whereas bone lines have it fixed on and
// scene lines fixed off.
void ParticleLine(const math::Vec2& from, const math::Vec2& to, uint32_t colour, bool arrow) {
  dd::DebugDraw::Instance().AddLine2D(from, to, colour, arrow);
}

void ParticleCircle(const math::Vec2& centre, float radius, uint32_t colour) {
  dd::DebugDraw::Instance().AddCircle2D(centre, radius, colour, false);
}

}  // namespace

void InstallAnimationDebugHooks() {
  // Static because the animation library is given its address and may draw through it long after
  // this function returns.
  static BoneShapes boneShapes;
  bones::BipedInstance::SetDebugDraw(&boneShapes);

  part2d::DebugShapeSink sink;
  sink.line = &ParticleLine;
  sink.circle = &ParticleCircle;
  part2d::SetDebugShapeSink(sink);

  // A reference to the library's shared hooks: only the two members assigned below change, the
  // others keep what they hold.
  background::SceneHooks& hooks = background::Hooks();
  // The lambdas capture nothing, so they depend on no object's lifetime and look up the debug-draw
  // instance at each call.
  hooks.addSpline = [](const math::Spline2D& spline, float size, uint32_t colour, const math::Vec2& offset) {
    dd::DebugDraw::Instance().AddSpline2D(&spline, size, colour, false, offset);
  };
  hooks.addLine2D = [](const math::Vec2& a, const math::Vec2& b, uint32_t colour) {
    dd::DebugDraw::Instance().AddLine2D(a, b, colour, false);
  };
}

// Goes through GetInstance, so it must run before the renderer is taken down.
void ReleaseAnimationResources() { part2d::Part2DCache::GetInstance().Clear(); }
