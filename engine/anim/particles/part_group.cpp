// A particle group: emission, the update step, drawing and the colour ramp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "engine/render/vertex_builders.h"
#include "engine/sprites/sprite_set.h"

namespace part2d {
namespace {

// Keeps a fixed array of particle slots and takes them from birth to death. Emit fills a free
// slot, Update runs the forces, ages and moves the live particles and frees the expired ones, and
// Render turns the rest into textured triangles coloured by age. The alive flags and liveCount_
// describe the same state and have to change together. Timed emission, updating and drawing do
// nothing until SetMaxC has allocated slots and SetImage has supplied a picture.
constexpr int32_t kVerticesPerParticle = 12;

// A ramp byte: the component in 0..1 times 255; outside that range (and NaN) it is clamped,
// so that no colour wraps and no out-of-range number reaches the integer conversion.
uint32_t ColourByte(float component) {
  if (!(component > 0.0f)) return 0;
  if (component >= 1.0f) return 255;
  return static_cast<uint32_t>(component * 255.0f);
}

uint32_t Pack(const math::Vec4& c) {
  // Alpha (w) takes the top byte, then x, y and z: (1, 0.5, 0, 1) packs to 0xFFFF7F00.
  return (ColourByte(c.w) << 24) | (ColourByte(c.x) << 16) | (ColourByte(c.y) << 8) | ColourByte(c.z);
}

}  // namespace

PartGroup::PartGroup(Part2D* owner) : owner_(owner) {
  std::fill(std::begin(ramp_), std::end(ramp_), 0xFFFFFFFFu);
  char name[32];
  std::snprintf(name, sizeof name, "GROUP_%i", (owner ? owner->GroupC() : 0) + 1);
  name_ = name;
}

PartGroup::~PartGroup() = default;

void PartGroup::SetMaxC(int32_t n) {
  if (n > kMaxCapacity) {
    LOG_WARNING("Particle group " << name_ << " asks for " << n << " particles; it keeps " << kMaxCapacity);
    n = kMaxCapacity;
  }
  // Resizing discards the live particles, and pointers handed out by Emit dangle from here on. A
  // negative count ends as 0 with no array.
  particles_.reset();
  maxC_ = n > 0 ? n : 0;
  if (maxC_ > 0) particles_.reset(new Particle[static_cast<size_t>(maxC_)]);
  liveCount_ = 0;
  freeSearch_ = 0;
}

void PartGroup::ClearParticles() {
  for (int32_t i = 0; i < maxC_; ++i) particles_[i].alive = particles_[i].dying = false;
  liveCount_ = 0;
  freeSearch_ = 0;
}

// Searches from the slot last handed out and wraps round once: with freeSearch_ at 5 it tries 5 up
// to the end, then 0 to 4. The slot is not claimed here; Emit marks it alive.
Particle* PartGroup::FindFreeParticle() {
  if (liveCount_ >= maxC_) return nullptr;
  for (int32_t i = freeSearch_; i < maxC_; ++i)
    if (!particles_[i].alive) {
      freeSearch_ = i;
      return &particles_[i];
    }
  for (int32_t i = 0; i < freeSearch_; ++i)
    if (!particles_[i].alive) {
      freeSearch_ = i;
      return &particles_[i];
    }
  return nullptr;
}

void PartGroup::InitVelocity(Particle& p, const math::Vec2& v) const {
  p.direction = v;
  p.speed = v.Magnitude();
  if (minSpeedMag_ > 0.0f) p.speed = std::max(p.speed, minSpeedMag_);
  // Even a particle at rest needs a unit direction, because Render lays its quad along it. Here
  // (1, 1.3333) is divided by its length 1.6667 to give (0.6, 0.8); the speed stays as computed.
  if (p.direction.Magnitude() <= 0.001f) p.direction = math::Vec2(1.0f, 1.3333334f);
  p.direction.Normalize();
}

// Returns a pointer into the array, or null when the group is full. The slot still holds its last
// particle's values, so they are rewritten.
Particle* PartGroup::Emit(const math::Vec2& position) {
  Particle* p = FindFreeParticle();
  if (!p) return nullptr;
  num::Random& random = num::Random::Instance();
  p->position = position + random.Vec2(-fuzzyBirth_, fuzzyBirth_);
  p->size = random.Vec2(sizeFromMin_, sizeFromMax_);
  // Stored as a difference so that Render can add a share of it: from 0.2 to 0.05 is -0.15, which
  // halfway through life gives 0.125.
  p->sizeChange = lockSize_ ? math::Vec2() : random.Vec2(sizeToMin_, sizeToMax_) - p->size;
  p->alive = true;
  p->dying = false;
  p->animTime = 0.0f;
  const float life = random.Float(lifespan_.x, lifespan_.y);
  p->life.duration = life;
  p->life.remaining = life;
  InitVelocity(*p, random.Vec2(minSpeed_, maxSpeed_));
  if (lockRect_) {
    p->size.y = p->size.x;
    p->sizeChange.y = p->sizeChange.x;
  }
  ++liveCount_;
  return p;
}

Particle* PartGroup::EmitWithDirection(const math::Vec2& position, const math::Vec2& velocity) {
  Particle* p = Emit(position);
  if (!p) return nullptr;
  // Replaces the random velocity Emit chose, without applying the minSpeedMag_ floor again. A zero
  // velocity leaves the particle still, with a diagonal direction to draw along.
  p->direction = velocity;
  p->speed = velocity.Magnitude();
  if (!(p->speed > 0.0f)) p->direction = math::Vec2(1.0f, 1.0f);
  p->direction.Normalize();
  return p;
}

bool PartGroup::EmitTimed(float dt, const math::Vec2& origin, const math::Vec2& extent) {
  if (!active_ || !HasPicture() || !particles_) return false;
  if (!Generate(dt)) return false;
  Emit(num::Random::Instance().Vec2(origin, origin + extent));
  return true;
}

bool PartGroup::Generate(float dt) {
  if (!(genRate_ > 0.0f)) return false;
  accumulator_ += dt;
  if (!(accumulator_ > genRate_)) return false;
  // genRate_ is the time between births. Subtracting it, rather than zeroing, carries the rest
  // over: at 0.1 a step of 0.25 fires once and leaves 0.15, so the next call fires too.
  accumulator_ -= genRate_;
  return true;
}

math::Vec2 PartGroup::RandomVelocity() { return num::Random::Instance().Vec2(minSpeed_, maxSpeed_); }

int32_t PartGroup::IndexInOwner() const { return owner_ ? owner_->IndexOf(this) : -1; }

bool PartGroup::Update(float dt) {
  if (!active_ || liveCount_ <= 0 || !HasPicture() || !particles_) return false;
  const math::Vec2 origin = owner_ ? owner_->GetPosition() : math::Vec2();
  // Forces run before the movement below, so a velocity they change counts in this step. They get
  // dead slots too.
  for (const std::unique_ptr<P2DForce>& force : forces_) force->Apply(origin, particles_.get(), maxC_, dt);
  ui::SpriteInstance* animation = sprite_.GetSpriteInstance();
  PartGroup* trigger = nullptr;
  if (triggerIndex_ >= 0 && owner_) {
    trigger = owner_->GetGroup(static_cast<uint32_t>(triggerIndex_));
    // A group that triggers itself would emit into the array being walked, so that link is
    // ignored.
    if (trigger == this) trigger = nullptr;
  }
  for (int32_t i = 0; i < maxC_; ++i) {
    Particle& p = particles_[i];
    if (!p.alive) continue;
    p.life.Update(dt);
    // An expiring particle still makes this step's move, so the death handlers see its final
    // position.
    if (p.life.IsDone()) p.dying = true;
    p.position += p.direction * (p.speed * dt);
    if (animation) {
      uint32_t cycles = 0;
      animation->Advance(cycles, p.animTime, dt, true);
    }
    if (!p.dying) continue;
    p.alive = false;
    --liveCount_;
    if (die_) die_->OnDie(p);
    if (trigger) trigger->EmitWithDirection(p.position, p.direction);
    if (deathCallback_) deathCallback_(&p, userValue_);
  }
  return true;
}

bool PartGroup::Render(const math::Vec2& offset, float scale) {
  if (!active_ || liveCount_ <= 0 || !HasPicture() || !particles_) return false;
  Graphics* graphics = GetGraphics();
  if (!graphics) return false;
  if (renderDebug_) {
    const math::Vec2 origin = (owner_ ? owner_->GetPosition() : math::Vec2()) - offset;
    for (const std::unique_ptr<P2DForce>& force : forces_) force->DebugDraw(origin);
  }
  if (additive_) graphics->SetBlendMode(true);
  ScreenVertex* scratch = GetVertexScratch();
  ui::SpriteInstance* animation = sprite_.GetSpriteInstance();
  const math::Vec2 uvMin(0.01f, 0.01f), uvMax(0.99f, 0.99f);
  int32_t count = 0;
  // An image that cannot be loaded binds nothing: drawing then would show the last texture bound.
  auto flush = [&] {
    if (sprite_.BindTexture()) graphics->DrawArray(scratch, count, kPrimTriangleList);
    count = 0;
  };
  for (int32_t i = 0; i < maxC_; ++i) {
    const Particle& p = particles_[i];
    if (!p.alive) continue;
    const float t = p.life.GetProgress();
    const math::Vec2 size = (p.size + p.sizeChange * t) * scale;
    const math::Vec2 centre = (p.position - offset) * scale;
    // The quad runs along the direction, half its length each way from the centre. The length is
    // size.y plus the speed stretch; size.x sets the width.
    const math::Vec2 half = p.direction * ((size.y + stretchSpeed_ * p.speed) * 0.5f);
    const float at = t * 256.0f;
    // Progress picks the ramp entry: 0.5 gives 128, and 1.0 gives 256, which is held to 255. NaN
    // falls to 0.
    const int32_t index = at > 0.0f ? (at < 255.0f ? static_cast<int32_t>(at) : 255) : 0;
    const uint32_t colour = ramp_[index];
    math::Vec2 a = uvMin, b = uvMax;
    if (animation) animation->GetUVAtTime(p.animTime, a, b);
    count += BuildThickLine(centre - half, centre + half, size.x * 0.5f, colour, colour, a, b, scratch + count);
    // Tested after each particle is added, so that the next one has room for its vertices.
    if (count + kVerticesPerParticle > kVertexScratchSize) flush();
  }
  if (count > 0) flush();
  if (additive_) graphics->SetBlendMode(false);
  return true;
}

void PartGroup::RecalcColors() {
  const size_t n = colors_.size();
  if (n == 0) {
    std::fill(std::begin(ramp_), std::end(ramp_), 0xFFFFFFFFu);
    return;
  }
  // Each key gets an equal run of entries blending towards the next key; the last key's run is
  // flat. With 256 entries and 3 keys a run is 85, so 255 are filled and the final loop adds one
  // more. More keys than entries gives 0 steps, and the whole ramp takes the last colour.
  const int32_t steps = kRampSize / static_cast<int32_t>(std::min<size_t>(n, kRampSize + 1));
  int32_t filled = 0;
  for (size_t i = 0; i < n && steps > 0; ++i) {
    const math::Vec4& key = colors_[i];
    const math::Vec4& next = i + 1 < n ? colors_[i + 1] : key;
    for (int32_t j = 0; j < steps; ++j) {
      const int32_t at = static_cast<int32_t>(i) * steps + j;
      ramp_[at] = Pack(key + (next - key) * (static_cast<float>(j) / static_cast<float>(steps)));
      filled = at + 1;
    }
  }
  const uint32_t last = Pack(colors_.back());
  for (int32_t at = filled; at < kRampSize; ++at) ramp_[at] = last;
}

void PartGroup::AddColor(float r, float g, float b, float a) {
  colors_.emplace_back(r, g, b, a);
  RecalcColors();
}

void PartGroup::ClearColors() {
  colors_.clear();
  RecalcColors();
}

void PartGroup::SetColors(const std::vector<math::Vec4>& keys) {
  colors_ = keys;
  RecalcColors();
}

void PartGroup::SetImage(const std::string& name) {
  if (name.empty()) return;
  image_ = name;
  sprite_.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

void PartGroup::SetSize(const math::Vec2& fromMin, const math::Vec2& fromMax, const math::Vec2& toMin,
                        const math::Vec2& toMax) {
  sizeFromMin_ = fromMin;
  sizeFromMax_ = fromMax;
  sizeToMin_ = toMin;
  sizeToMax_ = toMax;
}

void PartGroup::SetInitialSpeed(const math::Vec2& minSpeed, const math::Vec2& maxSpeed, float minSpeedMag) {
  minSpeed_ = minSpeed;
  maxSpeed_ = maxSpeed;
  minSpeedMag_ = minSpeedMag;
}

P2DForce* PartGroup::AddForce(const std::string& typeName) {
  std::unique_ptr<P2DForce> force = MakeForce(typeName);
  if (!force) return nullptr;
  forces_.push_back(std::move(force));
  // The group owns the force. The pointer holds until the force is removed, since growing the
  // vector moves the owning pointers and not the forces.
  return forces_.back().get();
}

void PartGroup::AppendForce(std::unique_ptr<P2DForce> force) {
  if (force) forces_.push_back(std::move(force));
}

void PartGroup::RemoveForce(P2DForce* force) {
  auto it = std::find_if(forces_.begin(), forces_.end(),
                         [force](const std::unique_ptr<P2DForce>& f) { return f.get() == force; });
  if (it != forces_.end()) forces_.erase(it);
}

void PartGroup::SetDie(std::unique_ptr<PartDie> die) { die_ = std::move(die); }

// Takes over the settings but not the live particles, name, owner or death callback. Colour keys
// and forces are added behind those already held, while the plain fields are overwritten.
void PartGroup::CopyFrom(const PartGroup& source) {
  additive_ = source.additive_;
  lockRect_ = source.lockRect_;
  lockSize_ = source.lockSize_;
  fuzzyBirth_ = source.fuzzyBirth_;
  sizeFromMin_ = source.sizeFromMin_;
  sizeFromMax_ = source.sizeFromMax_;
  sizeToMin_ = source.sizeToMin_;
  sizeToMax_ = source.sizeToMax_;
  lifespan_ = source.lifespan_;
  minSpeed_ = source.minSpeed_;
  maxSpeed_ = source.maxSpeed_;
  minSpeedMag_ = source.minSpeedMag_;
  stretchSpeed_ = source.stretchSpeed_;
  genRate_ = source.genRate_;
  isSecondary_ = source.isSecondary_;
  triggerIndex_ = source.triggerIndex_;
  SetImage(source.image_);
  colors_.insert(colors_.end(), source.colors_.begin(), source.colors_.end());
  die_ = source.die_ ? PartDie::Clone(*source.die_, owner_) : nullptr;
  RecalcColors();
  SetMaxC(source.maxC_);
  for (const std::unique_ptr<P2DForce>& force : source.forces_) forces_.push_back(force->Clone());
}

}  // namespace part2d
