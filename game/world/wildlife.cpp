/*
 * Fills the island with passing animals whose species come from a script table.
 * VDAWildlifeMan::Update spawns one at random whenever its timer runs out, keeps it only if its
 * Start finds a place, and erases it once it is finished. Species with Movement 3 become flocks
 * that follow a list of waypoints; the others become marine animals that play an animation on one
 * spot and then an exit effect. The manager draws flocks itself, while a marine body is registered
 * with the host for depth-ordered drawing and must be withdrawn before its owner is destroyed.
 * Both kinds see the map through WildlifeHost.
 */
#include "game/world/wildlife.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/base/log/log.h"
#include "engine/core/base/math/math_util.h"
#include "engine/core/base/util/random.h"
#include "engine/script/table_readers.h"
#include "game/buildings/building.h"
#include "game/world/glade.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kArrive = 0.01f;

// The count must not be zero, since it is the divisor; callers test for an empty list first.
int32_t RandomIndex(size_t count) { return std::rand() % static_cast<int32_t>(count); }

float Distance(const math::Vec2& a, const math::Vec2& b) { return (a - b).Magnitude(); }

// Moves p toward target by at most length; never past it, so a large step cannot leave a point
// circling its waypoint. The movement made.
math::Vec2 StepToward(math::Vec2& p, const math::Vec2& target, float length) {
  const math::Vec2 delta = target - p;
  const float d = delta.Magnitude();
  // Written as a negation so that a length that is not a number also gives no movement.
  if (!(length > 0.0f) || d <= 0.0f) return math::Vec2(0.0f, 0.0f);
  const math::Vec2 move = d <= length ? delta : delta * (length / d);
  p += move;
  return move;
}

float FiniteOr(float v, float def, const std::string& name, const char* field) {
  if (std::isfinite(v)) return v;
  LOG_WARNING("Wildlife " << name << ": " << field << " is not a number; using the default");
  return def;
}

uint32_t Argb(float a, uint32_t rgb) {
  const float c = std::clamp(a, 0.0f, 1.0f);
  return (static_cast<uint32_t>(c * 255.0f) << 24) | (rgb & 0xFFFFFFu);
}

bool TileUnder(GladeView& view, const math::Vec2& p, int32_t& x, int32_t& y) {
  const math::Vec2 ts = view.TileSize();
  if (!(ts.x > 0.0f) || !(ts.y > 0.0f)) return false;
  // Floor rather than a plain cast, which would round toward zero: half a tile left of the map
  // must give -1, not column 0.
  x = static_cast<int32_t>(std::floor(p.x / ts.x));
  y = static_cast<int32_t>(std::floor(p.y / ts.y));
  return true;
}

class GladeHost : public WildlifeHost {
 public:
  explicit GladeHost(VDAGlade& islandIn) : island(islandIn) {}
  GladeView& View() override { return island; }
  void CollectVisibleTiles(int32_t kind, std::vector<TilePos>& out) override {
    const math::Vec2 ts = island.TileSize();
    const math::Vec2 cam = island.CameraPosition();
    for (int32_t y = 0; y < island.GridHeight(); ++y)
      for (int32_t x = 0; x < island.GridWidth(); ++x) {
        const VDATile* t = island.GetTile(x, y);
        if (!t || t->kind != kind) continue;
        const math::Vec2 p = island.TileToWorld(x, y) - cam;
        // The view spans 0 to 1 on both axes once the camera is taken off. The lower bound is one
        // tile below zero, so a tile partly cut off at the left or top still counts: with a tile
        // size of 0.05, an offset of -0.03 passes.
        if (p.x >= -ts.x && p.x < 1.0f && p.y >= -ts.y && p.y < 1.0f) out.push_back(TilePos{x, y});
      }
  }
  void CollectJungles(std::vector<TilePos>& out) override {
    std::vector<VDABuilding*> list;
    island.GetBuildingsOfType(kBuildingJungle, list, false);
    for (VDABuilding* b : list)
      if (!b->removed) out.push_back(TilePos{b->tileX, b->tileY});
  }
  bool BuildingCovers(int32_t x, int32_t y) override { return island.GetBuildingAt(x, y) != nullptr; }
  void ShowInDepthOrder(VDAObject& body, bool shown) override {
    if (shown)
      island.AddDrawnObject(&body);
    else
      island.RemoveDrawnObject(&body);
  }
  VDAGlade& island;
};

}  // namespace

// Any other text, a missing entry included, means air, so a misspelt domain gives a flying animal.
int32_t WildlifeDomainFromString(std::string_view text) {
  if (text == "water") return kDomainWater;
  if (text == "land") return kDomainLand;
  return kDomainAir;
}

int32_t WildlifeFacingFromString(std::string_view text) {
  if (text == "horizontal") return kFacingHorizontal;
  if (text == "vertical") return kFacingVertical;
  return kFacingRotate;
}

std::unique_ptr<WildlifeHost> MakeGladeWildlifeHost(VDAGlade& island) { return std::make_unique<GladeHost>(island); }

// ---------------------------------------------------------------------------------------------
// Marine animals

VDAMarineLife::Body::Body(GladeView* view, VDAMarineLife& ownerIn) : VDAObject(view), owner(ownerIn) {
  kind = 3;
}

VDAMarineLife::VDAMarineLife(VDAWildlifeMan* managerIn, const VDAWildlifeData* speciesIn)
    : VDAWildlife(managerIn), species(speciesIn), body(&managerIn->Host().View(), *this) {
  // Without an image the body is marked removed at once, and the manager's update loop then erases
  // the animal by the usual route.
  if (!sprite.Create(species->Sprite, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false)) {
    body.removed = true;
    return;
  }
  const math::Vec2 ts = manager->Host().View().TileSize();
  const math::Vec2 size = sprite.GetSize(1.0f);
  drawOffset = math::Vec2((ts.x - size.x) / 2.0f, ts.y / 2.0f);
  sprite.mirror = std::rand() % 2 == 1;
  exitSprite.Create(species->ExitEffect, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

bool VDAMarineLife::Start() {
  GladeView& view = manager->Host().View();
  std::vector<TilePos> water;
  manager->Host().CollectVisibleTiles(kTileWater, water);
  // A neighbour off the map counts as water, so tiles at the map's edge stay eligible. Start wants
  // water on all four sides, which keeps the animal off the shore; diagonal neighbours are not
  // looked at.
  auto isWater = [&view](int32_t x, int32_t y) {
    const VDATile* t = view.GetTile(x, y);
    return !t || t->kind == kTileWater;
  };
  std::vector<TilePos> open;
  for (const TilePos& p : water)
    if (isWater(p.x - 1, p.y) && isWater(p.x + 1, p.y) && isWater(p.x, p.y - 1) && isWater(p.x, p.y + 1))
      open.push_back(p);
  if (open.empty()) return false;
  const TilePos p = open[static_cast<size_t>(RandomIndex(open.size()))];
  spawnPos = view.TileToWorld(p.x, p.y);
  return true;
}

void VDAMarineLife::SetPosition(const math::Vec2& p) {
  int32_t x = 0, y = 0;
  if (TileUnder(manager->Host().View(), p, x, y)) {
    body.tileX = x;
    body.tileY = y;
  }
  VDAWildlife::SetPosition(p);
}

// Animate returning false marks the end of a pass. Each one uses up a loop, and the last switches
// to the exit effect, which begins with the next update. When that has finished too, removed tells
// the manager to erase the owner.
void VDAMarineLife::Body::Update(float dt) {
  VDAMarineLife& m = owner;
  if (!m.exiting && !removed && !m.sprite.Animate(dt)) {
    if (--m.loopsLeft < 1) m.exiting = true;
    return;
  }
  if (m.exiting && !removed && !m.exitSprite.Animate(dt)) {
    m.sprite.Animate(dt);
    removed = true;
  }
}

void VDAMarineLife::Body::Render(const math::Vec2& camera) {
  VDAMarineLife& m = owner;
  m.sprite.position = m.spawnPos + m.drawOffset - camera;
  m.exitSprite.position = m.sprite.position - math::Vec2(0.0f, 0.01f);
  if (m.exiting)
    m.exitSprite.Render();
  else
    m.sprite.Render();
}

void VDAMarineLife::Body::GetBounds(math::Vec2& min, math::Vec2& max, bool /*clipToFootprint*/) const {
  // Where the animal is drawn, so the on-screen test and the draw order see its real place.
  min = owner.spawnPos + owner.drawOffset;
  max = min + owner.sprite.GetSize(1.0f);
}

// ---------------------------------------------------------------------------------------------
// Flocks

VDAWildLifeGeneric::VDAWildLifeGeneric(VDAWildlifeMan* managerIn, const VDAWildlifeData* speciesIn)
    : VDAWildlife(managerIn), species(speciesIn) {
  if (species) {
    sprite.Create(species->Sprite, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    spriteName = species->Sprite;
  }
}

bool VDAWildLifeGeneric::Start() {
  if (!species) return false;
  // Water flocks travel between two visible water tiles; land and air flocks both travel between
  // two jungles.
  return species->Domain == kDomainWater ? StartOnWater() : StartBetweenJungles();
}

bool VDAWildLifeGeneric::ChooseEnds(std::vector<math::Vec2> candidates, math::Vec2& a, math::Vec2& b) const {
  if (candidates.empty()) return false;
  const size_t ia = static_cast<size_t>(RandomIndex(candidates.size()));
  a = candidates[ia];
  candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(ia));
  const float lo = species->MinTravelDist * species->MinTravelDist;
  const float hi = species->MaxTravelDist * species->MaxTravelDist;
  while (!candidates.empty()) {
    const size_t ib = static_cast<size_t>(RandomIndex(candidates.size()));
    const float d2 = (candidates[ib] - a).MagSqr();
    if (lo < d2 && d2 < hi) {
      b = candidates[ib];
      return true;
    }
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(ib));
  }
  return false;
}

bool VDAWildLifeGeneric::StartOnWater() {
  GladeView& view = manager->Host().View();
  std::vector<TilePos> tiles;
  manager->Host().CollectVisibleTiles(kTileWater, tiles);
  std::vector<math::Vec2> candidates;
  for (const TilePos& p : tiles) candidates.push_back(view.TileToWorld(p.x, p.y));
  math::Vec2 a, b;
  if (!ChooseEnds(std::move(candidates), a, b)) return false;
  BuildPath(a, b, std::rand() % 10);
  return true;
}

bool VDAWildLifeGeneric::StartBetweenJungles() {
  GladeView& view = manager->Host().View();
  std::vector<TilePos> jungles;
  manager->Host().CollectJungles(jungles);
  if (jungles.size() < 2) return false;
  std::vector<math::Vec2> candidates;
  for (const TilePos& p : jungles) candidates.push_back(view.TileToWorld(p.x, p.y));
  math::Vec2 a, b;
  if (!ChooseEnds(std::move(candidates), a, b)) return false;
  BuildPath(a, b, std::rand() % 10);
  // Must follow BuildPath, which sets the position and step that AddMembers uses. The draw runs
  // from -5 to 8, and zero or less adds nobody, so 6 of the 14 outcomes leave the leader alone.
  if (species->MaxFlock > 0) AddMembers(std::rand() % 14 - 5);
  return true;
}

// u, drawn from 0 to 9, picks the route: 0 to 2 a straight line, 3 to 6 a half circle, 7 to 9 the
// half circle on the other side.
void VDAWildLifeGeneric::BuildPath(const math::Vec2& a, const math::Vec2& b, int32_t u) {
  startPos = a;
  endPos = b + math::Vec2(0.02f, 0.02f);
  math::Vec2 dir = endPos - startPos;
  dir.Normalize();
  step = dir * 0.1f;
  sprite.rotation = math::AngleBetween(startPos, endPos);
  SetPosition(startPos);
  const math::Vec2 m = (startPos + endPos) / 2.0f;
  const math::Vec2 v = startPos - m;
  waypoints.clear();
  for (int32_t k = 1; k < kWaypoints; ++k) {
    if (u <= 2) {
      waypoints.push_back(startPos + (endPos - startPos) * (0.02f * static_cast<float>(k)));
      continue;
    }
    // 0.0628319 is pi / 50, so each k turns by 0.02 of a half turn, matching the 0.02 steps of the
    // straight route. The second form comes down toward pi from above and so takes the opposite
    // side.
    const float angle = u <= 6 ? static_cast<float>(k) * 0.0628319f
                               : (1.0f + 0.02f * static_cast<float>(kWaypoints - k)) * kPi;
    const float c = std::cos(angle), s = std::sin(angle);
    // Rotates the start about the midpoint. At an angle of pi, c is -1 and s is 0, which gives m -
    // v, the end position.
    waypoints.push_back(m + math::Vec2(v.x * c - v.y * s, v.x * s + v.y * c));
  }
  // Added as it is, so the route ends exactly at endPos whatever the spacing and rounding before
  // it.
  waypoints.push_back(endPos);
  waypointIndex = 0;
}

void VDAWildLifeGeneric::AddMembers(int32_t n) {
  for (int32_t b = 1; b <= n; ++b) {
    // Follower b trails by 0, 0.02 or 0.04 times b on each axis, so the third can be up to 0.12
    // behind. The signs below place it against the direction of travel.
    const float ox = static_cast<float>(std::rand() % 3) * static_cast<float>(b) * 0.02f;
    const float oy = static_cast<float>(std::rand() % 3) * static_cast<float>(b) * 0.02f;
    members.emplace_back(step.x < 0.0f ? position.x + ox : position.x - ox,
                         step.y < 0.0f ? position.y + oy : position.y - oy);
    memberSprites.emplace_back();
    memberSprites.back().Create(spriteName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  }
}

// Water and land flocks fade where they cannot be (under a building, off their ground) and at
// the end of the journey. Decided here, not while drawing, so runs without a window agree.
void VDAWildLifeGeneric::DecideFading() {
  if (species->Domain == kDomainAir) return;
  GladeView& view = manager->Host().View();
  const float g = Distance(position, endPos);
  int32_t x = 0, y = 0;
  const bool known = TileUnder(view, position, x, y);
  // Off the map there is no tile, and that alone does not cause fading.
  const VDATile* t = known ? view.GetTile(x, y) : nullptr;
  const bool covered = known && manager->Host().BuildingCovers(x, y);
  if (species->Domain == kDomainWater) {
    fading = covered || (t && t->kind != kTileWater) || g <= 0.1f;
    // Water flocks drop to 0.2 at once and are gone within another 0.2 seconds, while land flocks
    // fade from their present alpha at 1 per second.
    if (fading) alpha = std::min(alpha, 0.2f);
  } else {
    fading = covered || (t && t->kind != kTileWalk && t->kind != kTileRoad) || g <= 0.04f;
  }
}

// Returns true when the flock is finished and the manager should erase it.
bool VDAWildLifeGeneric::Update(float dt) {
  if (!sprite.HasImage() || !species) return true;
  age += dt;
  const bool expired = age > VDAWildlifeMan::kMaxFlockSeconds;
  // Past its life and a full fade-out: gone whatever its domain says.
  if (age > VDAWildlifeMan::kMaxFlockSeconds + 2.0f) return true;
  if (expired && species->Domain == kDomainAir) return true;
  DecideFading();
  // Has to come after DecideFading, which sets the flag afresh on each update for water and land
  // flocks and would undo it.
  if (expired) fading = true;

  sprite.Animate(dt);
  for (size_t i = 0; i < memberSprites.size(); ++i)
    memberSprites[i].Animate(std::max(0.0f, dt - static_cast<float>(i + 2) * 0.001f));

  if (alpha < 1.0f && !fading) {
    alpha += 5.0f * dt;
    if (alpha > 1.0f) alpha = 0.8f;
  }
  if (alpha > 0.0f && fading) alpha = std::max(0.0f, alpha - dt);

  const float speed = std::max(0.0f, species->Speed);
  const int32_t count = static_cast<int32_t>(waypoints.size());
  if (waypointIndex < count) {
    const math::Vec2 target = waypoints[static_cast<size_t>(waypointIndex)];
    // The movement made is kept in step because the followers copy it below and Render reads its
    // sign to mirror the image.
    step = StepToward(position, target, dt * speed);
    sprite.rotation = math::AngleBetween(position, target);
    if (Distance(position, target) <= kArrive) ++waypointIndex;
  } else {
    // The leader waits at the end until each follower is within 0.02 of it; a lone animal is home
    // at once. Air flocks then go immediately, the others once they have faded out.
    bool home = true;
    for (const math::Vec2& m : members) home = home && Distance(m, endPos) <= 0.02f;
    if (home) {
      if (species->Domain == kDomainAir) return true;
      fading = true;
      if (alpha <= 0.0f) return true;
    }
  }

  // For the first 70 percent of the waypoints followers copy the leader's step and so hold
  // formation. After that they head for the leader at 0.8 and then 0.7 of its speed; with 50
  // waypoints the changes come at 35 and 40.
  const float formationEnd = 0.7f * static_cast<float>(count);
  const float closeIn = 0.8f * static_cast<float>(count);
  for (math::Vec2& m : members) {
    if (Distance(m, position) <= kArrive) continue;
    if (static_cast<float>(waypointIndex) < formationEnd) {
      m += step;
    } else {
      const float f = static_cast<float>(waypointIndex) < closeIn ? 0.8f : 0.7f;
      StepToward(m, position, dt * speed * f);
    }
  }
  return false;
}

void VDAWildLifeGeneric::Render(const math::Vec2& camera) {
  // The size is scaled for drawing and put back at the end; without that, an air flock would
  // shrink further with each frame.
  const math::Vec2 s = sprite.size;
  float k = 1.0f;
  sprite.position = position - camera;
  const float g = Distance(position, endPos);
  if (species->Domain == kDomainAir) {
    // Near the end an air flock shrinks and fades together: at 0.1 away k is 0.9, at 0.05 it is
    // 0.4. The second test must come last, as it cuts the remainder to zero from 0.02 inward.
    if (g <= 0.1f) k = 10.0f * g - 0.1f;
    if (g <= 0.02f) k = 0.0f;
    sprite.size = s * k;
    sprite.colour = Argb(k, 0xFFFFFF);
  } else {
    sprite.colour = Argb(alpha, 0xFFFFFF);
  }
  if (species->Facing == kFacingRotate) {
    sprite.RenderRotated();
  } else {
    // A purely vertical step changes nothing, so the animal keeps facing the way it last went.
    if (step.x < 0.0f) sprite.mirror = true;
    if (step.x > 0.0f) sprite.mirror = false;
    sprite.Render();
  }
  // Uses the same 0.7 as formationEnd in Update, so followers turn toward the leader just when
  // they start to close in on it. Change both together.
  const bool closing = static_cast<float>(waypointIndex) >= 0.7f * static_cast<float>(waypoints.size());
  for (size_t i = 0; i < members.size() && i < memberSprites.size(); ++i) {
    ui::UISprite& f = memberSprites[i];
    const float d = Distance(members[i], endPos);
    float kf = 1.0f;
    if (d <= 0.1f) kf = 10.0f * d - 0.1f;
    if (d <= 0.02f) kf = 0.0f;
    f.position = members[i] - camera;
    f.size = s * kf;
    f.rotation = closing ? math::AngleBetween(members[i], position) : sprite.rotation;
    f.colour = Argb(kf, 0xE5E5E5);
    f.RenderRotated();
  }
  sprite.size = s;
}

// ---------------------------------------------------------------------------------------------
// The manager

VDAWildlifeMan::VDAWildlifeMan(WildlifeHost* hostIn, std::string_view file) : host_(hostIn) {
  DrawSpawnTime();
  // Runs before the lookup because the table is read from the globals afterwards. Without a table
  // the manager has no species and CreateAnimal returns null.
  Load(file);
  const luakit::Object table = GetGlobal("wildlife");
  if (!table.IsTable()) return;
  const int count = table.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object e = table.GetByIndex(i);
    if (!e.IsTable()) continue;
    auto d = std::make_unique<VDAWildlifeData>();
    d->Name = script::GetString(e, "Name", "");
    d->Domain = WildlifeDomainFromString(script::GetString(e, "Domain", ""));
    d->Sprite = script::GetString(e, "Sprite", "");
    d->MaxFlock = script::GetInt(e, "MaxFlock", 0);
    d->Movement = script::GetInt(e, "Movement", 0);
    d->EnterEffect = script::GetString(e, "EnterEffect", "");
    d->ExitEffect = script::GetString(e, "ExitEffect", "");
    d->Speed = FiniteOr(script::GetFloat(e, "Speed", 0.0f), 0.0f, d->Name, "Speed");
    d->Facing = WildlifeFacingFromString(script::GetString(e, "Facing", ""));
    d->MinTravelDist = FiniteOr(script::GetFloat(e, "MinTravelDist", 0.0f), 0.0f, d->Name, "MinTravelDist");
    d->MaxTravelDist = FiniteOr(script::GetFloat(e, "MaxTravelDist", 0.0f), 0.0f, d->Name, "MaxTravelDist");
    if (d->Movement == 3 && !(d->Speed > 0.0f))
      LOG_WARNING("Wildlife " << d->Name << ": a flock without a positive Speed never arrives; it fades out after "
                              << static_cast<int>(kMaxFlockSeconds) << " s");
    // Held by pointer, so the species address an animal keeps stays valid when the list grows.
    species_.push_back(std::move(d));
  }
}

// The host was handed the marine bodies, so they are withdrawn before animals_ destroys them. The
// host must therefore outlive the manager.
VDAWildlifeMan::~VDAWildlifeMan() {
  for (auto& a : animals_)
    if (a->IsMarine()) host_->ShowInDepthOrder(*a->GetObject(), false);
}

void VDAWildlifeMan::DrawSpawnTime() {
  spawnTimer_.duration = spawnTimer_.remaining = num::Random::Instance().Float(0.2f, 0.6f);
}

void VDAWildlifeMan::Update(float dt) {
  spawnTimer_.Update(dt);
  if (spawnTimer_.remaining < 0.0f) {
    Spawn();
    DrawSpawnTime();
  }
  // Goes backwards, so erasing an entry moves only those already handled and none is skipped.
  for (size_t i = animals_.size(); i-- > 0;) {
    VDAWildlife* a = animals_[i].get();
    bool done;
    if (a->IsMarine()) {
      VDAObject* body = a->GetObject();
      if (!body->removed) body->Update(dt);
      done = body->removed;
    } else {
      done = a->Update(dt);
    }
    if (done) {
      if (a->IsMarine()) host_->ShowInDepthOrder(*a->GetObject(), false);
      animals_.erase(animals_.begin() + static_cast<std::ptrdiff_t>(i));
      ++finished;
    }
  }
}

// Draws flocks of every domain, water included; marine animals are left to the depth-ordered
// drawing.
void VDAWildlifeMan::ForEachLand(const math::Vec2& camera) {
  for (auto& a : animals_)
    if (!a->IsMarine()) a->Render(camera);
}

// Finds the marine animal by its body and destroys it, so the caller must not use the body after a
// true result. It changes animals_ and must not be called while Update loops over the list.
bool VDAWildlifeMan::RemoveMarineOf(VDAObject* body) {
  for (auto it = animals_.begin(); it != animals_.end(); ++it)
    if ((*it)->IsMarine() && (*it)->GetObject() == body) {
      host_->ShowInDepthOrder(*body, false);
      animals_.erase(it);
      return true;
    }
  return false;
}

VDAWildlife* VDAWildlifeMan::Spawn() {
  if (animals_.size() >= kMaxLive) return nullptr;
  std::unique_ptr<VDAWildlife> a = CreateAnimal();
  // A failed Start discards the animal before it is counted or registered, so nothing needs
  // undoing; the next attempt waits for the timer.
  if (!a || !a->Start()) return nullptr;
  ++started;
  // Registering before the move below is fine, since moving the pointer leaves the animal at the
  // same address.
  if (a->IsMarine()) host_->ShowInDepthOrder(*a->GetObject(), true);
  animals_.push_back(std::move(a));
  return animals_.back().get();
}

std::unique_ptr<VDAWildlife> VDAWildlifeMan::CreateAnimal() {
  if (species_.empty()) return nullptr;
  const VDAWildlifeData* s = species_[static_cast<size_t>(RandomIndex(species_.size()))].get();
  if (s->Movement == 3) return std::make_unique<VDAWildLifeGeneric>(this, s);
  return std::make_unique<VDAMarineLife>(this, s);
}
