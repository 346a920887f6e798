// The running island's living parts as its frame reaches them: the critters, the litter, the
// wildlife and the random incidents. One per island; it hooks itself in and out.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/base/math/math_vector.h"
#include "game/buildings/incident.h"
#include "game/world/glade_save.h"
#include "game/world/island_frame.h"

class VDAGlade;
class VDAWildlifeMan;
class WildlifeHost;
class VDABuilding;

class GladeLiving : public IslandLiving,
                    public IslandIncidents,
                    public IncidentSlots,
                    public IslandSaveParticipant {
 public:
  // As many incidents run at once as the display has slots for.
  static constexpr size_t kIncidentSlots = 5;

  explicit GladeLiving(VDAGlade& island);
  ~GladeLiving() override;
  GladeLiving(const GladeLiving&) = delete;
  GladeLiving& operator=(const GladeLiving&) = delete;

  // IslandLiving.
  void UpdateCritters(float dt) override;
  void UpdateTrash(float dt) override;
  void UpdateWildlifeBodies(float dt) override;
  void UpdateWildlifeManager(float dt) override;
  void Pause() override;
  void Resume() override;
  int32_t CheckOverpopulation(int32_t max) override;
  void RenderWildlife(const math::Vec2& camera) override;

  // IslandIncidents.
  bool TryRandomBuildingEvent() override;

  // IncidentSlots, only while no display holds the island's slots (the running game's island
  // screen takes them first and refreshes its HUD's event slots): the count is read afresh at each
  // HasFreeSlot, so there is nothing kept to refresh.
  bool HasFreeSlot() const override;
  void RefreshIncidentSlots() override {}

  // IslandSaveParticipant: the clock, the guests the buildings hold, and the critters.
  void SaveClock(const VDAGlade& island, saves::LevelSaveRecord& record) override;
  void RestoreClock(VDAGlade& island, const saves::LevelSaveRecord& record) override;
  void SaveBuilding(const VDABuilding& building, saves::BuildingSaveEntry& entry) override;
  void RestoreBuilding(VDABuilding& building, const saves::BuildingSaveEntry& entry) override;
  void SaveCritters(VDAGlade& island, std::vector<saves::CritterSaveEntry>& out) override;
  void RestoreCritters(VDAGlade& island, const std::vector<saves::CritterSaveEntry>& entries) override;

  VDAWildlifeMan& Wildlife() { return *wildlife_; }

  // Places one start tourist living in that lodging; false when none could be made.
  static bool SpawnStartTourist(VDAGlade& island, int32_t x, int32_t y, VDABuilding& home);

 private:
  VDAGlade& island_;
  std::unique_ptr<WildlifeHost> wildlifeHost_;
  std::unique_ptr<VDAWildlifeMan> wildlife_;
};
