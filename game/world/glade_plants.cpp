// Crops on the island's tilled fields: the plant maker the plant tool asks, the island's
// ownership of what it plants, their growth every frame and their uprooting.
#include <algorithm>

#include "game/world/glade.h"
#include "game/world/tile.h"
#include "game/world/trash.h"

namespace {

// The plant tool's preview shows the crop grown.
constexpr int32_t kPreviewStage = 4;

class GladePlants : public IslandPlants {
 public:
  explicit GladePlants(VDAGlade& island) : island_(island) {}
  std::unique_ptr<VDAObject> MakePreview(const std::string& crop) override {
    std::unique_ptr<VDAPlant> plant = VDAPlant::Create(&island_, crop);
    if (plant) plant->stage = kPreviewStage;
    return plant;
  }
  void PlantOn(std::unique_ptr<VDAObject> object, int32_t x, int32_t y) override {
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
  plantMaker_ = std::make_unique<GladePlants>(*this);
  inputLinks_.plants = plantMaker_.get();
}

VDAPlant* VDAGlade::AttachPlant(int32_t x, int32_t y, std::unique_ptr<VDAPlant> plant) {
  VDATile* tile = GetTile(x, y);
  if (!plant || !tile || tile->object) return nullptr;
  VDAPlant* p = plant.get();
  p->tileX = x;
  p->tileY = y;
  p->SetUniqueId(0);
  p->placed = true;
  tile->object = p;
  ownedPlants_.push_back(std::move(plant));
  drawList_.push_back(p);
  drawListDirty_ = true;
  return p;
}

bool VDAGlade::RemovePlantAt(int32_t x, int32_t y) {
  VDATile* tile = GetTile(x, y);
  if (!tile || !tile->object) return false;
  VDAObject* p = tile->object;
  auto it = std::find_if(ownedPlants_.begin(), ownedPlants_.end(), [p](const auto& o) { return o.get() == p; });
  if (it == ownedPlants_.end()) return false;
  tile->object = nullptr;
  drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), p), drawList_.end());
  selection_.erase(std::remove(selection_.begin(), selection_.end(), p), selection_.end());
  hover_.erase(std::remove(hover_.begin(), hover_.end(), p), hover_.end());
  pointerList_.erase(std::remove(pointerList_.begin(), pointerList_.end(), p), pointerList_.end());
  // Not under the frame that may still be walking the lists.
  deleter_.DeleteLater(std::move(*it));
  ownedPlants_.erase(it);
  return true;
}

void VDAGlade::UpdatePlants(float dt) {
  for (size_t i = ownedPlants_.size(); i-- > 0;)
    if (i < ownedPlants_.size()) ownedPlants_[i]->Update(dt);
}
