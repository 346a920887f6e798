// The kinds of tutorial step: each decides where its arrows point, when it may start and arm,
// and when the lesson is learnt; several prepare the island for the lesson (move the camera,
// select a building, start an incident, drop a piece of trash).
#pragma once

#include <string>

#include "game/screens/tutorial_step.h"

class VDABuilding;

// What a "road" step teaches, read from its parameters in order up to the first empty one:
// "road" and "demolish" (any case) name the tools, the first other value is a building.
struct RoadStepParams {
  static constexpr int kRoad = 1;
  static constexpr int kDemolish = 2;
  int flags = 0;
  std::string buildingName;
};
RoadStepParams ParseRoadStepParams(const TUTORIAL_DATA& record);

// Which land a "specialtile" step points at: 1 Prime, 0 Eco, 2 any.
int SpecialTileLand(const std::string& param);

// Shared by the kinds that touch the island: its camera, tools and buildings.
class VDATutorialKind : public VDAAdvisorTutorial {
 public:
  using VDAAdvisorTutorial::VDAAdvisorTutorial;
  bool IsPersistent() override { return false; }
  bool HasPointers() override { return true; }
  bool CanArm() override { return true; }

 protected:
  VDAGlade* Island() const { return Host() ? Host()->Island() : nullptr; }
  bool TimedOut() const { return Elapsed >= Duration; }
  // The tool in hand: its kind, or -1 without one.
  int ToolKind() const;
  // Puts the tile in the middle of the view.
  void PlaceCameraOnTile(int32_t x, int32_t y);
  // Nothing to point at: the arrows go and the step ends at its next tick.
  void GiveUp();
  bool IsResearching(const std::string& building) const;
  // Placed or building and not being torn down.
  bool AnyInConstruction(const std::string& building) const;
  static bool InConstruction(const VDABuilding& b);
  bool Exists(util::Handle<VDABuilding> target) const;
};
