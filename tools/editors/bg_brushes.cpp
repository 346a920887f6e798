// Background, spline, waypoint and prefab brushes.
#include "tools/editors/bg_brushes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/render/graphics.h"

namespace background {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kMagenta = 0xFFFF00FFu;

void Outline(const math::Vec2& a, const math::Vec2& b, uint32_t colour) {
  dd::DebugDraw::Instance().AddBox2D(a, b, colour, false);
}

// A box of so many pixels around a point on the screen.
void PixelBox(const math::Vec2& centre, float pixels, float zoom, uint32_t colour) {
  // Pixels become fractions of the screen, scaled by the zoom: 5 pixels at zoom 2 on a screen 1000
  // pixels wide give 5 * 2 / 1000 = 0.01 to each side of the centre. The max keeps a screen size
  // of zero out of the divisor.
  const math::Vec2 half(pixels * zoom / static_cast<float>(std::max(1, g_screenWidth)),
                        pixels * zoom / static_cast<float>(std::max(1, g_screenHeight)));
  Outline(centre - half, centre + half, colour);
}

// Walks the list from its start and returns null for a cell that has no tile. The result points
// into scene.Tiles, so use it before the tiles change.
const BGTile* TileAt(const BGScene& scene, int32_t column, int32_t row) {
  for (const BGTile& tile : scene.Tiles)
    if (tile.x == column && tile.y == row) return &tile;
  return nullptr;
}

}  // namespace

// ---- BackgroundBrush ----

BackgroundBrush::BackgroundBrush(editor::EditorMain* owner, BGScene* edited) : EditorBrush(owner), scene(edited) {
  SetImage("");
  help = "Toggle [CTRL] to replace all tiles";
}

bool BackgroundBrush::TileUnderPointer(int32_t* column, int32_t* row) const {
  // A tile size of zero or less gives no cells, and it must not reach the divisions below.
  if (scene->TileSize.x <= 0.0f || scene->TileSize.y <= 0.0f) return false;
  const math::Vec2 w = GetWorldPos();
  const float c = std::trunc(w.x / scene->TileSize.x);
  const float r = std::trunc(w.y / scene->TileSize.y);
  // The range is tested on the floats, before the casts, because casting a float that does not fit
  // an int32_t is undefined. The negated form also turns away NaN, for which each of these
  // comparisons is false.
  if (!(c >= 0.0f && r >= 0.0f && c < static_cast<float>(scene->Width) && r < static_cast<float>(scene->Height)))
    return false;
  *column = static_cast<int32_t>(c);
  *row = static_cast<int32_t>(r);
  return true;
}

void BackgroundBrush::Render(const math::Vec2& camera, float zoom) {
  int32_t column = 0, row = 0;
  if (!TileUnderPointer(&column, &row)) return;
  // From cell to world to screen: column 3 with tiles 0.5 wide starts at 1.5, and with the camera
  // at 1 and zoom 2 it is drawn at (1.5 - 1) * 2 = 1.
  const math::Vec2 screen =
      (math::Vec2(static_cast<float>(column) * scene->TileSize.x, static_cast<float>(row) * scene->TileSize.y) -
       camera) *
      zoom;
  const math::Vec2 size = preview.GetNativeSize() * zoom;
  if (preview.HasImage()) {
    // The rotation counts quarter turns, so 3 is drawn at 270 degrees.
    preview.SetRect(screen, size, static_cast<float>(rotation) * 90.0f, 1.0f, kWhite);
    preview.RenderRotated();
  }
  Outline(screen, screen + size, kWhite);
}

void BackgroundBrush::Paint() {
  // Until an image is picked there is nothing to paint with.
  if (name.empty() || !picked_) return;
  // Without a grid the picked image becomes the single background; rotation and allTiles play no
  // part.
  if (!scene->HasGrid()) {
    if (scene->BackgroundImg == name) return;
    editor->TakeSnapshot();
    scene->SetBackground(name);
    return;
  }
  // A cell without a tile counts as different, so painting fills gaps too. Each call searches the
  // whole tile list again, so checking a full grid costs cells times tiles.
  auto differs = [&](int32_t column, int32_t row) {
    const BGTile* tile = TileAt(*scene, column, row);
    return !tile || tile->Img != name || tile->Rot != rotation;
  };
  if (allTiles) {
    // A first pass only looks for one cell that would change and stops there. The snapshot has to
    // be taken before the first SetTile, yet should not be taken when the grid already matches.
    bool changes = false;
    for (int32_t r = 0; r < scene->Height && !changes; ++r)
      for (int32_t c = 0; c < scene->Width && !changes; ++c) changes = differs(c, r);
    if (!changes) return;
    editor->TakeSnapshot();
    for (int32_t r = 0; r < scene->Height; ++r)
      for (int32_t c = 0; c < scene->Width; ++c) scene->SetTile(c, r, name, rotation);
    return;
  }
  int32_t column = 0, row = 0;
  // Outside the grid, or painting what is there already, changes nothing and needs no snapshot.
  if (!TileUnderPointer(&column, &row) || !differs(column, row)) return;
  editor->TakeSnapshot();
  scene->SetTile(column, row, name, rotation);
}

bool BackgroundBrush::Erase(const math::Vec2&) {
  if (scene->HasGrid()) {
    int32_t column = 0, row = 0;
    if (TileUnderPointer(&column, &row)) scene->SetTile(column, row, "", 0);
    return false;
  }
  scene->SetBackground("");
  return true;
}

void BackgroundBrush::OnCtrl() {
  allTiles = !allTiles;
  help = allTiles ? "Toggle [CTRL] to replace single tile" : "Toggle [CTRL] to replace all tiles";
}

// Adding 3 modulo 4 is one step back without going negative: from 0 it gives 3, where 0 - 1 would
// leave the range 0 to 3.
void BackgroundBrush::Rotate(int n) { rotation = (rotation + (n < 0 ? 3 : 1)) % 4; }

void BackgroundBrush::Pick(const std::string& resource) {
  // Picking replaces the whole tile grid at once; the snapshot lets undo bring it back.
  if (scene->HasGrid() || scene->BackgroundImg != resource) editor->TakeSnapshot();
  scene->ClearTiles();
  scene->SetBackground(resource);
  // This also sets picked_, without which Paint returns at once.
  SetImage(resource);
}

void BackgroundBrush::SetImage(const std::string& resource) {
  name = resource;
  picked_ = !resource.empty();
  if (resource.empty())
    preview.Release();
  else
    preview.Create(resource, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

// ---- SplineBrush ----

SplineBrush::SplineBrush(editor::EditorMain* owner, BGScene* edited) : EditorBrush(owner), scene(edited) {}

SplineBrush::~SplineBrush() {
  // The brush's death is what commits the path. A single point makes no line and is dropped.
  if (spline.PointCount() >= 2) scene->AddPath(spline, -1);
}

void SplineBrush::Render(const math::Vec2& camera, float zoom) {
  dd::DebugDraw::Instance().AddSpline2D(&spline, 0.01f, kWhite, false, math::Vec2(0.0f, 0.0f) - camera);
  PixelBox((GetWorldPos() - camera) * zoom, 5.0f, zoom, kRed);
}

void SplineBrush::Update(float) {
  if (selected != -1) MoveNode();
}

void SplineBrush::MoveNode() {
  const math::Vec2 world = GetWorldPos();
  if (spline.PointCount() == 0) spline.AddPoint(world);
  // Without a grabbed point the last one moves. The list cannot be empty here, since the line
  // above adds a point when there is none.
  const int index = selected != -1 ? selected : spline.PointCount() - 1;
  spline.SetPoint(index, world);
}

void SplineBrush::Paint() {
  // The click that follows a grab only lets the point go; Update has already been moving it, so
  // nothing is added.
  if (selected != -1) {
    selected = -1;
    return;
  }
  const math::Vec2 world = GetWorldPos();
  int index = -1;
  // Only inner points can be grabbed: of four points, 1 and 2. A click on the first or last adds a
  // new point there instead, which lets a path end where it began.
  if (spline.FindPoint(world, &index) && index != 0 && index != spline.PointCount() - 1) {
    selected = index;
    return;
  }
  spline.AddPoint(world);
}

bool SplineBrush::Erase(const math::Vec2&) {
  int index = selected;
  // A grabbed point is removed before any other; the spline is searched only when none is held.
  if (index == -1 && !spline.FindPoint(GetWorldPos(), &index)) return false;
  spline.RemovePoint(index);
  // The points after the removed one move down, so the old index would name another point and
  // Update would drag it.
  selected = -1;
  return true;
}

// ---- WayPointBrush ----

WayPointBrush::WayPointBrush(editor::EditorMain* owner, BGScene* edited) : EditorBrush(owner), scene(edited) {}

void WayPointBrush::Render(const math::Vec2& camera, float zoom) {
  background::DrawWaypointMarker((GetWorldPos() - camera) * zoom, -1);
}

void WayPointBrush::Paint() { scene->AddWaypoint(GetWorldPos(), -1); }

bool WayPointBrush::Erase(const math::Vec2&) {
  // Takes over the waypoint found under the pointer and deletes it when the function returns. The
  // result is true even if there was none.
  std::unique_ptr<BGWaypoint> taken;
  scene->WaypointAt(GetWorldPos(), true, &taken);
  return true;
}

// ---- PrefabSaveBrush ----

PrefabSaveBrush::PrefabSaveBrush(editor::EditorMain* owner, BGScene* edited) : EditorBrush(owner), scene(edited) {}

void PrefabSaveBrush::Render(const math::Vec2& camera, float zoom) {
  if (!firstSet) {
    // Until the first click the corner follows the pointer, marked by a box 0.03 by 0.04 in world
    // units around it.
    first = GetWorldPos();
    const math::Vec2 half(0.015f, 0.02f);
    Outline((first - half - camera) * zoom, (first + half - camera) * zoom, kMagenta);
  } else {
    second = GetWorldPos();
    Outline((first - camera) * zoom, (second - camera) * zoom, kMagenta);
  }
}

void PrefabSaveBrush::Paint() {
  if (!firstSet) {
    // Read again at the click, so the corner does not depend on when the last frame was drawn.
    first = GetWorldPos();
    firstSet = true;
    return;
  }
  second = GetWorldPos();
  FileDialogRequest request;
  request.save = true;
  request.title = "Save Prefab File";
  request.extension = "lua";
  request.folder = editor->DialogFolder();
  editor->AskForFile(request, this, [this](const std::string& path) {
    // The rectangle may have been drawn from any corner.
    const math::Vec2 lo(std::min(first.x, second.x), std::min(first.y, second.y));
    // Corners (0.8, 0.2) and (0.3, 0.6) become lo (0.3, 0.2) and hi (0.8, 0.6). If CopyRegion
    // returns null no file is written, but the brush is still marked done.
    const math::Vec2 hi(std::max(first.x, second.x), std::max(first.y, second.y));
    if (std::unique_ptr<BGScene> copy = scene->CopyRegion(lo, hi)) copy->Save(path);
    done = true;
  });
}

}  // namespace background
