// Particle systems: a named, ordered list of emitter groups, each a fixed array of particles
// moved by its forces and drawn as textured bands coloured by a ramp over the life.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/particles/part_force.h"
#include "engine/anim/particles/particle.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "platform/lua/script_kit.h"

class WriteLua;

namespace part2d {

class Part2D;

class PartGroup {
 public:
  using DeathCallback = void (*)(Particle* particle, int32_t userValue);
  static constexpr int32_t kRampSize = 256;
  // The most particles one group holds: a capacity from a file or a script is cut to it.
  static constexpr int32_t kMaxCapacity = 1 << 16;

  explicit PartGroup(Part2D* owner);
  ~PartGroup();
  PartGroup(const PartGroup&) = delete;
  PartGroup& operator=(const PartGroup&) = delete;

  // Replaces the particle array by n dead particles (none for n <= 0).
  void SetMaxC(int32_t n);
  int32_t GetMaxC() const { return maxC_; }
  void ClearParticles();

  // Null when no slot is free. Ignores Active and the image.
  Particle* Emit(const math::Vec2& position);
  Particle* EmitWithDirection(const math::Vec2& position, const math::Vec2& velocity);
  // At most one particle per call, at a random point of the box origin..origin + extent.
  bool EmitTimed(float dt, const math::Vec2& origin, const math::Vec2& extent);
  // The accumulator step alone: true when a particle is due.
  bool Generate(float dt);
  math::Vec2 RandomVelocity();

  bool Update(float dt);
  bool Render(const math::Vec2& offset, float scale);

  void RecalcColors();
  void AddColor(float r, float g, float b, float a);
  void ClearColors();
  void SetImage(const std::string& name);

  P2DForce* AddForce(const std::string& typeName);
  P2DForce* LoadForce(const luakit::Object& table);
  void RemoveForce(P2DForce* force);

  void CopyFrom(const PartGroup& source);

  // Reads one group table of a particle file; always true. The capacity is
  // cut to `maxCapacity` (and kMaxCapacity) before the particles are allocated.
  bool Load(const luakit::Object& table, int32_t maxCapacity = kMaxCapacity);
  void Save(WriteLua& out) const;

  // Settings.
  const math::Vec2& GetFuzzyBirth() const { return fuzzyBirth_; }
  void SetFuzzyBirth(const math::Vec2& v) { fuzzyBirth_ = v; }
  void SetSize(const math::Vec2& fromMin, const math::Vec2& fromMax, const math::Vec2& toMin, const math::Vec2& toMax);
  const math::Vec2& GetSizeFromMin() const { return sizeFromMin_; }
  const math::Vec2& GetSizeFromMax() const { return sizeFromMax_; }
  const math::Vec2& GetSizeToMin() const { return sizeToMin_; }
  const math::Vec2& GetSizeToMax() const { return sizeToMax_; }
  void SetInitialSpeed(const math::Vec2& minSpeed, const math::Vec2& maxSpeed, float minSpeedMag);
  const math::Vec2& GetMinSpeed() const { return minSpeed_; }
  const math::Vec2& GetMaxSpeed() const { return maxSpeed_; }
  float GetMinSpeedMag() const { return minSpeedMag_; }
  const math::Vec2& GetLifespan() const { return lifespan_; }
  void SetLifespan(const math::Vec2& v) { lifespan_ = v; }
  bool GetAdditive() const { return additive_; }
  void SetAdditive(bool on) { additive_ = on; }
  bool GetLockRect() const { return lockRect_; }
  void SetLockRect(bool on) { lockRect_ = on; }
  bool GetLockSize() const { return lockSize_; }
  void SetLockSize(bool on) { lockSize_ = on; }
  float GetStretchSpeed() const { return stretchSpeed_; }
  void SetStretchSpeed(float v) { stretchSpeed_ = v; }
  float GetGenRate() const { return genRate_; }
  void SetGenRate(float v) { genRate_ = v; }
  bool IsActive() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  bool GetRenderDebug() const { return renderDebug_; }
  void SetRenderDebug(bool on) { renderDebug_ = on; }
  bool GetIsSecondary() const { return isSecondary_; }
  void SetIsSecondary(bool on) { isSecondary_ = on; }
  int32_t GetTriggerIndex() const { return triggerIndex_; }
  void SetTriggerIndex(int32_t i) { triggerIndex_ = i; }
  const std::string& GetImage() const { return image_; }
  const std::string& GetName() const { return name_; }
  float GetAccumulator() const { return accumulator_; }
  void SetAccumulator(float v) { accumulator_ = v; }
  void SetDeathCallback(DeathCallback callback, int32_t userValue) {
    deathCallback_ = callback;
    userValue_ = userValue;
  }

  Part2D* GetOwner() const { return owner_; }
  void SetOwner(Part2D* owner) { owner_ = owner; }
  int32_t GetLiveCount() const { return liveCount_; }
  Particle* GetParticles() { return particles_.get(); }
  const Particle* GetParticles() const { return particles_.get(); }
  const std::vector<std::unique_ptr<P2DForce>>& GetForces() const { return forces_; }
  const std::vector<math::Vec4>& GetColors() const { return colors_; }
  void SetColors(const std::vector<math::Vec4>& keys);
  const uint32_t* GetRamp() const { return ramp_; }
  PartDie* GetDie() const { return die_.get(); }
  void SetDie(std::unique_ptr<PartDie> die);
  void ClearForces() { forces_.clear(); }
  void AppendForce(std::unique_ptr<P2DForce> force);
  ui::UISprite& GetSprite() { return sprite_; }

 private:
  Particle* FindFreeParticle();
  void InitVelocity(Particle& p, const math::Vec2& v) const;
  bool HasPicture() const { return sprite_.HasImage(); }
  int32_t IndexInOwner() const;

  DeathCallback deathCallback_ = nullptr;
  int32_t userValue_ = 0;
  Part2D* owner_;
  std::unique_ptr<Particle[]> particles_;
  int32_t maxC_ = 0;
  int32_t liveCount_ = 0;
  int32_t freeSearch_ = 0;
  math::Vec2 fuzzyBirth_;
  math::Vec2 sizeFromMin_, sizeFromMax_;
  math::Vec2 sizeToMin_{0.1f, 0.01f}, sizeToMax_{0.1f, 0.01f};
  math::Vec2 minSpeed_, maxSpeed_;
  float minSpeedMag_ = -1.0f;
  math::Vec2 lifespan_{0.4f, 1.0f};
  bool additive_ = false;
  bool lockRect_ = true;
  bool lockSize_ = false;
  bool active_ = true;
  bool renderDebug_ = false;
  bool isSecondary_ = false;
  int32_t triggerIndex_ = -1;
  std::vector<std::unique_ptr<P2DForce>> forces_;
  std::string image_;
  ui::UISprite sprite_;
  float stretchSpeed_ = 0.0f;
  uint32_t ramp_[kRampSize];
  std::vector<math::Vec4> colors_;
  float genRate_ = 1.0f / 60.0f;
  float accumulator_ = 0.0f;
  std::unique_ptr<PartDie> die_;
  std::string name_;
};

// Has no virtual operations: the fireworks derive from it and are destroyed as themselves.
class Part2D {
 public:
  // Groups past this many in one file are dropped with a log line.
  static constexpr int32_t kMaxFileGroups = 256;
  // All groups of one file together hold at most this many particles.
  static constexpr int32_t kMaxFileParticles = 1 << 18;

  Part2D();
  ~Part2D();
  Part2D(const Part2D&) = delete;
  Part2D& operator=(const Part2D&) = delete;

  // Runs the file in a state of its own and appends its groups; false (system unchanged)
  // when it is missing or does not run.
  bool Load(const std::string& path);
  // Appends the groups of the file's "Part2D" table (ignored when it is not a table).
  void LoadTable(const luakit::Object& table);
  bool Save(const std::string& path);

  PartGroup* CreateGroup();
  PartGroup* GetGroup(uint32_t index) const;
  int32_t GroupC() const { return static_cast<int32_t>(groups_.size()); }

  // False when the system has no group.
  bool Update(float dt);
  bool Render(const math::Vec2& offset, float scale, const math::Vec2& unused0 = math::Vec2(),
              const math::Vec2& unused1 = math::Vec2());
  bool Generate(float dt, const math::Vec2& origin, const math::Vec2& extent);
  void EmitAt(const math::Vec2& position);
  void EmitWithDirection(const math::Vec2& position, const math::Vec2& velocity);
  void EmitAlong(const math::Vec2& a, const math::Vec2& b);
  Particle* EmitFirstGroup(const math::Vec2& position);
  void ClearAllParticles();
  // Copies into destination (its groups replaced) or into a new system.
  Part2D* Clone(Part2D* destination) const;
  std::unique_ptr<Part2D> Clone() const;

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const math::Vec2& GetPosition() const { return position_; }
  void SetPosition(const math::Vec2& p) { position_ = p; }
  const std::vector<std::unique_ptr<PartGroup>>& Groups() const { return groups_; }
  int32_t IndexOf(const PartGroup* group) const;

 private:
  std::string name_;
  std::vector<std::unique_ptr<PartGroup>> groups_;
  math::Vec2 position_;
};

}  // namespace part2d
