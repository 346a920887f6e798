// Force laws and die actions.
#include "engine/anim/particles/part_force.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/random.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"

namespace part2d {
namespace {

// Moves live particles and reacts to their deaths. MakeForce creates a force by name, Load fills
// it from a script table, and Apply then goes through a particle array, changing direction, speed
// or position or setting the dying flag. Velocity is kept as a direction times a speed, so code
// that adds velocities joins the two first and splits them afterwards. A PartDie action picks a
// group of its owner and emits there. Debug shapes go through one sink shared by the forces.
DebugShapeSink g_sink;

void Line(const math::Vec2& a, const math::Vec2& b, uint32_t colour, bool arrow) {
  if (g_sink.line) g_sink.line(a, b, colour, arrow);
}
void Circle(const math::Vec2& c, float r, uint32_t colour) {
  if (g_sink.circle) g_sink.circle(c, r, colour);
}

math::Vec2 Normalised(math::Vec2 v) {
  v.Normalize();
  return v;
}

math::Vec2 Velocity(const Particle& p) { return p.direction * p.speed; }

}  // namespace

void SetDebugShapeSink(const DebugShapeSink& sink) { g_sink = sink; }

// The names must match each class's TypeName, or the name read from a force would not create its
// kind again. A new kind needs a line here.
std::unique_ptr<P2DForce> MakeForce(const std::string& typeName) {
  const std::string name = ToLowerAscii(typeName);
  if (name == "attractor") return std::make_unique<P2DForceAttractor>();
  if (name == "linear") return std::make_unique<P2DForceLinear>();
  if (name == "killplane") return std::make_unique<P2DForceKillPlane>();
  if (name == "sphereex") return std::make_unique<P2DForceSphereEx>();
  if (name == "path") return std::make_unique<P2DForcePath>();
  if (name == "steer") return std::make_unique<P2DForceSteer>();
  return nullptr;
}

// Steer -----------------------------------------------------------------------------------

bool P2DForceSteer::Load(const luakit::Object& table) {
  steeringForce = script::GetFloat(table, "SteeringForce", 1.0f);
  maxSpeed = script::GetFloat(table, "MaxSpeed", 1.0f);
  destination = script::GetVec2(table, "Destination", math::Vec2());
  return true;
}
bool P2DForceSteer::DebugDraw(const math::Vec2&) { return true; }
bool P2DForceSteer::Apply(const math::Vec2&, Particle* particles, int32_t count, float dt) {
  for (int32_t i = 0; i < count; ++i) {
    Particle& p = particles[i];
    if (!p.alive) continue;
    // Points away from the destination and is subtracted below, so the two signs together turn the
    // particle towards it; changing only one would drive it away. With destination (0, 0),
    // position (1, 0), velocity (0, 1), both settings 1 and dt 0.1, steer is (0.1, -0.1) and the
    // new heading comes from (-0.1, 1.1).
    const math::Vec2 desired = Normalised(p.position - destination) * maxSpeed;
    const math::Vec2 velocity = Velocity(p);
    const math::Vec2 steer = (desired - velocity) * dt * steeringForce;
    p.direction = Normalised(velocity - steer);
    p.speed = maxSpeed;
  }
  return true;
}
std::unique_ptr<P2DForce> P2DForceSteer::Clone() const { return std::make_unique<P2DForceSteer>(*this); }
void P2DForceSteer::Save(WriteLua& out) const {
  out.WriteFloat("SteeringForce", steeringForce);
  out.WriteFloat("MaxSpeed", maxSpeed);
  out.WriteVec2("Destination", destination);
}

// Path ------------------------------------------------------------------------------------

bool P2DForcePath::Load(const luakit::Object& table) {
  speed = script::GetFloat(table, "Speed", 1.0f);
  amplitude = script::GetFloat(table, "Amplitude", 1.0f);
  closePath = script::GetBool(table, "ClosePath", false);
  minSpeed = script::GetFloat(table, "MinSpeed", 0.0f);
  return true;
}
bool P2DForcePath::DebugDraw(const math::Vec2&) { return true; }
// Acts once per update whatever the frame time.
bool P2DForcePath::Apply(const math::Vec2&, Particle* particles, int32_t count, float) {
  for (int32_t i = 0; i < count; ++i) {
    Particle& p = particles[i];
    if (!p.alive) continue;
    const float t = p.life.GetProgress();
    float a = std::sin(t * speed);
    // Brings the swing to 0 at t = 0 and close to 0 at t = 1, leaving it almost whole halfway.
    if (closePath) a *= std::sin(t * 3.14f);
    a *= amplitude;
    if (minSpeed > p.speed) p.speed = minSpeed;
    const float s = p.speed;
    const math::Vec2 d = Normalised(p.direction);
    // Adds a sideways part to the heading. For a positive speed s cancels out and a alone sets the
    // turn: direction (1, 0) with a = 1 becomes about (0.71, -0.71), 45 degrees.
    p.direction = Normalised(d * s + math::Vec2(d.y, -d.x) * (s * a));
  }
  return true;
}
std::unique_ptr<P2DForce> P2DForcePath::Clone() const { return std::make_unique<P2DForcePath>(*this); }
void P2DForcePath::Save(WriteLua& out) const {
  out.WriteFloat("Speed", speed);
  out.WriteFloat("Amplitude", amplitude);
  out.WriteInt("ClosePath", closePath ? 1 : 0);
  out.WriteFloat("MinSpeed", minSpeed);
}

// Sphere ----------------------------------------------------------------------------------

int32_t P2DForceSphereEx::ActionFromName(const std::string& name) {
  const std::string lower = ToLowerAscii(name);
  if (lower == "bounce") return kBounce;
  if (lower == "kill") return kKill;
  // A misspelt action therefore pushes particles out instead of failing the load.
  return kMove;
}

bool P2DForceSphereEx::Load(const luakit::Object& table) {
  offset = script::GetVec2(table, "Offset", math::Vec2());
  magnitude = script::GetFloat(table, "Magnitude", 0.1f);
  // Apply tests against this but places particles by magnitude, so the two must change together;
  // 0.1 gives 0.01.
  radiusSquared = magnitude * magnitude;
  bounceForce = script::GetFloat(table, "BounceForce", 0.9f);
  action = ActionFromName(script::GetString(table, "Action", "Move"));
  return true;
}
bool P2DForceSphereEx::DebugDraw(const math::Vec2& origin) {
  Circle(origin + offset, magnitude, 0x0050FF00u);
  return true;
}
bool P2DForceSphereEx::Apply(const math::Vec2& origin, Particle* particles, int32_t count, float) {
  const math::Vec2 c = origin + offset;
  for (int32_t i = 0; i < count; ++i) {
    Particle& p = particles[i];
    if (!p.alive) continue;
    // Only points strictly inside count, so a particle put on the edge below is left alone next
    // time, apart from rounding. The negated test also skips a NaN distance.
    if (!(radiusSquared > (c - p.position).MagSqr())) continue;
    if (action == kKill) {
      // Only marks the particle; alive stays set, so other forces still act on it while that
      // holds.
      p.dying = true;
      continue;
    }
    // Points from the particle to the centre, so going back from the centre by the radius lands on
    // the near edge: centre (0, 0), radius 0.1 and particle (0.05, 0) give n (-1, 0) and position
    // (0.1, 0).
    const math::Vec2 n = Normalised(c - p.position);
    p.position = c - n * magnitude;
    if (action == kBounce) {
      // The reflected direction turned round; the minus sign on the speed turns it back. In the
      // same example, direction (-1, 0), speed 1 and bounceForce 0.9 give w (-1, 0) and speed
      // -0.9, so the velocity (0.9, 0) leads out. Speed can thus be negative, and only its product
      // with direction tells the motion.
      const math::Vec2 w = n * (2.0f * p.direction.Dot(n)) - p.direction;
      p.direction = Normalised(w);
      p.speed = -(w.Magnitude() * bounceForce * p.speed);
    }
  }
  return true;
}
std::unique_ptr<P2DForce> P2DForceSphereEx::Clone() const { return std::make_unique<P2DForceSphereEx>(*this); }
void P2DForceSphereEx::Save(WriteLua& out) const {
  static const char* const kNames[] = {"move", "bounce", "kill"};
  out.WriteVec2("Offset", offset);
  out.WriteFloat("Magnitude", magnitude);
  out.WriteFloat("BounceForce", bounceForce);
  // The names follow the order of the Action enum, which serves as the index.
  out.WriteString("Action", kNames[action >= kMove && action <= kKill ? action : kMove]);
}

// Kill plane ------------------------------------------------------------------------------

bool P2DForceKillPlane::Load(const luakit::Object& table) {
  height = script::GetFloat(table, "Height", 0.0f);
  return true;
}
bool P2DForceKillPlane::DebugDraw(const math::Vec2& origin) {
  Line(math::Vec2(-1.0f, height), origin + math::Vec2(1.0f, height), 0xFFFFFFFFu, false);
  return true;
}
bool P2DForceKillPlane::Apply(const math::Vec2&, Particle* particles, int32_t count, float) {
  for (int32_t i = 0; i < count; ++i) {
    Particle& p = particles[i];
    // A particle exactly at the height lives on.
    if (p.alive && p.position.y > height) p.dying = true;
  }
  return true;
}
std::unique_ptr<P2DForce> P2DForceKillPlane::Clone() const { return std::make_unique<P2DForceKillPlane>(*this); }
void P2DForceKillPlane::Save(WriteLua& out) const { out.WriteFloat("Height", height); }

// Linear ----------------------------------------------------------------------------------

bool P2DForceLinear::Load(const luakit::Object& table) {
  force = script::GetVec2(table, "Force", math::Vec2(0.0f, -0.98f));
  return true;
}
bool P2DForceLinear::DebugDraw(const math::Vec2& origin) {
  Line(origin, origin + force * 0.1f, 0xFFFF0000u, true);
  return true;
}
bool P2DForceLinear::Apply(const math::Vec2&, Particle* particles, int32_t count, float dt) {
  const math::Vec2 g = force * dt;
  for (int32_t i = 0; i < count; ++i) {
    Particle& p = particles[i];
    if (p.alive) SetVelocity(p, Velocity(p) + g);
  }
  return true;
}
std::unique_ptr<P2DForce> P2DForceLinear::Clone() const { return std::make_unique<P2DForceLinear>(*this); }
void P2DForceLinear::Save(WriteLua& out) const { out.WriteVec2("Force", force); }

// Attractor -------------------------------------------------------------------------------

bool P2DForceAttractor::Load(const luakit::Object& table) {
  offset = script::GetVec2(table, "Offset", math::Vec2());
  const std::string name = ToLowerAscii(script::GetString(table, "AttractorType", "Constant"));
  // An unknown name leaves kind as it was, which is kConstant in a new force.
  if (name == "constant")
    kind = kConstant;
  else if (name == "linear")
    kind = kLinear;
  else if (name == "invlinear")
    kind = kInvLinear;
  else if (name == "invsqr")
    kind = kInvSquare;
  magnitude = script::GetFloat(table, "Magnitude", 1.0f);
  return true;
}
bool P2DForceAttractor::DebugDraw(const math::Vec2& origin) {
  Circle(origin + offset, magnitude * 0.1f, 0xFFFFFFFFu);
  return true;
}
bool P2DForceAttractor::Apply(const math::Vec2& origin, Particle* particles, int32_t count, float dt) {
  // Needed because the default case below stands for kInvSquare and would take in any stray value.
  if (kind < kConstant || kind > kInvSquare) return true;
  const math::Vec2 c = origin + offset;
  const float k = magnitude * dt;
  for (int32_t i = 0; i < count; ++i) {
    Particle& p = particles[i];
    if (!p.alive) continue;
    const math::Vec2 r = c - p.position;
    math::Vec2 a;
    // r has the length of the distance d, so dividing it by d squared or d cubed leaves a pull of
    // 1/d or 1/d squared. At distance 2 with k = 1 the four kinds give 1, 2, 0.5 and 0.25. A
    // negative magnitude pushes away.
    switch (kind) {
      case kConstant: a = Normalised(r) * k; break;
      case kLinear: a = r * k; break;
      case kInvLinear: {
        const float d2 = r.MagSqr();
        if (d2 > 0.0f) a = r * (k / d2);  // at the centre there is no pull to give
        break;
      }
      default: {
        const float d = r.Magnitude();
        if (d > 0.0f) a = r * (k / (d * d * d));
        break;
      }
    }
    SetVelocity(p, Velocity(p) + a);
  }
  return true;
}
std::unique_ptr<P2DForce> P2DForceAttractor::Clone() const { return std::make_unique<P2DForceAttractor>(*this); }
void P2DForceAttractor::Save(WriteLua& out) const {
  static const char* const kNames[] = {"constant", "linear", "invlinear", "invsqr"};
  out.WriteVec2("Offset", offset);
  out.WriteString("AttractorType", kNames[kind >= kConstant && kind <= kInvSquare ? kind : kConstant]);
  out.WriteFloat("Magnitude", magnitude);
}

// Die actions -----------------------------------------------------------------------------

int32_t PartDie::PercentFromProbability(float probability) {
  const float percent = probability * 100.0f;
  if (!(percent > 0.0f)) return 0;  // NaN included
  // Tested before the cast, which is undefined for a value too large for an int.
  if (percent >= 100.0f) return 100;
  // A hair above the product so that 0.29, stored as 0.28999..., keeps its 29.
  return static_cast<int32_t>(percent + 0.001f);
}

// An empty table is enough: it gives a rebirth into group 0 with no roll. The group index is not
// checked here; Target looks it up when a particle dies.
std::unique_ptr<PartDie> PartDie::Load(const luakit::Object& table, Part2D* owner) {
  if (!table.IsTable()) return nullptr;
  const std::string type = ToLowerAscii(script::GetString(table, "Type", "part_rebirth"));
  const int32_t group = script::GetInt(table, "Group", 0);
  const int32_t percent = PercentFromProbability(script::GetFloat(table, "Probability", 1.0f));
  if (type == "part_rebirth") return std::make_unique<PartDie>(owner, group, percent);
  if (type == "part_direction") return std::make_unique<PartDieDirection>(owner, group, percent);
  return nullptr;
}

std::unique_ptr<PartDie> PartDie::Clone(const PartDie& source, Part2D* newOwner) {
  const std::string type = ToLowerAscii(source.TypeName());
  // The probability is already a whole percent and goes straight in; PercentFromProbability would
  // turn 30 into 100. The group index now refers to the new owner's groups. A new kind needs a
  // branch here, or its clone is null.
  if (type == "part_rebirth") return std::make_unique<PartDie>(newOwner, source.group, source.probability);
  if (type == "part_direction") return std::make_unique<PartDieDirection>(newOwner, source.group, source.probability);
  return nullptr;
}

PartGroup* PartDie::Target() const {
  // The remainder runs from 0 to 99, so a probability of 30 passes on 0 to 29, and 0 never passes.
  if (probability < 100 && std::rand() % 100 >= probability) return nullptr;
  // The cast below would turn -1 into a huge index, so negative groups stop here.
  if (!owner || group < 0) return nullptr;
  return owner->GetGroup(static_cast<uint32_t>(group));
}

void PartDie::OnDie(const Particle& particle) {
  if (PartGroup* target = Target()) target->Emit(particle.position);
}

void PartDieDirection::OnDie(const Particle& particle) {
  PartGroup* target = Target();
  if (!target) return;
  const math::Vec2 v = target->RandomVelocity();
  const math::Vec2& d = particle.direction;
  const float s = particle.speed;
  // With d (1, 0) and s 2, a random velocity (0, -1) becomes (2, 0), straight ahead, and (1, 0)
  // becomes (0, -2). Both parts use d times s, so the negative speed of a bounced particle still
  // gives its true motion, and a speed of 0 gives a zero vector.
  const math::Vec2 w = math::Vec2(d.y, -d.x) * (v.x * s) + d * (-v.y * s);
  target->EmitWithDirection(particle.position, w);
}

}  // namespace part2d
