// The guests inside lodgings and attractions, and the critters on the map, in the saved island.
#include "engine/core/base/log/log.h"
#include "game/buildings/building_kinds.h"
#include "game/world/critter.h"
#include "game/world/glade.h"
#include "game/world/glade_save.h"

namespace island_save {
namespace {

class LivingSave : public IslandSaveParticipant {
 public:
  // The cells carry no mark of which class wrote them, so RestoreBuilding must test the two
  // classes in this same order. A building of neither class leaves the entry's cells as they came.
  void SaveBuilding(const VDABuilding& building, saves::BuildingSaveEntry& entry) override {
    if (const auto* lodging = dynamic_cast<const VDABuildingLodging*>(&building))
      lodging->SaveState(entry.classData.data(), static_cast<int32_t>(entry.classData.size()));
    else if (const auto* attraction = dynamic_cast<const VDABuildingAttractor*>(&building))
      attraction->SaveState(entry.classData.data(), static_cast<int32_t>(entry.classData.size()));
  }

  void RestoreBuilding(VDABuilding& building, const saves::BuildingSaveEntry& entry) override {
    if (auto* lodging = dynamic_cast<VDABuildingLodging*>(&building))
      lodging->LoadState(entry.classData.data(), static_cast<int32_t>(entry.classData.size()));
    else if (auto* attraction = dynamic_cast<VDABuildingAttractor*>(&building))
      attraction->LoadState(entry.classData.data(), static_cast<int32_t>(entry.classData.size()));
  }

  void SaveCritters(VDAGlade& island, std::vector<saves::CritterSaveEntry>& out) override {
    for (const VDACritter* c : island.Critters()) {
      // Critters still in the island's list but not placed, or already removed, are not saved.
      if (!c->placed || c->removed) continue;
      saves::CritterSaveEntry e;
      e.kind = c->critterKind;
      e.x = c->tileX;
      e.y = c->tileY;
      e.mode = c->mode;
      // A pointer means nothing after a reload, so the target is kept as a name and tile.
      // RestoreLevelState puts the buildings back before the critters.
      if (const VDABuilding* target = c->Target()) {
        e.targetName = target->name;
        e.targetX = target->tileX;
        e.targetY = target->tileY;
      }
      c->SaveState(e.classData.data(), static_cast<int32_t>(e.classData.size()));
      out.push_back(std::move(e));
    }
  }

  void RestoreCritters(VDAGlade& island, const std::vector<saves::CritterSaveEntry>& entries) override {
    // Saved critters replace those of the freshly loaded level, rather than joining them. The
    // caller skips this method when no usable entry is left, and the level's own critters then
    // stay.
    island.RemoveAllCritters();
    int32_t skipped = 0;
    for (const saves::CritterSaveEntry& e : entries) {
      std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(e.kind, &island);
      if (!made) {
        ++skipped;
        continue;
      }
      made->PlaceAt(e.x, e.y);
      // On the island before its state: a car joins its workshop's list by the handle the
      // island gives it.
      VDACritter* c = island.AddCritter(std::move(made));
      // The island owns the critter since the move above, so only the pointer AddCritter returned
      // is used here.
      c->OnRestore(e.mode, e.targetName, e.targetX, e.targetY);
      c->LoadState(e.classData.data(), static_cast<int32_t>(e.classData.size()));
    }
    if (skipped > 0) LOG_WARNING("Saved island: " << skipped << " critters could not be made; left out");
  }
};

}  // namespace

// Built on the first call and kept until the program ends, so a book may hold its address.
// Register it once per book: added twice, it would save 5 critters as 10 entries.
IslandSaveParticipant& LivingParticipant() {
  static LivingSave participant;
  return participant;
}

}  // namespace island_save
