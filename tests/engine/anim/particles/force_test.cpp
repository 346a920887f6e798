// Force laws, force creation by name, and die actions.
#include <cmath>
#include <cstdlib>

#include "engine/anim/particles/part_force.h"
#include "tests/engine/anim/particles/particle_fixture.h"

namespace particle_test {
namespace {

using math::Vec2;
using part2d::Part2D;
using part2d::PartGroup;
using part2d::Particle;

// Tests the forces that bend particle motion and the actions taken when a particle dies. The law
// tests build single particles by hand, alive and with their whole one-second life ahead, and pass
// them straight to Apply, so no system or emission is involved. Velocity is held as a direction
// and a separate speed, and the expected values are worked out in those terms. The later tests
// need a system, because a die action finds its target group by index in its owner.
Particle Moving(Vec2 position, Vec2 direction, float speed) {
  Particle p;
  p.alive = true;
  p.position = position;
  p.direction = direction;
  p.speed = speed;
  p.life.duration = p.life.remaining = 1.0f;
  return p;
}

TEST(ParticleForces, ForceLaws) {
  // The fields up to dt are the input; those after it are the state expected after one Apply.
  struct Case {
    const char* what;
    std::unique_ptr<part2d::P2DForce> force;
    Vec2 origin;
    Particle in;
    float dt;
    Vec2 position, direction;
    float speed;
    bool dying;
  };
  // Makes a sphere of radius 0.1 around (0.5, 0.5). The squared radius is set by hand because the
  // fields are written directly.
  auto sphere = [](int action, float bounce) {
    auto f = std::make_unique<part2d::P2DForceSphereEx>();
    f->offset = Vec2(0.5f, 0.5f);
    f->magnitude = 0.1f;
    f->radiusSquared = 0.01f;
    f->bounceForce = bounce;
    f->action = action;
    return f;
  };
  auto linear = [](Vec2 g) {
    auto f = std::make_unique<part2d::P2DForceLinear>();
    f->force = g;
    return f;
  };
  // The centre of pull is the origin plus (1, 0), so a case sets the distance through its origin.
  auto attractor = [](int kind) {
    auto f = std::make_unique<part2d::P2DForceAttractor>();
    f->offset = Vec2(1, 0);
    f->kind = kind;
    f->magnitude = 2.0f;
    return f;
  };
  auto plane = std::make_unique<part2d::P2DForceKillPlane>();
  plane->height = 0.5f;
  auto plane2 = std::make_unique<part2d::P2DForceKillPlane>();
  plane2->height = 0.5f;
  std::vector<Case> cases;
  // Velocity 0 plus (0, 1) * 0.5 gives (0, 0.5), which splits into direction (0, 1) and speed 0.5.
  cases.push_back({"linear at rest", linear(Vec2(0, 1)), Vec2(), Moving(Vec2(), Vec2(1, 0), 0), 0.5f, Vec2(),
                   Vec2(0, 1), 0.5f, false});
  // (1, 0) + (-2, 0) * 0.5 is zero. A zero vector has no direction to normalise, so the old one
  // stays and only the speed drops to 0.
  cases.push_back({"linear cancels to zero keeps direction", linear(Vec2(-2, 0)), Vec2(), Moving(Vec2(), Vec2(1, 0), 1),
                   0.5f, Vec2(), Vec2(1, 0), 0.0f, false});
  // The particle is 0.05 from the centre, inside the radius of 0.1. The force only marks it as
  // dying; the next case, at 0.15, is left alone.
  cases.push_back({"sphere kills inside", sphere(part2d::P2DForceSphereEx::kKill, 0), Vec2(),
                   Moving(Vec2(0.55f, 0.5f), Vec2(1, 0), 0), 0.1f, Vec2(0.55f, 0.5f), Vec2(1, 0), 0, true});
  cases.push_back({"sphere ignores outside", sphere(part2d::P2DForceSphereEx::kKill, 0), Vec2(),
                   Moving(Vec2(0.65f, 0.5f), Vec2(1, 0), 0), 0.1f, Vec2(0.65f, 0.5f), Vec2(1, 0), 0, false});
  // The particle is pushed out from the centre to the surface, to x = 0.5 + 0.1, and keeps its
  // velocity.
  cases.push_back({"sphere moves to surface", sphere(part2d::P2DForceSphereEx::kMove, 0), Vec2(),
                   Moving(Vec2(0.55f, 0.5f), Vec2(1, 0), 1), 0.1f, Vec2(0.6f, 0.5f), Vec2(1, 0), 1, false});
  // The particle goes to the surface at y = 0.5 - 0.1. The bounce turns the sign of the speed, 1 *
  // 0.5 giving -0.5, and leaves the direction as it was.
  cases.push_back({"sphere bounces from above", sphere(part2d::P2DForceSphereEx::kBounce, 0.5f), Vec2(),
                   Moving(Vec2(0.5f, 0.45f), Vec2(0, 1), 1), 0.1f, Vec2(0.5f, 0.4f), Vec2(0, 1), -0.5f, false});
  // The origin moves the centre to (0.7, 0.5). The particle that died in the first sphere case is
  // now 0.15 away and lives.
  cases.push_back({"sphere follows the origin", sphere(part2d::P2DForceSphereEx::kKill, 0), Vec2(0.2f, 0),
                   Moving(Vec2(0.55f, 0.5f), Vec2(1, 0), 0), 0.1f, Vec2(0.55f, 0.5f), Vec2(1, 0), 0, false});
  // Y grows downward, so 0.6 lies below the plane at 0.5 and 0.4 lies above it.
  cases.push_back({"kill plane below", std::move(plane), Vec2(), Moving(Vec2(0, 0.6f), Vec2(1, 0), 0), 0.1f,
                   Vec2(0, 0.6f), Vec2(1, 0), 0, true});
  cases.push_back({"kill plane above", std::move(plane2), Vec2(), Moving(Vec2(0, 0.4f), Vec2(1, 0), 0), 0.1f,
                   Vec2(0, 0.4f), Vec2(1, 0), 0, false});
  // The constant law ignores distance: 2 * 0.5 gives speed 1.
  cases.push_back({"attractor constant", attractor(0), Vec2(), Moving(Vec2(), Vec2(1, 0), 0), 0.5f, Vec2(), Vec2(1, 0),
                   1.0f, false});
  // With the origin at (1, 0) the centre is 2 away in this case and the next two. Linear gives 2 *
  // 2 * 0.5 = 2, inverse linear 2 / 2 * 0.5 = 0.5 and inverse square 2 / 4 * 0.5 = 0.25.
  cases.push_back({"attractor linear", attractor(1), Vec2(1, 0), Moving(Vec2(), Vec2(1, 0), 0), 0.5f, Vec2(),
                   Vec2(1, 0), 2.0f, false});
  cases.push_back({"attractor inverse linear", attractor(2), Vec2(1, 0), Moving(Vec2(), Vec2(1, 0), 0), 0.5f, Vec2(),
                   Vec2(1, 0), 0.5f, false});
  cases.push_back({"attractor inverse square", attractor(3), Vec2(1, 0), Moving(Vec2(), Vec2(1, 0), 0), 0.5f, Vec2(),
                   Vec2(1, 0), 0.25f, false});
  // Here the distance is 0, where the inverse laws would divide by zero; the particle must stay as
  // it was.
  cases.push_back({"attractor at its centre", attractor(3), Vec2(-1, 0), Moving(Vec2(), Vec2(0, 1), 0), 0.5f, Vec2(),
                   Vec2(0, 1), 0.0f, false});
  for (Case& c : cases) {
    Particle p = c.in;
    c.force->Apply(c.origin, &p, 1, c.dt);
    EXPECT_NEAR(p.position.x, c.position.x, 1e-5f) << c.what;
    EXPECT_NEAR(p.position.y, c.position.y, 1e-5f) << c.what;
    EXPECT_NEAR(p.direction.x, c.direction.x, 1e-5f) << c.what;
    EXPECT_NEAR(p.direction.y, c.direction.y, 1e-5f) << c.what;
    EXPECT_NEAR(p.speed, c.speed, 1e-5f) << c.what;
    EXPECT_EQ(p.dying, c.dying) << c.what;
    EXPECT_FALSE(std::isnan(p.direction.x) || std::isnan(p.speed)) << c.what;
    // Dead slots are left alone.
    Particle dead = c.in;
    // Only the alive flag differs from the first run, so any change in the values comes from a
    // force that did not check it.
    dead.alive = false;
    c.force->Apply(c.origin, &dead, 1, c.dt);
    EXPECT_EQ(dead.position.x, c.in.position.x) << c.what;
    EXPECT_EQ(dead.speed, c.in.speed) << c.what;
  }
}

TEST(ParticleForces, SteerTurnsTowardTheDestinationAtMaximumSpeed) {
  part2d::P2DForceSteer steer;
  steer.maxSpeed = 2.0f;
  steer.steeringForce = 1.0f;
  steer.destination = Vec2(0, 0);
  Particle p = Moving(Vec2(1, 0), Vec2(0, 1), 1);
  steer.Apply(Vec2(), &p, 1, 0.5f);
  // desired (2, 0); steer ((2, 0) - (0, 1)) * 0.5 = (1, -0.5); v - steer = (-1, 1.5).
  EXPECT_NEAR(p.direction.x, -1.0f / std::sqrt(3.25f), 1e-5f);
  EXPECT_NEAR(p.direction.y, 1.5f / std::sqrt(3.25f), 1e-5f);
  // The turned velocity is about 1.8 long, but only its direction is used; the speed is set to the
  // maximum.
  EXPECT_FLOAT_EQ(p.speed, 2.0f);
}

TEST(ParticleForces, PathWeavesAndRaisesTheSpeed) {
  part2d::P2DForcePath path;
  path.speed = 3.14159265f / 2;
  path.amplitude = 1.0f;
  path.minSpeed = 0.5f;
  Particle p = Moving(Vec2(), Vec2(0, 1), 0.25f);
  p.life.remaining = 0.0f;  // t = 1: a = sin(pi/2) = 1
  // The weave follows the particle's age and not the time step, so the odd step of 123 must not
  // matter.
  path.Apply(Vec2(), &p, 1, 123.0f);
  // The starting speed of 0.25 is below the minimum and is raised to 0.5 before the weave is
  // worked out.
  EXPECT_FLOAT_EQ(p.speed, 0.5f);
  // d*s + (d.y, -d.x)*(s*a) = (0, .5) + (.5, 0)
  EXPECT_NEAR(p.direction.x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(p.direction.y, std::sqrt(0.5f), 1e-5f);
  path.closePath = true;  // sin(3.14) is almost 0 at the end of the life
  Particle q = Moving(Vec2(), Vec2(0, 1), 1);
  q.life.remaining = 0.0f;
  path.Apply(Vec2(), &q, 1, 0);
  // sin(3.14) is about 0.0016, which is more than the 1e-5 allowed elsewhere, hence the wider
  // tolerance.
  EXPECT_NEAR(q.direction.x, 0.0f, 1e-2f);
}

TEST(ParticleForces, MadeByNameInAnyCase) {
  Part2D system;
  PartGroup* g = system.CreateGroup();
  for (const char* name : {"Linear", "LINEAR", "attractor", "KillPlane", "sphereex", "Path", "steer"})
    EXPECT_NE(g->AddForce(name), nullptr) << name;
  // A name that fits no force gives null and adds nothing, so the list stays at seven.
  EXPECT_EQ(g->AddForce("gravity"), nullptr);
  EXPECT_EQ(g->AddForce(""), nullptr);
  ASSERT_EQ(g->GetForces().size(), 7u);
  EXPECT_STREQ(g->GetForces()[1]->TypeName(), "linear");
  auto* linear = static_cast<part2d::P2DForceLinear*>(g->GetForces()[0].get());
  EXPECT_FLOAT_EQ(linear->force.y, -9.8f);
  auto* sphere = static_cast<part2d::P2DForceSphereEx*>(g->GetForces()[4].get());
  EXPECT_EQ(sphere->action, part2d::P2DForceSphereEx::kBounce);
  EXPECT_FLOAT_EQ(sphere->radiusSquared, 0.0f);
  // The forces behind the removed one move up and keep their order: path goes from index 5 to 4.
  // The sphere pointer is not used again after this.
  g->RemoveForce(sphere);
  EXPECT_EQ(g->GetForces().size(), 6u);
  EXPECT_STREQ(g->GetForces()[4]->TypeName(), "path");
  EXPECT_EQ(part2d::P2DForceSphereEx::ActionFromName("KILL"), 2);
  EXPECT_EQ(part2d::P2DForceSphereEx::ActionFromName("explode"), 0);
}

TEST_F(ParticleTest, DieProbabilityRollsOnlyBelowAHundredPercent) {
  struct Case {
    // Bounds for the births out of 10000 deaths. At 50 percent the standard deviation is 50, so
    // 300 either way is six of them and chance failures are very rare; 0 and 100 percent must be
    // exact.
    int percent;
    int lo, hi;
  };
  for (const Case& c : {Case{50, 4700, 5300}, Case{0, 0, 0}, Case{100, 10000, 10000}}) {
    Part2D system;
    PartGroup* source = DrawableGroup(system, 10);
    // The target has room for all 10000 births, so a full group cannot lower the count at 100
    // percent.
    PartGroup* target = DrawableGroup(system, 10000);
    source->SetDie(std::make_unique<part2d::PartDie>(&system, 1, c.percent));
    Particle p = Moving(Vec2(0.1f, 0.2f), Vec2(1, 0), 1);
    for (int i = 0; i < 10000; ++i) source->GetDie()->OnDie(p);
    EXPECT_GE(target->GetLiveCount(), c.lo) << c.percent;
    EXPECT_LE(target->GetLiveCount(), c.hi) << c.percent;
  }
  struct Prob {
    float in;
    int percent;
  };
  // Fractions of a percent are cut and the result is held between 0 and 100, with NaN giving 0.
  // The nearest float to 0.29 lies just below it, yet it must give 29 and not 28.
  for (const Prob& p : {Prob{0.295f, 29}, Prob{0.29f, 29}, Prob{0.5f, 50}, Prob{1.0f, 100}, Prob{7.0f, 100},
                        Prob{0.0f, 0}, Prob{-1.0f, 0}, Prob{std::nanf(""), 0}, Prob{INFINITY, 100}})
    EXPECT_EQ(part2d::PartDie::PercentFromProbability(p.in), p.percent) << p.in;
}

TEST_F(ParticleTest, RebirthIntoItsOwnGroupKeepsTheCountConstant) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 20);
  g->SetLifespan(Vec2(0.1f, 0.3f));
  g->SetDie(std::make_unique<part2d::PartDie>(&system, 0, 100));
  for (int i = 0; i < 5; ++i) g->Emit(Vec2(0.5f, 0.5f));
  // 100 frames of a thirtieth last over 3 seconds, many times the longest life of 0.3. The count
  // is checked after each update, so a rebirth has to happen in the same update as the death.
  for (int frame = 0; frame < 100; ++frame) {
    system.Update(1.0f / 30);
    ASSERT_EQ(g->GetLiveCount(), 5) << frame;
  }
  // A die action naming a group that does not exist does nothing.
  g->SetDie(std::make_unique<part2d::PartDie>(&system, 4, 100));
  // One second outlasts each remaining life, and with no group 4 to be born into, the group
  // empties.
  system.Update(1.0f);
  EXPECT_EQ(g->GetLiveCount(), 0);
}

TEST_F(ParticleTest, DirectionalRebirthTurnsTheVelocityIntoTheDyingParticlesFrame) {
  Part2D system;
  PartGroup* source = DrawableGroup(system, 10);
  PartGroup* target = DrawableGroup(system, 10);
  target->SetInitialSpeed(Vec2(0, -1), Vec2(0, -1), -1);  // straight ahead
  auto die = std::make_unique<part2d::PartDieDirection>(&system, 1, 100);
  EXPECT_STREQ(die->TypeName(), "part_direction");
  Particle p = Moving(Vec2(0.3f, 0.3f), Vec2(1, 0), 2);
  die->OnDie(p);
  ASSERT_EQ(target->GetLiveCount(), 1);
  const Particle& born = target->GetParticles()[0];
  EXPECT_NEAR(born.direction.x, 1.0f, 1e-6f);
  // The target's own speed has length 1, and the dying particle's speed of 2 scales it.
  EXPECT_NEAR(born.speed, 2.0f, 1e-6f);
  target->SetInitialSpeed(Vec2(1, 0), Vec2(1, 0), -1);  // to the right of the motion
  die->OnDie(p);
  const Particle& side = target->GetParticles()[1];
  // For motion along (1, 0), the setting (1, 0) comes out as (0, -1), a quarter turn from the
  // straight-ahead case.
  EXPECT_NEAR(side.direction.y, -1.0f, 1e-6f);
  // Cloning keeps the derived kind and takes the owner from its argument, null included, not from
  // the original.
  auto copy = part2d::PartDie::Clone(*die, nullptr);
  EXPECT_STREQ(copy->TypeName(), "part_direction");
  EXPECT_EQ(copy->owner, nullptr);
  (void)source;
}

}  // namespace
}  // namespace particle_test
