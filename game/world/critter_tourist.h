// The island's guests: five need meters, a weighted choice of where to go next, visits that
// pay the buildings, rest in their lodging and a departure through the airport.
#pragma once

#include <array>

#include "game/world/critter.h"

class TileReach;

enum TouristState : int32_t { kTouristArriving = 0, kTouristVisiting, kTouristLeaving, kTouristResting };

// What the needs and choices read from the tuning constants and the island.
struct TouristTuning {
  float hungerRate = 0, entertainmentRate = 0, fatigueRate = 0, dissIncr = 0, dissDecr = 0, wasteRate = 0;
  float ht = 0, et = 0, ft = 0, dt = 0, wt = 0;
  int32_t walkingRange = 0;
  float needsFactor = 1.0f;  // the level's NeedsMod
  float pollution = 0.0f;    // the island's pollution total
  static TouristTuning Read(const VDAGlade* island);
};

class VDACritterTourist : public VDACritter {
 public:
  static constexpr int32_t kMaxChoicesPerFrame = 50;
  static constexpr float kMemorySeconds = 120.0f;
  // Destination choices made in this frame; the island sets it to 0 before its critters run.
  static int32_t s_choicesThisFrame;

  explicit VDACritterTourist(VDAGlade* island);

  void Update(float dt) override;
  math::Vec2 GetDrawOffset() const override;
  void LoadData(const CritterRow& row) override;
  bool OnEnterTile(int32_t x, int32_t y) override;
  bool OnBeforeEnterTile(int32_t x, int32_t y) override;
  void OnArrive() override;
  bool ChooseDestination() override;
  std::string_view GetAnimName(int32_t anim) const override;
  void UpdateInside(float dt) override;
  void UpdateSwimming(float dt) override;
  void UpdateAnimation(float dt) override;
  void SaveState(int32_t* data, int32_t count) const override;
  void LoadState(const int32_t* data, int32_t count) override;
  void OnRestore(int32_t savedMode, const std::string& buildingName, int32_t x, int32_t y) override;

  void ApplyBuildingVisit(VDABuilding& building);
  void SetTarget(VDABuilding* building);
  void UpdateNeeds(float dt);
  bool CheckNeeds();
  void LeaveIsland(VDABuilding* exit);
  // Frees the room the tourist holds, once.
  void GiveUpRoom();
  void SetHome(VDABuilding* lodging);
  VDABuilding* HomeLodging() const;
  // The weight a reachable candidate gets at entrance distance d (trash cans by waste).
  float CandidateWeight(VDABuilding& building, int32_t d) const;
  // The straight distance to the building's nearest entrance the tourist can walk to, written
  // out; -1 when it reaches none.
  // reach: where this tourist's tile leads, kept for every building of one choice.
  int32_t EntranceDistance(VDABuilding& building, int32_t& outX, int32_t& outY, TileReach& reach) const;
  TileReach ReachFromHere() const;
  bool InMemory(const VDABuilding* building) const;
  void SetNeedSwitches(int32_t playerLevel);

  int32_t state = kTouristVisiting;
  util::Handle<VDABuilding> lastVisited;
  math::Vec2 jitter{0.0f, 0.0f};
  bool swimLeft = false, swimUp = false;
  int32_t homeX = -1, homeY = -1;
  // The lodging at the home tile when it was given, so a new building there is not taken for it.
  util::Handle<VDABuilding> home;
  // Holds a room the island counts; cleared when its lodging was pulled down under it.
  bool holdsRoom = true;
  bool swimAcross = false;
  math::Counter swimTimer{0.0f};
  math::Vec2 swimBase{0.0f, 0.0f};
  util::Handle<VDABuilding> swimBuilding;
  int32_t stateBeforeSwim = kTouristVisiting;
  float hunger = 0, entertainment = 0, fatigue = 0, dissatisfaction = 0, waste = 0;
  bool needsOn = true, dissatisfactionOn = true, wasteOn = true, pollutionOn = true;
  float lastDissatisfactionChange = 0.0f;
  math::Counter disgustTimer{5.0f};
  bool disgusted = false;
  bool tired = false;
  bool needsUpdated = false;
  struct Memory {
    util::Handle<VDABuilding> building;
    float age = 0.0f;
  };
  std::array<Memory, 5> memory{};
  int32_t bubbleKind = 0;

 private:
  bool RandomWalk();
  bool AtTarget(VDABuilding*& target);
  bool OnSwimSide(const VDABuilding& b) const;
  void StartSwim(VDABuilding& b);
  void UpdateThoughtBubble(int32_t kind);
  bool ChooseVisit();
  bool ChooseRest();
  bool ChooseExit();
};
