// The forces that move a group's live particles and the die actions that emit where one dies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/particles/particle.h"
#include "engine/core/base/math/math_vector.h"
#include "platform/lua/script_kit.h"

class WriteLua;

namespace part2d {

class Part2D;

// Debug shapes go to whatever the application layer installs (its debug-draw queue); with
// nothing installed they are dropped. Points are fractions of the game area.
struct DebugShapeSink {
  void (*line)(const math::Vec2& from, const math::Vec2& to, uint32_t colour, bool arrow) = nullptr;
  void (*circle)(const math::Vec2& centre, float radius, uint32_t colour) = nullptr;
};
void SetDebugShapeSink(const DebugShapeSink& sink);

class P2DForce {
 public:
  virtual ~P2DForce() = default;
  // False makes the group drop the force again.
  virtual bool Load(const luakit::Object& table) = 0;
  virtual bool DebugDraw(const math::Vec2& origin) = 0;
  // Works on every slot whose alive flag is set.
  virtual bool Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) = 0;
  virtual std::unique_ptr<P2DForce> Clone() const = 0;
  // The name the group's AddForce takes for this kind.
  virtual const char* TypeName() const = 0;
  // The keys Load reads, each on its own line of the open writer.
  virtual void Save(WriteLua& out) const = 0;
};

class P2DForceSteer : public P2DForce {
 public:
  bool Load(const luakit::Object& table) override;
  bool DebugDraw(const math::Vec2& origin) override;
  bool Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) override;
  std::unique_ptr<P2DForce> Clone() const override;
  const char* TypeName() const override { return "steer"; }
  void Save(WriteLua& out) const override;

  float steeringForce = 1.0f;
  float maxSpeed = 1.0f;
  math::Vec2 destination;
};

class P2DForcePath : public P2DForce {
 public:
  bool Load(const luakit::Object& table) override;
  bool DebugDraw(const math::Vec2& origin) override;
  bool Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) override;
  std::unique_ptr<P2DForce> Clone() const override;
  const char* TypeName() const override { return "path"; }
  void Save(WriteLua& out) const override;

  float speed = 1.0f;
  float amplitude = 1.0f;
  bool closePath = false;
  float minSpeed = 0.0f;
};

class P2DForceSphereEx : public P2DForce {
 public:
  enum Action : int32_t { kMove = 0, kBounce = 1, kKill = 2 };
  static int32_t ActionFromName(const std::string& name);

  bool Load(const luakit::Object& table) override;
  bool DebugDraw(const math::Vec2& origin) override;
  bool Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) override;
  std::unique_ptr<P2DForce> Clone() const override;
  const char* TypeName() const override { return "sphereex"; }
  void Save(WriteLua& out) const override;

  math::Vec2 offset;
  float magnitude = 0.0f;  // the radius
  float radiusSquared = 0.0f;
  float bounceForce = 0.0f;
  int32_t action = kBounce;
};

class P2DForceKillPlane : public P2DForce {
 public:
  bool Load(const luakit::Object& table) override;
  bool DebugDraw(const math::Vec2& origin) override;
  bool Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) override;
  std::unique_ptr<P2DForce> Clone() const override;
  const char* TypeName() const override { return "killplane"; }
  void Save(WriteLua& out) const override;

  float height = 0.0f;
};

class P2DForceLinear : public P2DForce {
 public:
  bool Load(const luakit::Object& table) override;
  bool DebugDraw(const math::Vec2& origin) override;
  bool Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) override;
  std::unique_ptr<P2DForce> Clone() const override;
  const char* TypeName() const override { return "linear"; }
  void Save(WriteLua& out) const override;

  math::Vec2 force{0.0f, -9.8f};
};

class P2DForceAttractor : public P2DForce {
 public:
  enum Kind : int32_t { kConstant = 0, kLinear = 1, kInvLinear = 2, kInvSquare = 3 };

  bool Load(const luakit::Object& table) override;
  bool DebugDraw(const math::Vec2& origin) override;
  bool Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) override;
  std::unique_ptr<P2DForce> Clone() const override;
  const char* TypeName() const override { return "attractor"; }
  void Save(WriteLua& out) const override;

  math::Vec2 offset;
  int32_t kind = kConstant;
  float magnitude = 1.0f;
};

// A new force of the kind named (any letter case), or null for any other name.
std::unique_ptr<P2DForce> MakeForce(const std::string& typeName);

// "part_rebirth": the owner's group at the index emits one particle where a particle died.
class PartDie {
 public:
  PartDie(Part2D* ownerIn, int32_t groupIn, int32_t probabilityIn)
      : owner(ownerIn), group(groupIn), probability(probabilityIn) {}
  virtual ~PartDie() = default;
  virtual void OnDie(const Particle& particle);
  virtual const char* TypeName() const { return "part_rebirth"; }

  // Null when the argument is not a table or its "Type" names neither kind.
  static std::unique_ptr<PartDie> Load(const luakit::Object& table, Part2D* owner);
  static std::unique_ptr<PartDie> Clone(const PartDie& source, Part2D* newOwner);
  // A probability in 0..1 as the whole percent kept, safe for any number.
  static int32_t PercentFromProbability(float probability);

  Part2D* owner;  // not owned
  int32_t group;
  int32_t probability;  // whole percent; 100 and above never roll

 protected:
  // The target group, after the probability roll; null when nothing happens.
  class PartGroup* Target() const;
};

// "part_direction": the new particle's velocity is the target group's random velocity turned
// into the dying particle's frame (x to the right of the motion, negative y forward).
class PartDieDirection : public PartDie {
 public:
  using PartDie::PartDie;
  void OnDie(const Particle& particle) override;
  const char* TypeName() const override { return "part_direction"; }
};

}  // namespace part2d
