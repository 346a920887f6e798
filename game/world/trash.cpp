// Litter the tourists drop and the crops the player plants.
#include "game/world/trash.h"

#include <algorithm>
#include <cstdlib>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/script_quote.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"
#include "game/world/glade.h"
#include "game/world/tile.h"

namespace {

constexpr int kSoundLitterCleared = 17;
constexpr int kPickUpBursts = 10;

// A file that fails to load leaves system_ null, and each method tests for that, so callers can
// use the effect without knowing whether it loaded.
class FileEffect : public ObjectEffect {
 public:
  explicit FileEffect(const std::string& file) {
    system_ = std::make_unique<part2d::Part2D>();
    if (!system_->Load(file)) system_.reset();
  }
  void EmitAt(const math::Vec2& p) override {
    if (system_) system_->EmitAt(p);
  }
  void Generate(float dt, const math::Vec2& origin) override {
    if (system_) system_->Generate(dt, origin, math::Vec2(0.0f, 0.0f));
  }
  void Update(float dt) override {
    if (system_) system_->Update(dt);
  }
  void Render(const math::Vec2& camera) override {
    if (system_) system_->Render(camera, 1.0f);
  }
  bool HasLiveParticles() const override {
    if (!system_) return false;
    // The groups are counted off until GetGroup returns null, which marks the end of the list.
    for (uint32_t i = 0;; ++i) {
      const part2d::PartGroup* g = system_->GetGroup(i);
      if (!g) return false;
      if (g->GetLiveCount() > 0) return true;
    }
  }

 private:
  std::unique_ptr<part2d::Part2D> system_;
};

// Clamping first keeps the product within one byte: 0.5 gives 127, so the colour is 0x7FFFFFFF,
// and an alpha above 1 cannot spill out of the top byte.
uint32_t Argb(float alpha) {
  return (static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24) | 0x00FFFFFFu;
}

}  // namespace

std::unique_ptr<ObjectEffect> LoadObjectEffect(const std::string& file) { return std::make_unique<FileEffect>(file); }

// ---------------------------------------------------------------------------------------------

VDATrash::VDATrash(VDAGlade* island, std::unique_ptr<ObjectEffect> effect)
    : VDAObject(island), removeEffect(std::move(effect)), island_(island) {
  kind = kObjectTrash;
  name = "TRASH_TXT";
  tooltipKey = "TOOLTIP_TRASH_TXT";
  sprite.Create("trash" + std::to_string(std::rand() % 3 + 1), math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  if (!removeEffect) removeEffect = LoadObjectEffect(kEffectFile);
}

// Clears the tile's pointer only if it still names this object, because SetTile may have been
// refused and the tile may hold other litter. The island has to outlive its litter.
VDATrash::~VDATrash() {
  VDATile* t = island_ ? island_->GetTile(tileX, tileY) : nullptr;
  if (t && t->trash == this) t->trash = nullptr;
}

void VDATrash::UpdateSpritePos(const math::Vec2& camera) {
  const math::Vec2 t = island_->TileSize();
  const math::Vec2 s = sprite.GetSize(1.0f);
  sprite.position = math::Vec2(static_cast<float>(tileX) * t.x + (t.x - s.x) / 2.0f - camera.x,
                               static_cast<float>(tileY) * t.y + (t.y - s.y) / 2.0f - camera.y);
}

// Claims the new tile before letting go of the old one, so a refusal, when other litter lies
// there, leaves everything as it was. A position off the map is accepted, with no tile pointing
// back. The old tile is released only if the position differs; otherwise the claim just made would
// be wiped.
void VDATrash::SetTile(int32_t x, int32_t y) {
  if (VDATile* t = island_->GetTile(x, y)) {
    if (t->trash && t->trash != this) return;
    t->trash = this;
  }
  if (x != tileX || y != tileY) {
    VDATile* old = island_->GetTile(tileX, tileY);
    if (old && old->trash == this) old->trash = nullptr;
  }
  tileX = x;
  tileY = y;
  UpdateSpritePos(island_->CameraPosition());
}

void VDATrash::Update(float dt) {
  UpdateSpritePos(island_->CameraPosition());
  sprite.Animate(dt);
  removeEffect->Update(dt);
  if (!pickedUp) return;
  // Fades by 2 per second, so full opacity is gone after half a second; with dt at 0.1 that takes
  // five updates.
  if (alpha > 0.0f) alpha = std::clamp(alpha - 2.0f * dt, 0.0f, 1.0f);
  if (alpha <= 0.0f) removed = true;
}

void VDATrash::Render(const math::Vec2& camera) {
  sprite.colour = Argb(alpha);
  sprite.Render();
  removeEffect->Render(camera);
}

void VDATrash::OnClick() {
  // A second click during the fade is ignored, so the burst and the sound come once. The click
  // only starts the removal; Update carries it out.
  if (pickedUp || removed) return;
  pickedUp = true;
  const math::Vec2 t = island_->TileSize();
  const math::Vec2 p(static_cast<float>(tileX) * t.x + t.x * 0.5f, static_cast<float>(tileY) * t.y + t.y * 0.5f);
  for (int i = 0; i < kPickUpBursts; ++i) removeEffect->EmitAt(p);
  econ::QueueSound(kSoundLitterCleared);
}

void VDATrash::GetBounds(math::Vec2& min, math::Vec2& max, bool) const {
  // The sprite's position has the camera already taken off, so it is added back to get island
  // coordinates. This holds while the camera is the one UpdateSpritePos last used.
  const math::Vec2 c = island_->CameraPosition();
  min = math::Vec2(sprite.position.x + c.x, sprite.position.y + c.y);
  const math::Vec2 s = sprite.GetSize(1.0f);
  max = math::Vec2(min.x + s.x, min.y + s.y);
}

bool VDATrash::IsAlive() const { return alpha > 0.0f || removeEffect->HasLiveParticles(); }

// ---------------------------------------------------------------------------------------------

std::unique_ptr<VDAPlant> VDAPlant::Create(VDAGlade* island, const std::string& crop,
                                           std::unique_ptr<ObjectEffect> effect) {
  const VDAResourceData* record = GetResource().FindEntry(crop);
  if (!record) {
    LOG_WARNING("A crop " << crop << " names no resource; nothing is planted");
    return nullptr;
  }
  return std::make_unique<VDAPlant>(island, *record, std::move(effect));
}

// Keeps a pointer to the record, which must therefore outlive the plant. Its Stage durations are
// read for stages 0 to 5.
VDAPlant::VDAPlant(VDAGlade* island, const VDAResourceData& record, std::unique_ptr<ObjectEffect> effect)
    : VDAObject(island), resource(&record), growEffect(std::move(effect)), island_(island) {
  kind = kObjectPlant;
  name = record.Name;
  tooltipKey = "TOOLTIP_" + record.Desc;
  stageTimer.duration = stageTimer.remaining = record.Stage[0];
  // Image names count from 1 while stages count from 0, so stage 0 shows the image ending in 1 and
  // stage 5 the one ending in 6.
  for (size_t i = 0; i < stageSprites.size(); ++i)
    stageSprites[i].Create(record.BaseSprite + std::to_string(i + 1), math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f),
                           false);
  seedSprite.Create("plant_seed", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  if (!growEffect) growEffect = LoadObjectEffect(kEffectFile);
}

void VDAPlant::Plant() {
  const bool editor = island_ && island_->IsEditorOpen();
  stage = editor ? 4 : 0;
  seed = !editor;
}

void VDAPlant::Update(float dt) {
  const VDATile* tile = island_ ? island_->GetTile(tileX, tileY) : nullptr;
  Shown().Animate(dt);
  // A seed lies in its first stage: it grows as the young plant would, and sprouts at the end.
  if (!(tile && tile->marked)) {
    // A positive growthDelay makes the timer run faster: 0.5 gives a speed of 1.5, so a stage of
    // 12 seconds passes in 8. From stage 4 on the tile has no influence. On a marked tile the
    // timer does not run at all.
    const float speed = tile && stage < 4 ? 1.0f + tile->growthDelay : 1.0f;
    stageTimer.Update(dt * speed);
    if (stage < 2 && island_) {
      const math::Vec2 t = island_->TileSize();
      growEffect->Generate(dt, math::Vec2((static_cast<float>(tileX) + 0.5f) * t.x,
                                          (static_cast<float>(tileY) + 0.5f) * t.y));
    }
  }
  growEffect->Update(dt);
  if (stageTimer.remaining >= 0.0f) return;
  seed = false;
  const int32_t old = stage;
  stage = old + 1;
  // Reported on the step from stage 1 to 2. The later cycle returns to stage 2 and does not pass
  // through 1 again, so repeated harvest stages do not report the plant anew.
  if (old == 1 && island_ && island_->Hooks().goals) island_->Hooks().goals->OnPlantAdded(name);
  // After stage 5 the plant goes back to 2 and repeats 2, 3, 4, 5. The timer restarts at the full
  // duration, so one update advances at most one stage, however long dt is.
  if (stage == 6) stage = 2;
  stageTimer.duration = stageTimer.remaining = resource->Stage[stage];
}

void VDAPlant::Render(const math::Vec2& camera) {
  math::Vec2 min, max;
  GetBounds(min, max, false);
  ui::UISprite& s = Shown();
  s.position = math::Vec2(min.x - camera.x, min.y - camera.y);
  s.Render();
  growEffect->Render(camera);
}

void VDAPlant::OnClick() {
  if (island_) island_->RunConsole("ShowPlantInfo(" + util::QuoteForScript(name) + ")");
}

// Centres the image across the tile and stands it on the tile's lower edge, so tall crops rise
// above it. On tile (2,3) of size 64, an image of 40 by 80 spans 140 to 180 across and 176 to 256
// down, and 256 is the tile's bottom.
void VDAPlant::GetBounds(math::Vec2& min, math::Vec2& max, bool) const {
  const math::Vec2 t = island_ ? island_->TileSize() : math::Vec2(0.0f, 0.0f);
  const math::Vec2 s = Shown().GetSize(1.0f);
  min = math::Vec2(static_cast<float>(tileX) * t.x - s.x / 2.0f + t.x / 2.0f,
                   static_cast<float>(tileY) * t.y - s.y + t.y);
  max = math::Vec2(min.x + s.x, min.y + s.y);
}
