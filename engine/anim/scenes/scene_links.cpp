// The one set of scene hooks of the program, and the links that elements draw through.
#include "engine/anim/scenes/scene_links.h"

#include <memory>

#include "engine/anim/bones/biped_instance.h"
#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_cache.h"
#include "engine/core/base/log/log.h"

namespace background {

namespace {

// Supplies the scene hooks with adapters that pass each element's calls on to the particle cache
// and to the bone animations. Hooks() builds the single SceneHooks on its first call and points it
// at the two static links, which live as long as the program. A system obtained from GetSystem
// goes back through ReleaseSystem, and a biped from Create ends in Destroy.
class CacheParticles : public ParticleLink {
 public:
  part2d::Part2D* GetSystem(const std::string& file) override {
    if (file.empty()) return nullptr;
    return part2d::Part2DCache::GetInstance().GetSystem(file);
  }
  void ReleaseSystem(part2d::Part2D* system) override { part2d::Part2DCache::GetInstance().ReleaseSystem(system); }
  void Update(part2d::Part2D* system, float dt) override { system->Update(dt); }
  void SetPosition(part2d::Part2D* system, const math::Vec2& position) override { system->SetPosition(position); }
  void Generate(part2d::Part2D* system, float dt, const math::Vec2& corner, const math::Vec2& size) override {
    system->Generate(dt, corner, size);
  }
  void Render(part2d::Part2D* system, const math::Vec2& camera, float zoom, const math::Vec2& clipMin,
              const math::Vec2& clipMax) override {
    system->Render(camera, zoom, clipMin, clipMax);
  }
  void ClearAllParticles(part2d::Part2D* system) override { system->ClearAllParticles(); }
};

// The caller owns an instance from Create until it passes it to Destroy; no list of live instances
// is kept here.
class LibraryBipeds : public BipedLink {
 public:
  bones::BipedInstance* Create(const std::string& animation) override {
    // Held by a unique_ptr so that the early return for an unknown animation frees it; release()
    // hands it to the caller only on success.
    auto instance = std::make_unique<bones::BipedInstance>();
    if (!instance->SetAnimation(animation, false)) {
      LOG_WARNING("Scene biped " << animation << " is not a loaded animation");
      return nullptr;
    }
    instance->RefreshBoneImages();
    return instance.release();
  }
  void Destroy(bones::BipedInstance* instance) override { delete instance; }
  void GetAnimationBox(bones::BipedInstance* instance, math::Vec2* min, math::Vec2* max) override {
    instance->GetAnimationBox(*min, *max);
  }
  void SetMirrored(bones::BipedInstance* instance, bool mirrored) override { instance->SetMirrored(mirrored); }
  bool IsMirrored(bones::BipedInstance* instance) override { return instance->IsMirrored(); }
  void Update(bones::BipedInstance* instance, float dt) override { instance->Update(dt); }
  void Render(bones::BipedInstance* instance, const math::Vec2& position, float scale) override {
    // Scale and position are state of the instance and stay set after the draw, so both are
    // written before every Render; the zero offset adds nothing to Pos.
    instance->Scale = scale;
    instance->Pos = position;
    instance->Render(math::Vec2(0.0f, 0.0f));
  }
  void Restart(bones::BipedInstance* instance) override { instance->Time = 0.0f; }
  void UnloadImages(bones::BipedInstance* instance) override { instance->UnloadImages(); }
};

}  // namespace

ParticleLink& CacheParticleLink() {
  static CacheParticles link;
  return link;
}

BipedLink& LibraryBipedLink() {
  static LibraryBipeds link;
  return link;
}

SceneHooks& Hooks() {
  // The lambda runs once. The four std::function hooks stay empty until the program assigns them
  // through the returned reference, which later callers then see.
  static SceneHooks hooks = [] {
    SceneHooks linked;
    linked.particles = &CacheParticleLink();
    linked.bipeds = &LibraryBipedLink();
    return linked;
  }();
  return hooks;
}

}  // namespace background
