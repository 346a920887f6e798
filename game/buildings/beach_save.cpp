// A beach object keeps its look across a save: the variant goes into the second class-data cell
// (the first is the attraction's visitor count). A beach's figures need nothing saved: they are
// made again from the visitors inside on the beach's next update.
#include "game/buildings/beach_save.h"

#include "engine/core/base/log/log.h"
#include "game/buildings/building_kinds.h"
#include "game/world/glade_save.h"

namespace {

constexpr size_t kVariantCell = 1;

class BeachSaveParticipant : public IslandSaveParticipant {
 public:
  // Only the beach objects' variants are theirs to keep; the clock and the critters belong to the
  // island's living parts.
  void SaveClock(const VDAGlade&, saves::LevelSaveRecord&) override {}
  void RestoreClock(VDAGlade&, const saves::LevelSaveRecord&) override {}
  void SaveCritters(VDAGlade&, std::vector<saves::CritterSaveEntry>&) override {}
  void RestoreCritters(VDAGlade&, const std::vector<saves::CritterSaveEntry>&) override {}
  void SaveBuilding(const VDABuilding& building, saves::BuildingSaveEntry& entry) override {
    // Every beach object is an attraction: the cast is left to those.
    if (!building.IsAttractor()) return;
    if (const auto* obj = dynamic_cast<const VDABuildingBeachObj*>(&building))
      entry.classData[kVariantCell] = obj->variant;
  }
  void RestoreBuilding(VDABuilding& building, const saves::BuildingSaveEntry& entry) override {
    auto* obj = dynamic_cast<VDABuildingBeachObj*>(&building);
    if (!obj) return;
    const int32_t saved = entry.classData[kVariantCell];
    // Outside input: a variant past any sprite table shows the plain sprite.
    const int32_t v = SavedCell(saved, 0, 64);
    if (v != saved)
      LOG_WARNING("Saved island: beach object " << building.name << " had variant " << saved << "; " << v << " kept");
    obj->RestoreVariant(v);
  }
};

}  // namespace

IslandSaveParticipant& island_save::BeachParticipant() {
  static BeachSaveParticipant participant;
  return participant;
}
