// Background scenes: camera, tile grid, drawing, editing operations and the scene file.
#include "engine/anim/scenes/bg_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/anim/scenes/scene_links.h"
#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/console/console.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"

namespace background {

namespace {

// Holds a background scene in memory and moves it between the scene file, the screen and an
// optional editor. Elements live in two lists kept in order of Sort, negative values in Below and
// the rest in Above, so walking a list from the front draws it back to front. The draw calls store
// their zoom in Zoom, which the camera clamp and the visibility test in Update then use. Loading
// runs the file in a script state, and ReadTable empties the scene before it rebuilds the grid,
// background image, paths, elements and waypoints in that order. Save writes the same tables back.
constexpr uint32_t kPathColour = 0x64FFFFFFu;
constexpr uint32_t kWaypointColour = 0xFFFF0000u;
constexpr float kPathReach = 0.01f;
// A band of 0.02 along each screen side scrolls the view: a mouse x below 0.02 or above 0.98.
constexpr float kEdge = 0.02f;
constexpr float kEdgeSpeed = 0.8f;
// Paths keep every node they are given.
constexpr int32_t kPathMaxPoints = 1 << 30;

// Turns a pixel count into screen units, in which the whole screen measures 1 by 1. Each axis has
// its own factor, so equal pixel counts usually give different x and y values.
math::Vec2 Pixels(float n) { return math::Vec2(n * g_invScreenWidth, n * g_invScreenHeight); }

bool Finite(const math::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Float to int without undefined behaviour: NaN gives 0, and values are held to a range
// far beyond any grid index, so sums of a few of them cannot overflow either.
int32_t TruncToInt(float v) {
  // Two values at the limit plus a small constant make about 2,000,000,002, still below the int32
  // maximum of 2,147,483,647. The sums in ForEachDrawnTile depend on that.
  constexpr float kLimit = 1.0e9f;
  if (!(v == v)) return 0;
  if (v > kLimit) return static_cast<int32_t>(kLimit);
  if (v < -kLimit) return -static_cast<int32_t>(kLimit);
  return static_cast<int32_t>(v);
}

// Tile sizes are used as divisors and decide how many cells a draw visits, so zero, NaN and
// extreme sizes must be kept out. Both the file reader and the tile walk ask here.
bool UsableTileSize(const math::Vec2& size) {
  return Finite(size) && size.x >= kMinTileSize && size.y >= kMinTileSize && size.x <= kMaxTileSize &&
         size.y <= kMaxTileSize;
}

// The last folder and the file name of a path, joined by "/".
template <typename T>
void InsertSorted(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item, float key, float (*keyOf)(const T&)) {
  // From the back, so that loading a sorted file appends; no comparison sort, so NaN keys
  // cannot upset it.
  size_t at = list.size();
  while (at > 0 && key < keyOf(*list[at - 1])) --at;
  // An equal key stops the walk, so a new item goes behind those with the same key: a 2 added to
  // 1, 2, 2, 3 lands at index 3. Elements of equal Sort thus keep the order in which they were
  // added.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

float SortOf(const BGElement& e) { return e.Sort; }
float PathKey(const BGPath& p) { return static_cast<float>(p.ID); }
float WaypointKey(const BGWaypoint& w) { return static_cast<float>(w.ID); }

}  // namespace

// ---- registry of custom kinds ----

CustomComponentFactory& CustomComponentFactory::Instance() {
  // Built on the first call, so kinds can be registered from static initialisers in other sources
  // whatever order those run in.
  static CustomComponentFactory factory;
  return factory;
}

bool CustomComponentFactory::Register(std::unique_ptr<CreateComponentData> data) {
  if (!data) return false;
  const std::string name = data->Name;
  // A refused Add leaves the object with the unique_ptr, which deletes it on return. Only after a
  // successful Add is it released to the registry, so it never has two owners.
  if (!kinds_.Add(name, data.get())) return false;
  data.release();
  return true;
}

const CreateComponentData* CustomComponentFactory::Find(const std::string& name) const { return kinds_.Find(name); }

// Gives null for an unknown name, for a kind without a Create function and for a Create that
// returns null. The type and name are set after creation, so they override whatever the kind's own
// constructor put there.
std::unique_ptr<BGElement> CustomComponentFactory::Create(BGScene* scene, const std::string& name) const {
  const CreateComponentData* kind = Find(name);
  if (!kind || !kind->Create) return nullptr;
  std::unique_ptr<BGElement> element(kind->Create(scene));
  if (!element) return nullptr;
  element->Type = kCustom;
  element->CustomName = name;
  return element;
}

// ---- scene ----

BGPath::BGPath(BGScene* scene) : Scene(scene), Spline(1) { Spline.maxPoints = kPathMaxPoints; }

// The default tile is 512 pixels a side at the screen size known when the scene is built: on a
// 1024 by 768 screen that is 0.5 by about 0.667.
BGScene::BGScene() : TileSize(Pixels(512.0f)) {}

// Clear runs while the editor still exists, because it takes the editor's brush away first. The
// editor then goes while the scene's own members are still alive.
BGScene::~BGScene() {
  Clear();
  Editor.reset();
}

// Converts positions stored for the reference screen so that they keep their distance in pixels.
// With a reference width of 1000 and a screen 2000 wide, 0.5 becomes 0.25, which is 500 pixels in
// both cases.
math::Vec2 BGScene::ToScreenScale(const math::Vec2& v) {
  return math::Vec2(v.x * g_invScreenWidth * ReferenceScreenSize.x, v.y * g_invScreenHeight * ReferenceScreenSize.y);
}

// Elements out of view are not updated, so their motion stands still until the camera reaches them
// again. Tiles and the background sprite animate regardless of the view.
void BGScene::Update(float dt) {
  // Setting the camera to its own position applies the clamp again, since the bounds or the zoom
  // may have changed since the last move.
  SetCameraPos(Camera);
  BackgroundSprite.Animate(dt);
  for (BGTile& tile : Tiles) tile.Sprite.Animate(dt);
  // By index: an element's update may add elements.
  for (size_t i = 0; i < Below.size(); ++i)
    if (Below[i]->IsVisible(Camera, Zoom)) Below[i]->Update(dt);
  for (size_t i = 0; i < Above.size(); ++i)
    if (Above[i]->IsVisible(Camera, Zoom)) Above[i]->Update(dt);
  if (Editor) Editor->Update(dt);
}

// Places each visible tile's sprite on screen and hands the tile to visit. The grid repeats, so
// one BGTile can come up several times in a pass with different positions: visit must use the
// sprite at once and not keep the reference for later.
template <typename Visit>
void BGScene::ForEachDrawnTile(float zoom, Visit&& visit) {
  // SetBackground empties Tiles but leaves Width and Height as they were, so the counts alone do
  // not prove that there are cells to index.
  if (Tiles.empty() || Width <= 0 || Height <= 0 || !UsableTileSize(TileSize)) return;
  const int32_t cx = TruncToInt(Camera.x / TileSize.x), cy = TruncToInt(Camera.y / TileSize.y);
  // The number of tiles across one screen width or height, rounded down, plus one. A tile 0.3 wide
  // gives 3 + 1 = 4, so columns cx - 4 to cx + 5 are looked at.
  const int32_t nx = TruncToInt(1.0f / TileSize.x) + 1, ny = TruncToInt(1.0f / TileSize.y) + 1;
  for (int32_t ix = cx - nx; ix <= cx + nx + 1; ++ix) {
    for (int32_t iy = cy - ny; iy <= cy + ny; ++iy) {
      // Cells are stored row by row, and abs with the remainder repeats the grid without end,
      // mirrored about zero. With Width 4, column 5 shows column 1, and so does column -1.
      const size_t cell = static_cast<size_t>((std::abs(iy) % Height) * Width + (std::abs(ix) % Width));
      BGTile& tile = Tiles[cell];
      if (!tile.Sprite.HasImage()) continue;
      const math::Vec2 p(static_cast<float>(ix) * TileSize.x, static_cast<float>(iy) * TileSize.y);
      // Keeps tiles that overlap the 0 to 1 screen area after zooming. The comparisons are strict,
      // so a tile that only touches the screen's edge is skipped.
      if ((p.x - Camera.x) * zoom < 1.0f && (p.y - Camera.y) * zoom < 1.0f &&
          (p.x + TileSize.x - Camera.x) * zoom > 0.0f && (p.y + TileSize.y - Camera.y) * zoom > 0.0f) {
        tile.Sprite.position = (p - Camera) * zoom;
        tile.Sprite.size = TileSize * zoom;
        visit(tile);
      }
    }
  }
}

void BGScene::DrawTiles(float zoom) {
  ForEachDrawnTile(zoom, [](BGTile& tile) { tile.Sprite.Render(); });
}

// Answers true only when opaque tiles are shown to fill the whole game area; every doubtful case
// gives false. It collects the quads through ForEachDrawnTile, cuts the area into vertical bands
// at their edges and checks each band from top to bottom. As a side effect it sets the tile
// sprites' positions and sizes, as a draw does.
bool BGScene::TilesCoverScreen(float zoom) {
  // The game area in vertex coordinates, as the quads' builders place it: pixel centres lie on
  // whole coordinates, so its edges run half a pixel outside the outer centres.
  const float w = g_graphics ? static_cast<float>(g_graphics->ScreenWidth()) : 0.0f;
  const float h = g_graphics ? static_cast<float>(g_graphics->ScreenHeight()) : 0.0f;
  if (w <= 0.0f || h <= 0.0f) return false;
  // With no letterbox and a width of 800, the area runs from -0.5 to 799.5.
  const float areaLeft = static_cast<float>(g_letterboxX) - 0.5f, areaRight = areaLeft + w;
  const float areaTop = static_cast<float>(g_letterboxY) - 0.5f, areaBottom = areaTop + h;
  // Each tile's quad as its draw builds it. Quads that overlap or meet on the same coordinate
  // leave no pixel between them at any output scale: a rasteriser fills a pixel centre on a shared
  // edge from one side or the other. The slightest gap is taken as open.
  struct Rect {
    float left, top, right, bottom;
  };
  std::vector<Rect> rects;
  bool opaque = true;
  ForEachDrawnTile(zoom, [&](BGTile& tile) {
    const ui::UISprite& sprite = tile.Sprite;
    Image* image = sprite.GetImage();
    // One tile that lets anything show through settles the answer for the whole screen. The walk
    // cannot be stopped from inside, so later tiles just return here. The colour's top byte must
    // be 0xFF, that is, full alpha.
    if (!opaque || !image || !image->IsOpaque() || sprite.additive || sprite.colour >> 24 != 0xFFu) {
      opaque = false;
      return;
    }
    ScreenVertex v[6];
    sprite.BuildQuad(v);
    Rect r{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const ScreenVertex& c : v) {
      r.left = std::min(r.left, c.x);
      r.right = std::max(r.right, c.x);
      r.top = std::min(r.top, c.y);
      r.bottom = std::max(r.bottom, c.y);
    }
    // Only an upright rectangle, whose corners take two values on each axis, fills its bounds.
    for (const ScreenVertex& c : v)
      if ((c.x != r.left && c.x != r.right) || (c.y != r.top && c.y != r.bottom)) opaque = false;
    rects.push_back(r);
  });
  // Cells without an image never reach the visitor, so they do not clear the flag; they show up as
  // gaps in the band test below.
  if (!opaque || rects.empty()) return false;
  // Bands between the rectangles' vertical edges: each must be filled from the top to the bottom.
  std::vector<float> edges{areaLeft, areaRight};
  // Only edges strictly inside the area are added, as its own sides are already in the list.
  // Between two neighbouring edges no rectangle begins or ends, so each one either spans a band
  // fully or misses part of it and does not count.
  for (const Rect& r : rects)
    for (float x : {r.left, r.right})
      if (x > areaLeft && x < areaRight) edges.push_back(x);
  std::sort(edges.begin(), edges.end());
  // unique removes only adjacent duplicates, so it needs the sort before it. Neighbouring tiles
  // share edges, which would otherwise make bands of no width.
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<float, float>> spans;
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    spans.clear();
    for (const Rect& r : rects)
      if (r.left <= edges[e] && r.right >= edges[e + 1]) spans.emplace_back(r.top, r.bottom);
    // Sorted by top, one pass is enough: once a span starts below the point reached, all later
    // ones do too. For an area from -0.5 to 599.5, spans (-0.5, 299.5) and (299.5, 599.5) reach
    // the bottom, while a second span starting at 300 leaves the reach at 299.5 and the band open.
    std::sort(spans.begin(), spans.end());
    float reached = areaTop;
    for (const auto& [top, bottom] : spans)
      if (top <= reached) reached = std::max(reached, bottom);
    if (reached < areaBottom) return false;
  }
  return true;
}

// The quad always fills the screen; camera and zoom move the texture coordinates instead. With a
// screen 1000 and an image 2000 wide, Camera.x 0.5 and zoom 2, u runs from 0.25 to 0.5. The sizes
// are divisors, so an image with no width or height is not drawn.
void BGScene::DrawBackgroundImage(float zoom) {
  const Image* image = BackgroundSprite.GetImage();
  if (!image || image->width <= 0 || image->height <= 0) return;
  const float w = static_cast<float>(g_screenWidth), h = static_cast<float>(g_screenHeight);
  const float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
  BackgroundSprite.uvMin = math::Vec2(w * Camera.x / iw, h * Camera.y / ih);
  BackgroundSprite.uvMax = BackgroundSprite.uvMin + math::Vec2(w / (iw * zoom), h / (ih * zoom));
  BackgroundSprite.size = math::Vec2(1.0f, 1.0f);
  BackgroundSprite.Render();
}

// The order is the layering: tiles first, the image over them, then the elements from the lowest
// Sort upwards.
void BGScene::DrawBelow(float zoom) {
  Zoom = zoom;
  DrawTiles(zoom);
  DrawBackgroundImage(zoom);
  for (const auto& element : Below)
    if (element->IsVisible(Camera, zoom)) element->Render(Camera, zoom);
}

// Draws the same elements as DrawBelow but leaves out the tiles and the background image.
void BGScene::DrawBelowHidden(float zoom) {
  Zoom = zoom;
  for (const auto& element : Below)
    if (element->IsVisible(Camera, zoom)) element->Render(Camera, zoom);
}

void BGScene::DrawAbove(float zoom) {
  Zoom = zoom;
  // An open side panel hides the Above elements, but the editor and its markers are still drawn.
  const bool panelOpen = Editor && Editor->HasSidePanel() && Editor->IsSidePanelVisible();
  if (!panelOpen)
    for (const auto& element : Above)
      if (element->IsVisible(Camera, zoom)) element->Render(Camera, zoom);
  if (!Editor) return;
  Editor->Draw(Camera, zoom);
  if (Editor->IsEditing()) DrawMarkers();
}

// Outlines every element without a visibility test, then draws paths and waypoints. The hooks are
// optional: without addSpline a path shows only its label, placed at its first point, and a path
// with no points has no label.
void BGScene::DrawMarkers() {
  for (const auto& element : Above) element->DrawBounds(Camera, Zoom);
  for (const auto& element : Below) element->DrawBounds(Camera, Zoom);
  const SceneHooks& hooks = Hooks();
  FontManager& fonts = FontManager::Instance();
  for (const auto& path : Paths) {
    if (hooks.addSpline) hooks.addSpline(path->Spline, 0.01f, kPathColour, Camera * Zoom);
    if (const math::SplinePoint* first = path->Spline.GetPoint(0))
      fonts.Print(math::Vec2(first->x, first->y) - Camera, "PATH_%i", path->ID);
  }
  for (const auto& waypoint : Waypoints) DrawWaypointMarker((waypoint->Pos - Camera) * Zoom, waypoint->ID);
}

// The marker is a diagonal stroke from 3 pixels before the point to 3 pixels past it on both axes.
// A negative id draws the stroke without a label.
void DrawWaypointMarker(const math::Vec2& screen, int32_t id) {
  const SceneHooks& hooks = Hooks();
  if (hooks.addLine2D) hooks.addLine2D(screen - Pixels(3.0f), screen + Pixels(3.0f), kWaypointColour);
  if (id >= 0) FontManager::Instance().Print(screen, "WP_%i", id);
}

// Camera is the view's top left corner and the view is 1 / Zoom wide, so with Max.x 2 and Zoom 1
// the camera stops at x = 1. The Max test comes second and wins when the scene is smaller than the
// view: Min.x 0, Max.x 0.5 and Zoom 1 give -0.5.
void BGScene::SetCameraPos(const math::Vec2& position) {
  math::Vec2 c = position;
  if (c.x < Min.x) c.x = Min.x;
  if (c.x > Max.x - 1.0f / Zoom) c.x = Max.x - 1.0f / Zoom;
  if (c.y < Min.y) c.y = Min.y;
  if (c.y > Max.y - 1.0f / Zoom) c.y = Max.y - 1.0f / Zoom;
  Camera = c;
}

// The axes are tested separately, so a mouse in a corner scrolls diagonally. A step of 0.5 moves
// the camera 0.4, less where the clamp stops it. The result is true even when nothing moved.
bool BGScene::ScrollAtEdge(const math::Vec2& mouse, float step) {
  if (mouse.x < kEdge)
    SetCameraPos(Camera - math::Vec2(kEdgeSpeed * step, 0.0f));
  else if (mouse.x > 1.0f - kEdge)
    SetCameraPos(Camera + math::Vec2(kEdgeSpeed * step, 0.0f));
  if (mouse.y < kEdge)
    SetCameraPos(Camera - math::Vec2(0.0f, kEdgeSpeed * step));
  else if (mouse.y > 1.0f - kEdge)
    SetCameraPos(Camera + math::Vec2(0.0f, kEdgeSpeed * step));
  return true;
}

void BGScene::UnloadImages() {
  for (BGTile& tile : Tiles) tile.Sprite.ReleaseTexture();
  for (const auto& element : Above) element->UnloadImages();
  for (const auto& element : Below) element->UnloadImages();
}

// Drops the editor before the elements are restored, and sets the sprite animations back to time
// zero.
void BGScene::Reset() {
  Editor.reset();
  BackgroundSprite.SetAnimTime(0.0f);
  for (BGTile& tile : Tiles) tile.Sprite.SetAnimTime(0.0f);
  for (const auto& element : Above) element->Restore();
  for (const auto& element : Below) element->Restore();
}

// ---- editing ----

void BGScene::SetBackground(const std::string& name) {
  // An image and a tile grid exclude each other: setting a background empties the grid, also when
  // the name is empty.
  Tiles.clear();
  BackgroundImg = name;
  if (name.empty()) {
    BackgroundSprite.Release();
    return;
  }
  BackgroundImg = name;
  // Only the stored name, the one Save writes, is shortened; the sprite is created from the full
  // name passed in.
  ShortenToLastFolder(BackgroundImg);
  BackgroundSprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  // When the image cannot be had, the name is kept and the camera bounds stay as they were.
  if (!BackgroundSprite.HasImage()) return;
  const Image* image = BackgroundSprite.GetImage();
  // A plain image is shown at one texel per pixel: a 1024 wide screen over a 2048 wide image gives
  // a uvMax.x of 0.5.
  if (image && !BackgroundSprite.GetSpriteInstance() && image->width > 0 && image->height > 0)
    BackgroundSprite.uvMax = math::Vec2(static_cast<float>(g_screenWidth) / static_cast<float>(image->width),
                                        static_cast<float>(g_screenHeight) / static_cast<float>(image->height));
  Min = math::Vec2(0.0f, 0.0f);
  Max = BackgroundSprite.GetSize(1.0f);
}

// Rebuilds the grid and keeps the cells that lie in both the old and the new size. A refused size
// changes nothing, while zero is allowed and gives an empty grid. It also resets the camera bounds
// to the grid's extent: 4 columns of 0.5 make Max.x 2.
void BGScene::Resize(int32_t width, int32_t height, const math::Vec2& tileSize) {
  if (width < 0 || height < 0 || width > kMaxGridSide || height > kMaxGridSide) {
    LOG_WARNING("Background grid of " << width << " by " << height << " tiles refused (at most " << kMaxGridSide
                                      << " a side)");
    return;
  }
  std::vector<BGTile> grid(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      BGTile& cell = grid[static_cast<size_t>(y * width + x)];
      // Width and Height still hold the old size here, and old cells must be found with the old
      // Width. Going from 2 to 3 columns, the cell at column 1, row 1 moves from index 3 to index
      // 4, so the members may change only after the loop.
      if (!Tiles.empty() && x < Width && y < Height) {
        const BGTile& old = Tiles[static_cast<size_t>(y * Width + x)];
        cell.x = old.x;
        cell.y = old.y;
        cell.Rot = old.Rot;
        cell.Img = old.Img;
        if (old.Sprite.HasImage())
          cell.Sprite.Create(old.Sprite.fileName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
      } else {
        cell.x = x;
        cell.y = y;
      }
    }
  }
  Tiles = std::move(grid);
  Width = width;
  Height = height;
  TileSize = tileSize;
  Min = math::Vec2(0.0f, 0.0f);
  Max = math::Vec2(static_cast<float>(width) * TileSize.x, static_cast<float>(height) * TileSize.y);
}

// A column or row outside the grid is ignored, which ReadTable counts on for the coordinates it
// takes from a file.
void BGScene::SetTile(int32_t column, int32_t row, const std::string& image, int32_t rotation) {
  if (Tiles.empty() || column < 0 || row < 0 || column >= Width || row >= Height) return;
  BGTile& tile = Tiles[static_cast<size_t>(row * Width + column)];
  tile.Img = image;
  tile.Sprite.Create(image, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  // Rot keeps the number as given, for saving, while the drawing mode is held to 0 to 3: a 7 is
  // saved as 7 but drawn as 3.
  tile.Rot = rotation;
  tile.Sprite.quadMode = static_cast<uint32_t>(std::clamp(rotation, 0, 3));
  const math::Vec2 size = tile.Sprite.GetSize(1.0f);
  const float pw = size.x * static_cast<float>(g_screenWidth), ph = size.y * static_cast<float>(g_screenHeight);
  // Insets the texture by one pixel on each side, so that filtering at the tile's border does not
  // reach past the image. A 256 pixel wide image uses u from 1/256 to 255/256. A sprite without
  // size is left alone, as the size is a divisor.
  if (pw > 0.0f && ph > 0.0f) {
    tile.Sprite.uvMin = math::Vec2(1.0f / pw, 1.0f / ph);
    tile.Sprite.uvMax = math::Vec2(1.0f - 1.0f / pw, 1.0f - 1.0f / ph);
  }
}

void BGScene::ClearTiles() {
  Width = 0;
  Height = 0;
  Tiles.clear();
}

// Sort picks the list and the place only at this moment, with zero and NaN going to Above. To
// change an element's Sort later, take it out and add it again, or the order is broken.
void BGScene::AddElement(std::unique_ptr<BGElement> element) {
  if (!element) return;
  // Read before the move, because element may already be null by the time the call's other
  // arguments are evaluated.
  const float sort = element->Sort;
  InsertSorted(sort < 0.0f ? Below : Above, std::move(element), sort, &SortOf);
}

// Passes ownership to the caller, or returns null when the element is in neither list.
std::unique_ptr<BGElement> BGScene::RemoveElement(BGElement* element) {
  for (auto* list : {&Above, &Below})
    for (size_t i = list->size(); i-- > 0;)
      if ((*list)[i].get() == element) {
        std::unique_ptr<BGElement> taken = std::move((*list)[i]);
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        return taken;
      }
  return nullptr;
}

// Searches Above first and each list from its back, so the element drawn last at the point goes
// first. The element is destroyed, so pointers to it must not be used afterwards.
bool BGScene::RemoveElementAt(const math::Vec2& point) {
  for (auto* list : {&Above, &Below})
    for (size_t i = list->size(); i-- > 0;)
      if ((*list)[i]->Pickable && (*list)[i]->Contains(point)) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
  return false;
}

// An id of -1 takes the next number after LastPathID; any other id is used as given, is not
// checked for duplicates and does not move LastPathID. The points are copied, so the caller keeps
// its spline.
bool BGScene::AddPath(const math::Spline2D& spline, int32_t id) {
  if (id == -1) id = ++LastPathID;
  auto path = std::make_unique<BGPath>(this);
  path->ID = id;
  for (int i = 0; i < spline.PointCount(); ++i) {
    const math::SplinePoint* point = spline.GetPoint(i);
    path->Spline.AddPoint(math::Vec2(point->x, point->y));
  }
  InsertSorted(Paths, std::move(path), static_cast<float>(id), &PathKey);
  return true;
}

// Gives the first path within reach in ID order, which need not be the nearest one.
BGPath* BGScene::FindPathAt(const math::Vec2& point) {
  for (const auto& path : Paths)
    if (path->Spline.ClosestPoint(point, kPathReach, nullptr)) return path.get();
  return nullptr;
}

bool BGScene::RemovePathAt(const math::Vec2& point) {
  BGPath* path = FindPathAt(point);
  if (!path) return false;
  Paths.erase(std::find_if(Paths.begin(), Paths.end(), [&](const auto& p) { return p.get() == path; }));
  return true;
}

// A negative id picks the lowest free number from 1: with 1, 2 and 4 taken it is 3. When all up to
// kLastAutoWaypointID are taken, that last number is used again. An id given by the caller may
// also repeat. The scene owns the waypoint returned.
BGWaypoint* BGScene::AddWaypoint(const math::Vec2& position, int32_t id) {
  if (id < 0) {
    id = kLastAutoWaypointID;
    for (int32_t candidate = 1; candidate <= kLastAutoWaypointID; ++candidate)
      if (!FindWaypoint(candidate)) {
        id = candidate;
        break;
      }
  }
  auto waypoint = std::make_unique<BGWaypoint>();
  waypoint->Pos = position;
  waypoint->ID = id;
  BGWaypoint* added = waypoint.get();
  InsertSorted(Waypoints, std::move(waypoint), static_cast<float>(id), &WaypointKey);
  return added;
}

BGWaypoint* BGScene::FindWaypoint(int32_t id) const {
  for (const auto& waypoint : Waypoints)
    if (waypoint->ID == id) return waypoint.get();
  return nullptr;
}

// Matches a square reaching 3 pixels to each side of the waypoint and takes the first hit in ID
// order. When removing without a taker, null comes back even though a waypoint was found and
// deleted.
BGWaypoint* BGScene::WaypointAt(const math::Vec2& point, bool remove, std::unique_ptr<BGWaypoint>* taken) {
  const math::Vec2 reach = Pixels(3.0f);
  for (size_t i = 0; i < Waypoints.size(); ++i) {
    BGWaypoint* waypoint = Waypoints[i].get();
    if (std::fabs(waypoint->Pos.x - point.x) <= reach.x && std::fabs(waypoint->Pos.y - point.y) <= reach.y) {
      if (remove) {
        std::unique_ptr<BGWaypoint> out = std::move(Waypoints[i]);
        Waypoints.erase(Waypoints.begin() + static_cast<std::ptrdiff_t>(i));
        if (taken) *taken = std::move(out);
        // Without a taker the waypoint has no owner left: it goes here.
        return taken ? waypoint : nullptr;
      }
      return waypoint;
    }
  }
  return nullptr;
}

// Drops elements, paths and waypoints but only releases the tiles' sprites: the cells, their image
// names, the grid size and LastPathID stay.
void BGScene::Clear() {
  if (Editor) Editor->SetBrush(nullptr);
  while (!Above.empty()) Above.pop_back();
  while (!Below.empty()) Below.pop_back();
  Paths.clear();
  Waypoints.clear();
  for (BGTile& tile : Tiles) tile.Sprite.Release();
}

// Copies only the elements that overlap the region; tiles, paths and waypoints are left out.
// Corner a becomes the new origin, so with a at (2, 2) an element at (3, 2) lands at (1, 0).
// Elements that cannot be cloned are skipped.
std::unique_ptr<BGScene> BGScene::CopyRegion(const math::Vec2& a, const math::Vec2& b) const {
  auto copy = std::make_unique<BGScene>();
  // Must come before Max is set, because Resize overwrites the bounds.
  copy->Resize(0, 0, math::Vec2(0.0f, 0.0f));
  copy->Max = b - a;
  for (const auto* list : {&Above, &Below})
    for (const auto& element : *list) {
      if (!element->Overlaps(a, b)) continue;
      std::unique_ptr<BGElement> clone = element->Clone();
      if (!clone) continue;
      // The copy may outlive this scene.
      clone->Scene = copy.get();
      clone->Pos = clone->Pos - a;
      clone->StartPos = clone->Pos;
      copy->AddElement(std::move(clone));
    }
  return copy;
}

std::unique_ptr<BGElement> BGScene::CreateCustomElement(const std::string& typeName) {
  return CustomComponentFactory::Instance().Create(this, typeName);
}

// ---- input ----

void BGScene::OnButtonDown(int button, const math::Vec2& position) {
  // Clicks over a panel do not reach the editor. Releases are held back in the same way, whereas
  // moves and the wheel always pass.
  if (Hooks().isOverPanel && Hooks().isOverPanel(position)) return;
  if (Editor) Editor->ButtonDown(button, position);
}

void BGScene::OnButtonUp(int button, const math::Vec2& position) {
  if (Hooks().isOverPanel && Hooks().isOverPanel(position)) return;
  if (Editor) Editor->ButtonUp(button, position);
}

void BGScene::OnMouseMove(const math::Vec2& from, const math::Vec2& to) {
  if (Editor) Editor->MouseMove(from, to);
}

void BGScene::OnWheel(int a, int b) {
  if (Editor) Editor->Wheel(a, b);
}

namespace {
// Keys typed while the console is open belong to it: a command typed there must not also pick
// brushes, toggle the editor's switches or hide the interface.
bool ConsoleTakesKeys() {
  const console::Console* console = console::Console::Active();
  return console && console->IsOpen() && !console->IsHidden();
}
}  // namespace

void BGScene::OnKeyHeld(const input::KeyInfo& key) {
  if (ConsoleTakesKeys()) return;
  if (Editor) Editor->KeyHeld(key);
}

void BGScene::OnKey(const input::KeyInfo& key) {
  if (ConsoleTakesKeys()) return;
  if (key.code == EditorKey) {
    if (Editor) {
      // The same key opens and closes the editor. When closing, nothing is left to receive the key
      // at the end of this method.
      Editor.reset();
    } else if (Hooks().createEditor) {
      // The hook returns a bare pointer that the scene owns from here on. Each opening makes a new
      // editor, so the brushes of the custom kinds are registered every time.
      Editor.reset(Hooks().createEditor(*this));
      if (Editor)
        for (const auto& entry : CustomComponentFactory::Instance().Kinds())
          if (entry.second->CreateBrush)
            Editor->RegisterBrush(entry.second->Name, entry.second->Key, entry.second->CreateBrush);
    }
  }
  // The key that opened the editor is passed on to it as well.
  if (Editor) Editor->KeyDown(key);
}

// ---- the scene file ----

bool BGScene::Save(const std::string& fileName) {
  if (Editor) Editor->SetBrush(nullptr);
  WriteLua writer;
  if (!writer.Open(fileName)) {
    LOG_ERROR("Unable to save Background " << fileName << "!");
    return false;
  }
  writer.BeginTable("BGScene");
  writer.BeginTable("Info");
  writer.WriteString("BackgroundImg", BackgroundImg);
  writer.WriteVec2("Min", Min);
  writer.WriteVec2("Max", Max);
  writer.WriteInt("Width", Width);
  writer.WriteInt("Height", Height);
  writer.WriteVec2("TileSize", TileSize);
  writer.EndTable(true);

  writer.BeginTable("Background");
  // Above is written before Below, yet loading sorts again by Sort, so only the order among equal
  // values carries over, and that is kept.
  for (const auto* list : {&Above, &Below})
    for (const auto& element : *list) {
      writer.BeginTable("");
      element->Save(writer);
      writer.EndTable(true);
    }
  writer.EndTable(true);

  writer.BeginTable("Paths");
  for (const auto& path : Paths) {
    writer.BeginTable("");
    writer.WriteInt("ID", path->ID);
    writer.BeginTable("Nodes");
    for (int i = 0; i < path->Spline.PointCount(); ++i) {
      const math::SplinePoint* point = path->Spline.GetPoint(i);
      writer.Printf("{ %s, %s }, \n", WriteLua::FormatNumber(point->x).c_str(),
                    WriteLua::FormatNumber(point->y).c_str());
    }
    writer.EndTable(true);
    writer.EndTable(true);
  }
  writer.EndTable(true);

  if (HasGrid()) {
    writer.BeginTable("BackgroundTiles");
    for (const BGTile& tile : Tiles) {
      writer.BeginTable("");
      writer.WriteString("Img", tile.Img);
      writer.WriteInt("x", tile.x);
      writer.WriteInt("y", tile.y);
      writer.WriteInt("Rot", tile.Rot);
      writer.EndTable(true);
    }
    writer.EndTable(true);
  }

  // The table is left out when there are no waypoints; ReadTable takes a missing table as none.
  if (!Waypoints.empty()) {
    writer.BeginTable("Waypoints");
    for (const auto& waypoint : Waypoints) {
      writer.BeginTable("");
      writer.WriteVec2("Pos", waypoint->Pos);
      writer.WriteInt("ID", waypoint->ID);
      writer.EndTable(true);
    }
    writer.EndTable(true);
  }
  writer.EndTable(false);
  // The file counts as saved only once Close has succeeded, not after the last write.
  if (!writer.Close()) {
    LOG_ERROR("Unable to save Background " << fileName << "!");
    return false;
  }
  return true;
}

bool BGScene::Load(const std::string& fileName) {
  // A scene file is data, also when an editor wrote it or a player passed it on.
  script::StatePtr state = script::CreateDataState();
  // A script that fails to run is turned into a null state, so LoadRan reports both kinds of
  // failure in one place and the current scene stays untouched.
  if (state && !script::LoadScriptFile(state.get(), fileName)) state.reset();
  return LoadRan(state.get(), fileName);
}

bool BGScene::LoadRan(luakit::State* state, const std::string& fileName) {
  const util::ContentLineScope lines(fileName);
  if (!state) {
    LOG_ERROR("Unable to load Background " << fileName << "!");
    return false;
  }
  // A script that runs but defines no BGScene table still counts as loaded and leaves an emptied
  // scene.
  LoadFromScript(state);
  FileName = fileName;
  return true;
}

void BGScene::LoadFromScript(luakit::State* state) { ReadTable(script::GetGlobal(state, "BGScene")); }

void BGScene::ReadTable(const luakit::Object& table) {
  // Clearing comes before the check, so a value that is not a table also empties the scene.
  Clear();
  if (!table.IsTable()) return;

  const luakit::Object info = script::GetField(table, "Info");
  if (info.IsTable()) {
    BackgroundImg = script::GetString(info, "BackgroundImg", "");
    Min = script::GetVec2(info, "Min", math::Vec2(0.0f, 0.0f));
    Max = script::GetVec2(info, "Max", math::Vec2(1.0f, 1.0f));
    // A NaN compares false with everything, so the clamp in SetCameraPos would no longer hold the
    // camera.
    if (!Finite(Min) || !Finite(Max)) {
      LOG_WARNING("Background camera bounds are not numbers; the screen's own bounds are used");
      Min = math::Vec2(0.0f, 0.0f);
      Max = math::Vec2(1.0f, 1.0f);
    }
    const math::Vec2 tileSize = script::GetVec2(info, "TileSize", TileSize);
    if (UsableTileSize(tileSize))
      TileSize = tileSize;
    else
      LOG_WARNING("Background tile size (" << WriteLua::FormatNumber(tileSize.x) << ", "
                                           << WriteLua::FormatNumber(tileSize.y) << ") refused; the old one is kept");
    const int32_t width = script::GetInt(info, "Width", Width);
    const int32_t height = script::GetInt(info, "Height", Height);
    // Sizes of zero or less mean no grid and pass without a message; only sizes above the limit
    // are warned about.
    if (width > 0 && height > 0 && width <= kMaxGridSide && height <= kMaxGridSide) {
      Resize(width, height, TileSize);
      const luakit::Object tiles = script::GetField(table, "BackgroundTiles");
      const int count = tiles.IsTable() ? tiles.GetLength() : 0;
      for (int i = 1; i <= count; ++i) {
        const luakit::Object entry = tiles.GetByIndex(i);
        if (!entry.IsTable()) continue;
        // An entry without x or y gets its place from its position in the list, row by row: with
        // Width 4, entry 6 goes to column 1, row 1.
        SetTile(script::GetInt(entry, "x", (i - 1) % Width), script::GetInt(entry, "y", (i - 1) / Width),
                script::GetString(entry, "Img", ""), script::GetInt(entry, "Rot", 0));
      }
    } else if (width > kMaxGridSide || height > kMaxGridSide) {
      LOG_WARNING("Background grid of " << width << " by " << height << " tiles refused (at most " << kMaxGridSide
                                        << " a side)");
    }
  }

  // Comes after the Info table because a loaded image sets the camera bounds from its own size,
  // replacing the Min and Max read above.
  if (!BackgroundImg.empty())
    SetBackground(BackgroundImg);
  else
    BackgroundSprite.Release();

  const luakit::Object paths = script::GetField(table, "Paths");
  const int pathCount = paths.IsTable() ? paths.GetLength() : 0;
  for (int i = 1; i <= pathCount; ++i) {
    const luakit::Object entry = paths.GetByIndex(i);
    if (!entry.IsTable()) continue;
    // A path without an ID gets -1, which makes AddPath number it.
    const int32_t id = script::GetInt(entry, "ID", -1);
    const luakit::Object nodes = script::GetField(entry, "Nodes");
    if (!nodes.IsTable()) continue;
    math::SplineCache2D spline(1);
    spline.maxPoints = kPathMaxPoints;
    const int nodeCount = nodes.GetLength();
    for (int n = 1; n <= nodeCount; ++n)
      spline.AddPoint(ToScreenScale(script::ObjectToVec2(nodes.GetByIndex(n), math::Vec2(0.0f, 0.0f))));
    AddPath(spline, id);
  }
  // Paths are sorted by ID, so the last one has the highest: after loading 2 and 7, the next path
  // added without an id becomes 8.
  LastPathID = Paths.empty() ? 0 : Paths.back()->ID;

  const luakit::Object elements = script::GetField(table, "Background");
  const int elementCount = elements.IsTable() ? elements.GetLength() : 0;
  // Entries that LoadElement cannot make are left out, so saving the scene afterwards writes it
  // without them.
  for (int i = 1; i <= elementCount; ++i)
    if (std::unique_ptr<BGElement> element = LoadElement(this, elements.GetByIndex(i))) AddElement(std::move(element));

  const luakit::Object waypoints = script::GetField(table, "Waypoints");
  const int waypointCount = waypoints.IsTable() ? waypoints.GetLength() : 0;
  for (int i = 1; i <= waypointCount; ++i) {
    const luakit::Object entry = waypoints.GetByIndex(i);
    if (!entry.IsTable()) continue;
    // A missing ID arrives as -1 and takes the lowest number free among the waypoints read so far.
    AddWaypoint(ToScreenScale(script::GetVec2(entry, "Pos", math::Vec2(0.0f, 0.0f))), script::GetInt(entry, "ID", -1));
  }
}

}  // namespace background
