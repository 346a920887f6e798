// Crops on the island's tilled fields: the plant maker the plant tool asks, the island's
// ownership of what it plants, their growth every frame and their uprooting.
#include <algorithm>
#include <cmath>

#include "engine/core/base/log/log.h"
#include "game/economy/resources.h"
#include "game/world/glade.h"
#include "game/world/glade_save.h"
#include "game/world/save_skips.h"
#include "game/world/tile.h"
#include "game/world/trash.h"

namespace {

// The plant tool's preview shows the crop grown.
constexpr int32_t kPreviewStage = 4;

class GladePlants : public IslandPlants {
 public:
  explicit GladePlants(VDAGlade& island) : island_(island) {}
  std::unique_ptr<VDAObject> MakePreview(const std::string& crop) override {
    // Create can give null, which is passed on as it is, so the caller must be ready for no
    // preview.
    std::unique_ptr<VDAPlant> plant = VDAPlant::Create(&island_, crop);
    if (plant) plant->stage = kPreviewStage;
    return plant;
  }
  void PlantOn(std::unique_ptr<VDAObject> object, int32_t x, int32_t y) override {
    // Tested before release: anything that is not a plant, or a null, stays in the unique_ptr and
    // is freed on return.
    if (!dynamic_cast<VDAPlant*>(object.get())) return;
    std::unique_ptr<VDAPlant> plant(static_cast<VDAPlant*>(object.release()));
    plant->Plant();
    island_.AttachPlant(x, y, std::move(plant));
  }

 private:
  VDAGlade& island_;
};

}  // namespace

void VDAGlade::LinkPlantMaker() {
  // The maker must exist before its raw pointer goes into inputLinks_, and must stay as long as
  // the link is used.
  plantMaker_ = std::make_unique<GladePlants>(*this);
  inputLinks_.plants = plantMaker_.get();
}

VDAPlant* VDAGlade::AttachPlant(int32_t x, int32_t y, std::unique_ptr<VDAPlant> plant) {
  VDATile* tile = GetTile(x, y);
  // A refused plant is freed here, since it was passed by value. An occupied tile is never
  // overwritten.
  if (!plant || !tile || tile->object) return nullptr;
  VDAPlant* p = plant.get();
  p->tileX = x;
  p->tileY = y;
  p->SetUniqueId(0);
  p->placed = true;
  tile->object = p;
  // This list is the owner; the tile and the draw list only borrow the pointer, so RemovePlantAt
  // has to clear them.
  ownedPlants_.push_back(std::move(plant));
  drawList_.push_back(p);
  // The plant was added at the end, out of depth order, so the next Render must sort.
  drawListDirty_ = true;
  return p;
}

bool VDAGlade::RemovePlantAt(int32_t x, int32_t y) {
  VDATile* tile = GetTile(x, y);
  if (!tile || !tile->object) return false;
  VDAObject* p = tile->object;
  auto it = std::find_if(ownedPlants_.begin(), ownedPlants_.end(), [p](const auto& o) { return o.get() == p; });
  // A tile can hold objects other than plants; those are not in ownedPlants_ and are left alone.
  if (it == ownedPlants_.end()) return false;
  tile->object = nullptr;
  drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), p), drawList_.end());
  selection_.erase(std::remove(selection_.begin(), selection_.end(), p), selection_.end());
  hover_.erase(std::remove(hover_.begin(), hover_.end(), p), hover_.end());
  pointerList_.erase(std::remove(pointerList_.begin(), pointerList_.end(), p), pointerList_.end());
  // Not under the frame that may still be walking the lists.
  deleter_.DeleteLater(std::move(*it));
  // The move above left an empty slot, and erasing it frees nothing.
  ownedPlants_.erase(it);
  return true;
}

void VDAGlade::UpdatePlants(float dt) {
  // Walks backwards and checks the index again, as an Update may shrink the list. If five plants
  // become three during index 4, index 3 is skipped and 2 is next.
  for (size_t i = ownedPlants_.size(); i-- > 0;)
    if (i < ownedPlants_.size()) ownedPlants_[i]->Update(dt);
}

namespace island_save {

void SaveFields(VDAGlade& island, std::vector<saves::FieldSaveEntry>& out) {
  out.clear();
  const VDATile* tiles = island.Tiles();
  const int32_t w = island.GridWidth(), h = island.GridHeight();
  if (!tiles || w <= 0 || h <= 0) return;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const VDATile& t = tiles[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const auto* plant = dynamic_cast<const VDAPlant*>(t.object);
      // A field with neither crop nor uproot mark needs no entry.
      if (!plant && !t.marked) continue;
      saves::FieldSaveEntry e;
      e.x = x;
      e.y = y;
      e.uproot = t.marked != 0;
      // With a name too long for the record, the entry keeps its place and mark but no crop.
      if (plant && plant->name.size() < saves::kNameBytes) {
        e.crop = plant->name;
        e.stage = plant->stage;
        e.timeLeft = plant->stageTimer.remaining;
        e.seed = plant->seed;
      }
      out.push_back(std::move(e));
    }
}

void RestoreFields(VDAGlade& island, const std::vector<saves::FieldSaveEntry>& saved) {
  for (const saves::FieldSaveEntry& e : saved) {
    VDATile* t = island.GetTile(e.x, e.y);
    // The tile entries came back first: a crop stands only on what is a field again.
    if (!t || (t->kind != kTileTilledField && t->kind != kTileTillMarked)) {
      SavedIslandSkips::Note("field entries on no field, skipped",
                             [&e] { return "(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")"; });
      continue;
    }
    // Set before the crop checks, so the mark returns even when no crop can.
    t->marked = e.uproot ? 1 : 0;
    if (e.crop.empty() || t->object) continue;
    // Asked here, so that the maker's own line for an unknown crop is not written once per field.
    if (!GetResource().FindEntry(e.crop)) {
      SavedIslandSkips::Note("crops of no known resource, not planted", [&e] {
        return e.crop + " at (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
      });
      continue;
    }
    std::unique_ptr<VDAPlant> plant = VDAPlant::Create(&island, e.crop);
    if (!plant) continue;
    // The stage indexes the resource's Stage table below, so a saved 9 becomes 5.
    plant->stage = std::clamp(e.stage, 0, 5);
    plant->seed = e.seed;
    const float length = plant->resource->Stage[plant->stage];
    plant->stageTimer.duration = length;
    // Against a length of 10, a saved 12 becomes 10 and -1 becomes 0. A value that is not finite
    // restarts the stage in full, as clamp cannot order a NaN.
    plant->stageTimer.remaining = std::isfinite(e.timeLeft) ? std::clamp(e.timeLeft, 0.0f, length) : length;
    island.AttachPlant(e.x, e.y, std::move(plant));
  }
}

}  // namespace island_save
