/*
 * Sorts the tiles under a beach into sand, water, shore and unusable cells, then animates one
 * small figure per visitor inside on the sand or water. The building forwards visitor arrivals and
 * departures to its figure set, tops up missing figures on update and draws them in the front
 * pass. Each figure runs a small state machine driven by its animation timer and reads the cell
 * map shared through its owner, so the map has to be built before a figure is created. Separate
 * code gives beach objects a random sprite variant and can restore a given one.
 */
#include "game/buildings/beach.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/util/weighted_table.h"
#include "game/buildings/building_kinds.h"
#include "game/world/glade_view.h"

namespace {

// Counts marked and unmarked water alike, so a beach marking its own footprint does not change how
// its cells are classified.
bool IsWaterKind(int32_t kind) { return kind == kTileWater || kind == kTileWaterFootprint; }

// A null generator falls back to the shared instance; passing one in lets the caller control the
// draws.
num::Random& Rng(num::Random* rng) { return rng ? *rng : num::Random::Instance(); }

}  // namespace

// Replaces the whole map, so it can be called again after tiles change. Negative sizes become zero
// and give an empty map.
void BeachCellMap::BuildCells(GladeView& view, int32_t x, int32_t y, int32_t width, int32_t height) {
  cells_.clear();
  counts_ = {};
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  cells_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  static const int32_t kNeighbours[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
  for (int32_t r = 0; r < height_; ++r)
    for (int32_t c = 0; c < width_; ++c) {
      BeachCell& cell = cells_[static_cast<size_t>(r) * static_cast<size_t>(width_) + static_cast<size_t>(c)];
      cell.column = c;
      cell.row = r;
      const VDATile* t = view.GetTile(x + c, y + r);
      // The outer ring is unusable, which keeps figures off the edge of the footprint: a 5 by 4
      // beach leaves 3 by 2 inner cells, and one under 3 tiles in either direction leaves none.
      const bool border = c == 0 || r == 0 || c == width_ - 1 || r == height_ - 1;
      if (!t || border ||
          !(t->kind == kTileWalk || t->kind == kTileWalkOnFootprint || t->kind == kTileBuildingFootprint ||
            IsWaterKind(t->kind))) {
        cell.kind = kCellUnusable;
        continue;  // counts has no slot for these
      }
      const bool water = IsWaterKind(t->kind);
      cell.kind = water ? kCellWater : kCellSand;
      // One neighbour of the other sort is enough to make a cell shore. The test looks at tiles,
      // not cells, so the unusable outer ring still counts as water or land here.
      for (const auto& n : kNeighbours) {
        const VDATile* o = view.GetTile(x + c + n[0], y + r + n[1]);
        if ((o && IsWaterKind(o->kind)) != water) {
          cell.kind = kCellShore;
          break;
        }
      }
      ++counts_[static_cast<size_t>(cell.kind)];
    }
}

// Picks evenly among sand and water cells; shore cells are left out. On false, column and row keep
// their old values.
bool BeachCellMap::PickCell(int32_t& column, int32_t& row, num::Random* rng) const {
  if (cells_.empty() || (counts_[kCellSand] < 1 && counts_[kCellWater] < 1)) return false;
  num::WeightedTable table(static_cast<uint32_t>(cells_.size()), &Rng(rng));
  for (size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i].kind == kCellSand || cells_[i].kind == kCellWater) table.SetWeight(static_cast<uint32_t>(i), 1.0f);
  const int32_t i = table.Pick();
  if (i < 0) return false;
  column = cells_[static_cast<size_t>(i)].column;
  row = cells_[static_cast<size_t>(i)].row;
  return true;
}

// Anything outside the map reads as unusable, so PickTarget can probe neighbours without its own
// bounds checks.
int32_t BeachCellMap::KindAt(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return kCellUnusable;
  return cells_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)].kind;
}

bool BeachCanBuildOnTile(int32_t tileKind, bool ignoreKind) {
  return ignoreKind || tileKind == kTileWalk || tileKind == kTileWater;
}

// Looks for the unmarked kinds, so it has to run before BeachMarkTiles changes the footprint.
// Tiles off the map are skipped and count as neither land nor water.
bool BeachFootprintSpansShore(GladeView& view, int32_t x, int32_t y, int32_t width, int32_t height) {
  bool land = false, water = false;
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c)
      if (const VDATile* t = view.GetTile(x + c, y + r)) {
        land = land || t->kind == kTileWalk;
        water = water || t->kind == kTileWater;
      }
  return land && water;
}

// Water and land get different marks, so clearing can tell them apart again: water goes to
// kTileWaterFootprint and back to kTileWater. Land of whatever kind comes back as kTileWalk.
void BeachMarkTiles(GladeView& view, int32_t x, int32_t y, int32_t width, int32_t height, bool apply) {
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c)
      if (VDATile* t = view.GetTile(x + c, y + r)) {
        const bool water = IsWaterKind(t->kind);
        t->kind = apply ? (water ? kTileWaterFootprint : kTileBuildingFootprint) : (water ? kTileWater : kTileWalk);
      }
}

// ---------------------------------------------------------------------------------------------

VDABeachCritter::VDABeachCritter(BeachFigures& ownerIn, util::Handle<VDAObject> visitorIn, const std::string& prefix)
    : owner(ownerIn), visitor(visitorIn) {
  int32_t c = 0, r = 0;
  // Without a cell the constructor stops before SetState, so no sprite is loaded and no state is
  // chosen here.
  if (!owner.cells.PickCell(c, r, owner.rng)) return;
  // Previous and target start equal to the current cell, so the first move has no neighbour to
  // disfavour. The cell must be set before SetState, which reads its kind to choose between
  // swimming and walking sprites.
  cellX = prevX = targetX = c;
  cellY = prevY = targetY = r;
  num::Random& rng = Rng(owner.rng);
  const math::Vec2 ts = owner.view.TileSize();
  // Shifts the figure by up to a quarter tile each way, so figures sharing a cell do not sit
  // exactly on top of each other.
  jitter = math::Vec2(rng.Float(-0.25f, 0.25f) * ts.x, rng.Float(-0.25f, 0.25f) * ts.y);
  spritePrefix = prefix;
  alpha = 0.0f;
  alphaTarget = 1.0f;
  alphaRate = 1.0f;
  SetState(kIdle);
}

int32_t VDABeachCritter::CellKind() const { return owner.cells.KindAt(cellX, cellY); }

// Sets the timer to one run of the animation, so sprite length decides how long a step lasts. If
// the sprite cannot be created, the earlier offset and timer stay in force.
void VDABeachCritter::Play(const std::string& name) {
  if (!sprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false)) return;
  const math::Vec2 ts = owner.view.TileSize();
  const math::Vec2 size = sprite.GetSize(1.0f);
  drawOffset = math::Vec2(size.x - ts.x * 0.5f, size.y - ts.y);
  timer.duration = timer.remaining = sprite.GetAnimLength();
}

// Chooses a neighbour of the same kind as the current cell, so walkers stay on sand and swimmers
// in water, and neither crosses the shore.
void VDABeachCritter::PickTarget() {
  static const int32_t kNeighbours[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  num::WeightedTable table(4, &Rng(owner.rng));
  const int32_t kind = CellKind();
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t nx = cellX + kNeighbours[i][0], ny = cellY + kNeighbours[i][1];
    if (owner.cells.KindAt(nx, ny) != kind) continue;
    // Turning back is unlikely but possible: with one fresh neighbour and the previous cell, the
    // chance is 0.25 / 1.25, or 20 percent. In a dead end the previous cell is the sole candidate
    // and is still taken.
    table.SetWeight(i, (nx == prevX && ny == prevY) ? 0.25f : 1.0f);
  }
  // Staying put is the default, so a figure with no matching neighbour idles through its move.
  targetX = cellX;
  targetY = cellY;
  if (table.Sum() <= 0.0f) return;
  const int32_t i = table.Pick();
  if (i < 0) return;
  targetX = cellX + kNeighbours[i][0];
  targetY = cellY + kNeighbours[i][1];
}

void VDABeachCritter::SetState(int32_t s) {
  if (s == kLeaving) {
    // A repeated request must not restart the fade.
    if (state == kLeaving) return;
    // The fade lasts one animation, but a figure whose sprites never loaded still ends.
    alpha = 1.0f;
    alphaTarget = 0.0f;
    alphaRate = std::max(timer.duration, kMinFadeRate);
    state = kLeaving;
    return;
  }
  // Repeats the current state without reloading its sprite. With steps at 3, an action runs three
  // times: Update lowers the count to 2, then 1, and at 0 draws a new state. A state drawn again
  // at 0 falls through and starts afresh, so a move gets a new target.
  if (s == state && steps > 0) {
    timer.remaining = timer.duration;
    return;
  }
  const bool swim = CellKind() == kCellWater;
  num::Random& rng = Rng(owner.rng);
  switch (s) {
    case kIdle:
      Play(spritePrefix + (swim ? "swim_idle" : "idle"));
      steps = 1;
      break;
    case kMoving: {
      PickTarget();
      // Targets differ from the cell along one axis at most, so the order of these tests does not
      // matter; null means the figure is not going anywhere.
      const char* dir = targetX < cellX ? "left" : targetX > cellX ? "right" : targetY < cellY ? "up"
                                                  : targetY > cellY ? "down" : nullptr;
      if (dir)
        Play(spritePrefix + (swim ? "swim_" : "walk_") + dir);
      else
        Play(spritePrefix + (swim ? "swim_idle" : "idle"));
      steps = 1;
      break;
    }
    case kAction:
      Play(spritePrefix + (swim ? "swim_action_2" : "action_2"));
      steps = rng.Int(2, 5);
      break;
    default:
      break;
  }
  state = s;
}

void VDABeachCritter::Update(float dt) {
  sprite.Animate(dt);
  if (alpha < alphaTarget)
    alpha = std::min(alphaTarget, alpha + alphaRate * dt);
  else if (alpha > alphaTarget)
    alpha = std::max(alphaTarget, alpha - alphaRate * dt);
  // A leaving figure just fades; the timer and state changes below no longer apply. The finished
  // flag tells BeachFigures::Update to delete it.
  if (state == kLeaving) {
    finished = alpha <= 0.0001f;
    return;
  }
  if (state == kNotPlaced) return;
  timer.Update(dt);
  if (timer.remaining >= 0.0f) return;
  // The cell changes when the animation ends, not when the move starts; until then Render slides
  // the figure towards the target.
  if (state == kMoving) {
    prevX = cellX;
    prevY = cellY;
    cellX = targetX;
    cellY = targetY;
  }
  --steps;
  SetState(steps < 1 ? Rng(owner.rng).Int(0, 2) : state);
}

void VDABeachCritter::Render(const math::Vec2& camera) {
  if (state == kNotPlaced) return;
  math::Vec2 p = owner.CellWorld(cellX, cellY);
  if (state == kMoving) p += (owner.CellWorld(targetX, targetY) - p) * timer.GetProgress();
  sprite.position = p - (camera + drawOffset) + jitter;
  // Opacity goes in the top byte above plain white, so 0.5 becomes 127 and the colour 0x7FFFFFFF.
  sprite.colour = (static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24) | 0xFFFFFFu;
  sprite.Render();
}

// Lower rows come first so that figures further down overlap them; column and then jitter settle
// ties in a stable way. Equal figures give false both ways, as std::sort requires.
bool VDABeachCritter::IsDrawnBefore(const VDABeachCritter& o) const {
  if (cellY != o.cellY) return cellY < o.cellY;
  if (cellX != o.cellX) return cellX > o.cellX;
  if (jitter.y != o.jitter.y) return jitter.y < o.jitter.y;
  return jitter.x > o.jitter.x;
}

// ---------------------------------------------------------------------------------------------

math::Vec2 BeachFigures::CellWorld(int32_t column, int32_t row) const { return view.TileToWorld(x + column, y + row); }

// Builds the map on first use. With no sand or water it adds nothing, and AddMissingFigures relies
// on the unchanged figure count to notice that. Figures keep a reference to this object, so it
// must outlive them and stay at its address.
void BeachFigures::OnVisitorAdded(util::Handle<VDAObject> visitor, const std::string& spritePrefix) {
  if (!cells.Built()) cells.BuildCells(view, x, y, width, height);
  if (cells.Counts()[kCellSand] < 1 && cells.Counts()[kCellWater] < 1) return;
  figures.push_back(std::make_unique<VDABeachCritter>(*this, visitor, spritePrefix));
}

void BeachFigures::OnVisitorRemoved(util::Handle<VDAObject> visitor) {
  // By handle: a new tourist at a freed address is never taken for the old one.
  for (auto& f : figures)
    if (f->visitor == visitor && f->state != VDABeachCritter::kLeaving) {
      f->SetState(VDABeachCritter::kLeaving);
      return;
    }
}

// Drops the current figures without a fade and reads the tiles again before placing new ones.
void BeachFigures::Rebuild(const std::vector<std::pair<util::Handle<VDAObject>, std::string>>& visitorsInside) {
  figures.clear();
  cells.BuildCells(view, x, y, width, height);
  for (const auto& [visitor, prefix] : visitorsInside) OnVisitorAdded(visitor, prefix);
}

void BeachFigures::Update(float dt) {
  // Runs backwards so that erasing a figure does not shift those still to be updated.
  for (size_t i = figures.size(); i-- > 0;) {
    figures[i]->Update(dt);
    if (figures[i]->finished) figures.erase(figures.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void BeachFigures::Render(const math::Vec2& camera) {
  // Sorts borrowed pointers, leaving the owning list in its own order.
  std::vector<VDABeachCritter*> order;
  for (auto& f : figures) order.push_back(f.get());
  std::sort(order.begin(), order.end(),
            [](const VDABeachCritter* a, const VDABeachCritter* b) { return a->IsDrawnBefore(*b); });
  for (VDABeachCritter* f : order) f->Render(camera);
}

// ---------------------------------------------------------------------------------------------

namespace {
// More variants than any sprite table holds; a larger count is a data fault.
constexpr int32_t kMaxVariants = 64;
}  // namespace

void VDABuildingBeachObj::InitFromData(const VDA_BUILDING_DATA& record) {
  // The fraction is dropped, so 3.7 allows 3 variants; anything below 1 means no variant.
  int32_t n = static_cast<int32_t>(std::clamp(record.CustomData1, 0.0f, static_cast<float>(kMaxVariants)));
  if (record.CustomData1 > static_cast<float>(kMaxVariants))
    LOG_WARNING("Beach object " << record.Name << ": CustomData1 above " << kMaxVariants << " variants");
  SetVariant(n > 0 ? num::Random::Instance().Int(1, n) : -1);
  VDABuilding::InitFromData(record);
  // Keeps the names from before a variant is applied, so RestoreVariant can derive new ones from
  // them instead of from names already changed.
  recordNames_ = {baseSpriteName, workSpriteName, constructSpriteName};
  ApplyVariantNames();
  currentSprite = baseSpriteName;
}

void VDABuildingBeachObj::SetVariant(int32_t v) {
  variant = v > 0 ? v : 0;
  variantSuffix = v > 0 ? std::to_string(v) : std::string();
}

void VDABuildingBeachObj::ApplyVariantNames() {
  baseSpriteName = SpriteNameFor(recordNames_[0]);
  workSpriteName = SpriteNameFor(recordNames_[1]);
  constructSpriteName = SpriteNameFor(recordNames_[2]);
}

void VDABuildingBeachObj::RestoreVariant(int32_t v) {
  // The old names must be saved before ApplyVariantNames overwrites them, as they are what
  // currentSprite is compared with.
  const std::string wasBase = baseSpriteName, wasConstruct = constructSpriteName;
  SetVariant(std::clamp(v, 0, kMaxVariants));
  ApplyVariantNames();
  // The image on show follows the variant, whether finished or being built.
  if (currentSprite == wasBase)
    currentSprite = baseSpriteName;
  else if (!wasConstruct.empty() && currentSprite.compare(0, wasConstruct.size(), wasConstruct) == 0)
    currentSprite = constructSpriteName + currentSprite.substr(wasConstruct.size());
}

// ---------------------------------------------------------------------------------------------
// The beach building

VDABuildingBeach::~VDABuildingBeach() = default;

// A moved or resized beach gets a new set, discarding the old figures and cell map;
// AddMissingFigures then refills it. References from an earlier call dangle after such a change.
BeachFigures& VDABuildingBeach::Figures() {
  if (!figures || figures->x != tileX || figures->y != tileY || figures->width != width ||
      figures->height != height)
    figures = std::make_unique<BeachFigures>(*glade, tileX, tileY, width, height);
  return *figures;
}

// Brings figures up to the visitor list without duplicates, so it can run on every update. Leaving
// figures are not counted, so a visitor who returns during the fade gets a new one.
void VDABuildingBeach::AddMissingFigures() {
  BeachFigures& f = Figures();
  const auto staying = [&](const util::Handle<VDAObject>& h) {
    return static_cast<size_t>(std::count_if(f.figures.begin(), f.figures.end(), [&](const auto& figure) {
      return figure->visitor == h && figure->state != VDABeachCritter::kLeaving;
    }));
  };
  // Visitors a restore put inside were never on the island and have no handle: those are
  // matched by number, the others by handle.
  size_t unnamed = 0;
  for (const Visitor& v : visitors)
    if (v.critter && v.critter->handle.IsEmpty()) ++unnamed;
  // With three handleless visitors and one such figure staying, two are added.
  for (size_t shown = staying(util::Handle<VDAObject>()); shown < unnamed; ++shown) {
    const size_t before = f.FigureCount();
    f.OnVisitorAdded(util::Handle<VDAObject>(),
                     visitors.front().critter ? visitors.front().critter->SpritePrefix() : "");
    if (f.FigureCount() == before) return;  // no sand or water: no figures at all
  }
  for (const Visitor& v : visitors)
    if (v.critter && !v.critter->handle.IsEmpty() && staying(v.critter->handle) == 0)
      f.OnVisitorAdded(v.critter->handle, v.critter->SpritePrefix());
}

void VDABuildingBeach::Update(float dt) {
  VDABuildingAttractor::Update(dt);
  // Checked after the base update so that a removal during it drops the figures in the same call.
  if (removed) {
    figures.reset();
    return;
  }
  // Cheap once the cell map exists: a beach without room for figures adds none.
  if (!visitors.empty()) AddMissingFigures();
  if (figures) figures->Update(dt);
}

void VDABuildingBeach::RenderExtras(const math::Vec2& /*position*/, uint32_t /*colour*/, bool front) {
  // Drawing in the front pass alone avoids painting the figures twice.
  if (!front || !figures || removed || constructing || demolishing) return;
  figures->Render(glade->CameraPosition());
}

void VDABuildingBeach::ApplyTileMarks() {
  BeachMarkTiles(*glade, tileX, tileY, width, height, true);
  FootprintTilesChanged();
}
void VDABuildingBeach::ClearTileMarks() {
  BeachMarkTiles(*glade, tileX, tileY, width, height, false);
  FootprintTilesChanged();
}

bool VDABuildingBeach::CanBuildOnTile(int32_t x, int32_t y, bool ignoreKind) const {
  const VDATile* t = glade->GetTile(x, y);
  // Off the map there is no kind to test, so the answer rests on ignoreKind alone.
  if (!t) return ignoreKind;
  return BeachCanBuildOnTile(t->kind, ignoreKind);
}

// The beach must touch both land and water on top of the usual rules. This counts edge tiles,
// which the cell map excludes, so a beach can be placed and still have no room for figures.
bool VDABuildingBeach::CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) {
  return VDABuilding::CanPlaceAt(x, y, showStaffPath) && BeachFootprintSpansShore(*glade, x, y, width, height);
}

void VDABuildingBeach::OnVisitorAdded(VDACritter& visitor) {
  Figures().OnVisitorAdded(visitor.handle, visitor.SpritePrefix());
}

void VDABuildingBeach::OnVisitorRemoved(VDACritter& visitor) {
  // Does not go through Figures(), since creating a set just to remove from it would be pointless.
  if (figures) figures->OnVisitorRemoved(visitor.handle);
}
