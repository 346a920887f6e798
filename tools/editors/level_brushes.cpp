// The level editor's brushes.
#include "tools/editors/level_brushes.h"

#include <vector>

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font_manager.h"
#include "game/world/glade.h"
#include "game/world/tile.h"
#include "tools/editors/level_editor.h"

namespace editor {
namespace {

// Paints tile kinds and tile flags onto the island's grid. A brush adds the camera to its pointer
// position, turns the result into a cell, changes the tile there and then takes a snapshot.
// Snapshots follow only real changes, so repeated calls over a finished tile write nothing. The
// tile brush also refreshes sprites before its snapshot, and with Ctrl held it fills a whole area
// or closes single-tile holes instead of setting one tile.
bool CtrlHeld() { return input::KeyboardManager::Instance().IsDown(input::key::Control); }

bool InGridOf(VDAGlade& island, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < island.GridWidth() && y < island.GridHeight();
}

}  // namespace

// A closed cycle of five kinds, from walk through road, blocked, water and jetty back to walk. Any
// other value, such as the -1 a new brush starts with, also leads to walk.
int32_t NextTileKind(int32_t kind) {
  switch (kind) {
    case kTileWalk: return kTileRoad;
    case kTileRoad: return kTileBlocked;
    case kTileBlocked: return kTileWater;
    case kTileWater: return kTileJetty;
    default: return kTileWalk;
  }
}

const char* TileKindName(int32_t kind) {
  switch (kind) {
    case kTileWalk: return "Walk";
    case kTileRoad: return "Road";
    case kTileBlocked: return "Blocked";
    case kTileWater: return "Water";
    case kTileJetty: return "Jetty";
    default: return "";
  }
}

// Changes the four-way connected area that shares the start tile's kind and returns the number of
// tiles changed. It gives 0 when there is no start tile or it already has the wanted kind; that
// second test also matters for the loop, which ends only because a changed tile no longer matches
// the required kind.
int32_t FloodFill(VDAGlade& island, int32_t x, int32_t y, int32_t kind) {
  VDATile* start = island.GetTile(x, y);
  if (!start || start->kind == kind) return 0;
  const int32_t required = start->kind;
  int32_t changed = 0;
  // The order a recursive fill would visit in: left, up, right, down, the last pushed first.
  std::vector<std::pair<int32_t, int32_t>> pending{{x, y}};
  while (!pending.empty()) {
    const auto [cx, cy] = pending.back();
    pending.pop_back();
    VDATile* t = island.GetTile(cx, cy);
    // A cell can be pushed by several neighbours; after its first visit it no longer matches and
    // is dropped here. A missing tile stops the spread at the grid's edge.
    if (!t || t->kind != required) continue;
    island.SetTileKind(cx, cy, kind, false);
    ++changed;
    pending.push_back({cx, cy + 1});
    pending.push_back({cx + 1, cy});
    pending.push_back({cx, cy - 1});
    pending.push_back({cx - 1, cy});
  }
  return changed;
}

// Looks over the whole island, not just around the pointer, and fills single tiles whose four
// direct neighbours all have the given kind. A hole of two adjacent tiles stays, since each sees
// the other as open. For the same reason filling in place cannot start a chain during the scan.
bool HoleFill(VDAGlade& island, int32_t kind) {
  bool changed = false;
  static constexpr int32_t kOffsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  for (int32_t y = 0; y < island.GridHeight(); ++y)
    for (int32_t x = 0; x < island.GridWidth(); ++x) {
      VDATile* t = island.GetTile(x, y);
      if (!t || t->kind == kind) continue;
      bool enclosed = true;
      for (const auto& o : kOffsets) {
        const VDATile* n = island.GetTile(x + o[0], y + o[1]);
        // A missing neighbour does not count as open, so a corner tile needs only its two existing
        // neighbours to match.
        if (n && n->kind != kind) enclosed = false;
      }
      if (!enclosed) continue;
      island.SetTileKind(x, y, kind, false);
      changed = true;
    }
  return changed;
}

// ---------------------------------------------------------------------------------------------

VDAGlade& VDAEditorBrush::Island() const { return editor.Island(); }

math::Vec2 VDAEditorBrush::WorldPosition() const { return position + Island().CameraPosition(); }

void VDAEditorBrush::DrawTileMark(uint32_t colour, const std::string& label) const {
  VDAGlade& island = Island();
  const math::Vec2 world = WorldPosition();
  const math::Vec2 size = island.TileSize();
  // Outside the grid the mark still follows the pointer, on the cell it would be.
  const int32_t x = size.x > 0.0f ? static_cast<int32_t>(world.x / size.x) : 0;
  const int32_t y = size.y > 0.0f ? static_cast<int32_t>(world.y / size.y) : 0;
  // Back from the cell to view coordinates: with tiles 2 wide, world x 5 falls in cell 2, whose
  // corner is at 4; with the camera at 1 the box starts at 3.
  const math::Vec2 corner = math::Vec2(static_cast<float>(x) * size.x, static_cast<float>(y) * size.y) -
                            island.CameraPosition();
  dd::DebugDraw::Instance().AddBox2D(corner, corner + size, colour, false);
  FontManager::Instance().PrintCentered(corner + size * 0.5f, "%s", label.c_str());
}

// Stepping once from -1 selects walk and sets the matching label together with it.
VDATileBrush::VDATileBrush(VDAEditor& owner) : VDAEditorBrush(owner), kind(-1) { Step(1); }

// The argument is ignored, so a step in either direction moves forward through the cycle.
void VDATileBrush::Step(int /*n*/) {
  kind = NextTileKind(kind);
  kindName = TileKindName(kind);
}

void VDATileBrush::Render() { DrawTileMark(0xFFFF0000u, kindName); }

void VDATileBrush::Paint() {
  VDAGlade& island = Island();
  int32_t x = -1, y = -1;
  if (!island.WorldToTile(WorldPosition(), x, y)) x = y = -1;
  VDATile* tile = island.GetTile(x, y);
  const bool ctrl = CtrlHeld();
  if (tile && tile->kind == kind) {
    // On a tile that already has the brush's kind, Ctrl means closing holes. Without Ctrl, or with
    // no hole found, it returns before the snapshot.
    if (!ctrl || !HoleFill(island, kind)) return;
    island.RefreshAllTileSprites();
    editor.TakeSnapshot(true);
    return;
  }
  // Outside the grid nothing changes, and a held button would otherwise write a whole level
  // file every frame.
  if (!tile) return;
  if (ctrl) {
    if (FloodFill(island, x, y, kind) == 0) return;
    // A fill can reach any part of the island, so all sprites are redone; the single tile below
    // needs only the block around it, for example cells 4 to 6 when x is 5.
    island.RefreshAllTileSprites();
  } else {
    island.SetTileKind(x, y, kind, false);
    island.UpdateTileSprites(x - 1, y - 1, x + 1, y + 1);
  }
  editor.TakeSnapshot(true);
}

bool VDATileBrush::Erase(const math::Vec2& world) {
  VDAGlade& island = Island();
  int32_t x = -1, y = -1;
  if (!island.WorldToTile(world, x, y)) return false;
  VDATile* tile = island.GetTile(x, y);
  // Walk is the erased state, so erasing it again takes no snapshot.
  if (!tile || tile->kind == kTileWalk) return false;
  island.SetTileKind(x, y, kTileWalk, false);
  island.UpdateTileSprites(x - 1, y - 1, x + 1, y + 1);
  editor.TakeSnapshot(true);
  return false;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Returns a reference so that one lookup serves both the test and the write in Set.
uint8_t& FlagOf(VDATile& tile, VDAFlagBrush::Flag flag) {
  switch (flag) {
    case VDAFlagBrush::kPrime: return tile.prime;
    case VDAFlagBrush::kEco: return tile.eco;
    default: return tile.beach;
  }
}

VDATile* TileAt(VDAGlade& island, const math::Vec2& world) {
  int32_t x = -1, y = -1;
  if (!island.WorldToTile(world, x, y) || !InGridOf(island, x, y)) return nullptr;
  return island.GetTile(x, y);
}

}  // namespace

// Compares as on or off, so a nonzero flag already counts as set and keeps its value. True means
// the tile changed and a snapshot was taken.
bool VDAFlagBrush::Set(VDATile* tile, bool value) {
  if (!tile) return false;
  uint8_t& f = FlagOf(*tile, flag_);
  if ((f != 0) == value) return false;
  f = value ? 1 : 0;
  tile->edited = 0;
  editor.TakeSnapshot(true);
  return true;
}

void VDAFlagBrush::Render() {
  switch (flag_) {
    case kPrime: DrawTileMark(0xFFFFFF00u, "prime"); break;
    case kEco: DrawTileMark(0xFFFFFF00u, "eco"); break;
    default: DrawTileMark(0xFF808000u, "beach"); break;
  }
}

void VDAFlagBrush::Paint() { Set(TileAt(Island(), WorldPosition()), true); }

bool VDAFlagBrush::Erase(const math::Vec2& world) {
  Set(TileAt(Island(), world), false);
  // Reports the release as handled even when there was no tile or the flag was already clear.
  return true;
}

}  // namespace editor
