// Animals that give the island life without taking part in its simulation: flocks travelling
// between jungles or over water, and marine animals surfacing in view. Every animal ends by
// itself: steps stop on their waypoint, a flock has a life-time limit, and the number alive is
// capped, so species data with any Speed cannot make them pile up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/script/state_holder.h"
#include "engine/sprites/ui_sprite.h"
#include "game/world/map_object.h"
#include "game/world/road_network.h"

class GladeView;
class VDAGlade;

enum WildlifeDomain : int32_t { kDomainAir = 0, kDomainLand = 1, kDomainWater = 2 };
enum WildlifeFacing : int32_t { kFacingRotate = 0, kFacingHorizontal = 1, kFacingVertical = 2 };

struct VDAWildlifeData {
  std::string Name;
  int32_t Domain = kDomainAir;
  std::string Sprite;
  int32_t MaxFlock = 0;
  int32_t Movement = 0;
  std::string EnterEffect, ExitEffect;
  float Speed = 0.0f;
  int32_t Facing = kFacingRotate;
  float MinTravelDist = 0.0f, MaxTravelDist = 0.0f;
};

// "water" and "land" exactly as written; anything else is air.
int32_t WildlifeDomainFromString(std::string_view text);
int32_t WildlifeFacingFromString(std::string_view text);

// What the animals read of the island.
class WildlifeHost {
 public:
  virtual ~WildlifeHost() = default;
  virtual GladeView& View() = 0;
  // Tiles of that kind within the view, row by row.
  virtual void CollectVisibleTiles(int32_t kind, std::vector<TilePos>& out) = 0;
  // The top-left tiles of the standing jungle buildings.
  virtual void CollectJungles(std::vector<TilePos>& out) = 0;
  virtual bool BuildingCovers(int32_t x, int32_t y) = 0;
  // A marine animal's body joins the island's objects drawn in depth order, and leaves them.
  virtual void ShowInDepthOrder(VDAObject& body, bool shown) = 0;
};
std::unique_ptr<WildlifeHost> MakeGladeWildlifeHost(VDAGlade& island);

class VDAWildlifeMan;

class VDAWildlife {
 public:
  VDAWildlife(VDAWildlifeMan* managerIn) : manager(managerIn) {}
  virtual ~VDAWildlife() = default;
  VDAWildlife(const VDAWildlife&) = delete;
  VDAWildlife& operator=(const VDAWildlife&) = delete;

  virtual bool Start() = 0;
  // True when the animal has finished and may be deleted.
  virtual bool Update(float /*dt*/) { return false; }
  virtual void Render(const math::Vec2& /*camera*/) {}
  virtual bool IsMarine() const { return false; }
  virtual VDAObject* GetObject() { return nullptr; }
  virtual void SetPosition(const math::Vec2& p) { position = p; }

  VDAWildlifeMan* manager;
  ui::UISprite sprite;
  math::Vec2 position{0.0f, 0.0f};
};

// A marine animal; its map object is a body it holds, so that the two update operations (the
// animal's and the map object's) keep their own meanings.
class VDAMarineLife : public VDAWildlife {
 public:
  class Body : public VDAObject {
   public:
    Body(GladeView* view, VDAMarineLife& ownerIn);
    void Update(float dt) override;
    void Render(const math::Vec2& camera) override;
    void GetBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const override;
    bool IsClickable() const override { return false; }
    VDAMarineLife& owner;
  };

  VDAMarineLife(VDAWildlifeMan* managerIn, const VDAWildlifeData* speciesIn);

  bool Start() override;
  bool IsMarine() const override { return true; }
  VDAObject* GetObject() override { return &body; }
  void SetPosition(const math::Vec2& p) override;

  const VDAWildlifeData* species;
  int32_t loopsLeft = 1;
  ui::UISprite exitSprite;
  bool exiting = false;
  math::Vec2 spawnPos{0.0f, 0.0f};
  math::Vec2 drawOffset{0.0f, 0.0f};
  Body body;
};

class VDAWildLifeGeneric : public VDAWildlife {
 public:
  static constexpr int32_t kWaypoints = 50;

  VDAWildLifeGeneric(VDAWildlifeMan* managerIn, const VDAWildlifeData* speciesIn);

  bool Start() override;
  bool StartOnWater();
  bool StartBetweenJungles();
  bool Update(float dt) override;
  void Render(const math::Vec2& camera) override;
  void AddMembers(int32_t n);
  // Lays the path from a to b; u (0..9) chooses a straight line or one of the half circles.
  void BuildPath(const math::Vec2& a, const math::Vec2& b, int32_t u);

  const VDAWildlifeData* species;
  math::Vec2 startPos{0.0f, 0.0f}, endPos{0.0f, 0.0f};
  math::Vec2 step{0.0f, 0.0f};
  std::vector<math::Vec2> waypoints;
  int32_t waypointIndex = 0;
  std::string spriteName;
  std::vector<math::Vec2> members;
  std::vector<ui::UISprite> memberSprites;
  bool fading = false;
  float alpha = 0.0f;
  float age = 0.0f;

 private:
  // Picks the two ends among candidates; false when no pair lies within the distance band.
  bool ChooseEnds(std::vector<math::Vec2> candidates, math::Vec2& a, math::Vec2& b) const;
  void DecideFading();
};

class VDAWildlifeMan : public script::StateHolder {
 public:
  // A flock still travelling after this long fades out; it is deleted soon after.
  static constexpr float kMaxFlockSeconds = 120.0f;
  // Animals alive at once; spawn attempts beyond it are skipped.
  static constexpr size_t kMaxLive = 24;

  explicit VDAWildlifeMan(WildlifeHost* hostIn, std::string_view file = "info/wildlife.lua");
  ~VDAWildlifeMan();

  void Update(float dt);
  void ForEachLand(const math::Vec2& camera);
  // Forgets the marine animal of that body (deleted elsewhere).
  bool RemoveMarineOf(VDAObject* body);
  // Every animal goes at once (the level editor's clear all).
  void RemoveAll() { animals_.clear(); }
  VDAWildlife* Spawn();
  std::unique_ptr<VDAWildlife> CreateAnimal();

  WildlifeHost& Host() { return *host_; }
  size_t LiveCount() const { return animals_.size(); }
  const std::vector<std::unique_ptr<VDAWildlife>>& Animals() const { return animals_; }
  const std::vector<std::unique_ptr<VDAWildlifeData>>& Species() const { return species_; }
  // Animals started and finished since construction, for the benchmark and the tests.
  int64_t started = 0;
  int64_t finished = 0;

 private:
  void DrawSpawnTime();

  WildlifeHost* host_;
  math::Counter spawnTimer_;
  std::vector<std::unique_ptr<VDAWildlife>> animals_;
  std::vector<std::unique_ptr<VDAWildlifeData>> species_;
};
