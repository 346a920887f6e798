/*
 * Puts map objects into painting order and draws them, with debug views of their footprints and
 * depth keys. Sorting builds one DrawKey per object from its tile position, flags and bounds, then
 * reorders the list; the bounds measured on the way can be handed back so rendering need not
 * measure them again. Sort first, then render, leaving both lists untouched in between, because
 * they are matched by index. Both passes reuse static buffers, so neither may be re-entered or run
 * on two threads at once.
 */
#include "game/world/map_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/log/log.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "game/world/glade_view.h"

uint32_t VDAObject::s_nextId = 1;

// The first field that differs decides: at equal depth, flat objects go under standing ones and
// on-top objects over the rest. Full ties return false, as the sorts need a strict order. Bottom
// and right must not be NaN, which would make the order inconsistent; MakeDrawKey cleans them
// first.
bool KeyDrawsBefore(const DrawKey& a, const DrawKey& b) {
  if (a.key != b.key) return a.key < b.key;
  if (a.flat != b.flat) return a.flat;
  if (a.onTop != b.onTop) return !a.onTop;
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.bottom != b.bottom) return a.bottom < b.bottom;
  if (a.right != b.right) return a.right > b.right;
  return false;
}

VDAObject::VDAObject(GladeView* owner) : glade(owner) {}

VDAObject::~VDAObject() = default;

// Zero asks for the next free id; any other value is adopted and the counter moves past it. With
// the counter at 5, adopting 9 makes the next new id 10, while adopting 3 leaves it at 5.
void VDAObject::SetUniqueId(uint32_t newId) {
  if (newId == 0) {
    id = s_nextId++;
    return;
  }
  id = newId;
  if (newId >= s_nextId) s_nextId = newId + 1;
}

int32_t VDAObject::KeyWidth() const { return glade ? glade->GridWidth() : 0; }

// Rows outweigh columns, and within a row a larger X gives a smaller key, so it draws earlier. On
// a grid 100 wide, a 2 by 3 object at (10, 5) gets 100 * 8 - 2 - 10 = 788; a flat one counts as
// one row deep and gets 588.
int32_t VDAObject::GetDepthKey() const {
  const int32_t rows = IsFlat() ? 1 : height;
  return KeyWidth() * (GetTileY() + rows) - width - GetTileX();
}

bool VDAObject::GetSafeBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const {
  GetBounds(min, max, clipToFootprint);
  return CleanBounds(min, max);
}

// Replaces just the components that are not finite, using the footprint's corners, or zero without
// a glade. True means something was replaced, not that the bounds were good.
bool VDAObject::CleanBounds(math::Vec2& min, math::Vec2& max) const {
  if (std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y)) return false;
  const math::Vec2 cornerMin = glade ? glade->TileToWorld(tileX, tileY) : math::Vec2();
  const math::Vec2 cornerMax = glade ? glade->TileToWorld(tileX + width, tileY + height) : math::Vec2();
  if (!std::isfinite(min.x)) min.x = cornerMin.x;
  if (!std::isfinite(min.y)) min.y = cornerMin.y;
  if (!std::isfinite(max.x)) max.x = cornerMax.x;
  if (!std::isfinite(max.y)) max.y = cornerMax.y;
  return true;
}

DrawKey VDAObject::MakeDrawKey(bool* cleaned) const {
  math::Vec2 min, max;
  bool replaced = false;
  const DrawKey k = MakeDrawKey(min, max, replaced);
  if (cleaned) *cleaned = replaced;
  return k;
}

// Hands back min and max exactly as GetBounds gave them; the cleaned copies go only into the key.
// Visibility tests on these bounds therefore agree with IsOnScreen.
DrawKey VDAObject::MakeDrawKey(math::Vec2& min, math::Vec2& max, bool& cleaned) const {
  DrawKey k;
  k.key = GetDepthKey();
  k.flat = IsFlat();
  k.onTop = IsOnTop();
  k.kind = kind;
  GetBounds(min, max, false);
  math::Vec2 safeMin = min, safeMax = max;
  cleaned = CleanBounds(safeMin, safeMax);
  k.bottom = safeMax.y;
  k.right = safeMax.x;
  return k;
}

bool VDAObject::DrawsBefore(const VDAObject& other) const {
  return KeyDrawsBefore(MakeDrawKey(), other.MakeDrawKey());
}

std::string VDAObject::GetLabelKey() const { return kind == kObjectTrash ? "TRASH_TXT" : std::string(); }

bool VDAObject::IsOnScreen() const {
  math::Vec2 min, max;
  GetBounds(min, max, false);
  return BoundsOnScreen(min, max);
}

// Takes world bounds, one screen being 1.0 wide and high. With the camera at x = 3, bounds from
// 4.5 to 4.8 become 1.5 to 1.8 and pass. A NaN edge fails its comparison, so the object counts as
// off screen.
bool VDAObject::BoundsOnScreen(math::Vec2 min, math::Vec2 max) const {
  const math::Vec2 camera = glade ? glade->CameraPosition() : math::Vec2();
  min -= camera;
  max -= camera;
  // Two screens each way keeps objects just past the right and bottom edges in the pass.
  return max.x > 0.0f && min.x < 2.0f && max.y > 0.0f && min.y < 2.0f;
}

bool VDAObject::ContainsPoint(const math::Vec2& point) const {
  math::Vec2 min, max;
  GetBounds(min, max, false);
  return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
}

void VDAObject::RenderDebug(const math::Vec2& camera) {
  if (!glade || g_screenWidth <= 0 || g_screenHeight <= 0) return;
  // Five pixels as a fraction of the screen; the check above keeps this from dividing by zero.
  const math::Vec2 s(5.0f / static_cast<float>(g_screenWidth), 5.0f / static_cast<float>(g_screenHeight));
  dd::DebugDraw& draw = dd::DebugDraw::Instance();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const math::Vec2 p = glade->TileToWorld(tileX + x, tileY + y) + s - camera;
      if (!(p.x > -s.x && p.x < 1.0f && p.y > -s.y && p.y < 1.0f)) continue;
      if (placed)
        draw.AddLine2D(p, p + s, 0xFF00FF00u, false);
      else
        draw.AddCircle2D(p + s * 0.5f, s.y * 0.5f, 0xFFFF0000u, false);
    }
  }
}

void VDAObject::RenderDebugText(const math::Vec2& camera) {
  if (!glade) return;
  const math::Vec2 corner = glade->TileToWorld(tileX, tileY) - camera;
  FontManager::Instance().Print(corner, "%d", GetDepthKey());
  const math::Vec2 ts = glade->TileSize();
  // The line is the footprint's diagonal, from its first corner to the opposite one.
  dd::DebugDraw::Instance().AddLine2D(
      corner, corner + math::Vec2(static_cast<float>(width) * ts.x, static_cast<float>(height) * ts.y), 0x80FFFFFFu,
      false);
}

namespace {

void SortDrawList(std::vector<VDAObject*>& objects, std::vector<DrawnBounds>* bounds) {
  struct Entry {
    DrawKey key;
    VDAObject* object;
    DrawnBounds bounds;
  };
  // Sorted on the main thread most frames: the keys live in one buffer kept between sorts.
  static std::vector<Entry> entries;
  entries.clear();
  entries.reserve(objects.size());
  int32_t cleaned = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i + kPrefetchAhead < objects.size()) PrefetchObject(objects[i + kPrefetchAhead], kDrawnObjectBytes);
    VDAObject* object = objects[i];
    bool replaced = false;
    DrawnBounds b;
    entries.push_back({object->MakeDrawKey(b.min, b.max, replaced), object, b});
    if (replaced) ++cleaned;
  }
  // The list is sorted most frames: the same broken objects are reported once, not each time.
  static int32_t s_lastCleaned = 0;
  // Warns when the count changes to a new nonzero value; a sort with none resets it, so a later
  // recurrence is reported again.
  if (cleaned != s_lastCleaned && cleaned > 0)
    LOG_WARNING(cleaned << " map object(s) with bounds that are not numbers sorted by their footprint");
  s_lastCleaned = cleaned;
  // Stable: objects that tie keep last frame's order instead of swapping from frame to frame.
  // Last frame's order is nearly right (a few guests stepped a tile), so an insertion sort
  // finishes in about one pass without the merge buffer; a list that moved a lot (a level just
  // loaded) goes to the merge sort, which keeps the ties' order the insertion pass left.
  const auto before = [](const Entry& a, const Entry& b) { return KeyDrawsBefore(a.key, b.key); };
  // For 100 objects this allows 864 shifts before the insertion pass gives up.
  const size_t moveBudget = 8 * entries.size() + 64;
  size_t moves = 0;
  bool sorted = true;
  for (size_t i = 1; i < entries.size() && sorted; ++i) {
    if (!before(entries[i], entries[i - 1])) continue;
    Entry e = entries[i];
    size_t j = i;
    while (j > 0 && before(e, entries[j - 1])) {
      entries[j] = entries[j - 1];
      --j;
      ++moves;
    }
    entries[j] = e;
    // Tested only after the lifted entry is back in place, so the merge sort starts with every
    // object present exactly once.
    if (moves > moveBudget) sorted = false;
  }
  if (!sorted) std::stable_sort(entries.begin(), entries.end(), before);
  for (size_t i = 0; i < entries.size(); ++i) objects[i] = entries[i].object;
  if (!bounds) return;
  // Written in sorted order, so bounds[i] belongs to objects[i].
  bounds->resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) (*bounds)[i] = entries[i].bounds;
}

}  // namespace

void SortDrawList(std::vector<VDAObject*>& objects) { SortDrawList(objects, nullptr); }

void SortDrawList(std::vector<VDAObject*>& objects, std::vector<DrawnBounds>& bounds) {
  SortDrawList(objects, &bounds);
}

namespace {

void RenderDrawList(const std::vector<VDAObject*>& objects, const math::Vec2& camera,
                    const std::vector<DrawnBounds>* bounds) {
  // Kept between frames: the island is drawn every frame on the main thread.
  static std::vector<VDAObject*> pending;
  pending.clear();
  int32_t lowestRow = INT32_MIN;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i + kPrefetchAhead < objects.size()) PrefetchObject(objects[i + kPrefetchAhead], kDrawnObjectBytes);
    VDAObject* object = objects[i];
    if (!(bounds ? object->BoundsOnScreen((*bounds)[i].min, (*bounds)[i].max) : object->IsOnScreen())) continue;
    const int32_t bottomRow = object->GetTileY() + object->height - 1;
    // Overlays wait until an object with a lower bottom row comes up, so they cover bodies of
    // their own batch but not those in front. For bottom rows 4, 4, 6, 5, the first two overlays
    // are drawn before the third body; the fourth joins the third's batch.
    if (bottomRow > lowestRow) {
      for (VDAObject* drawn : pending) drawn->RenderOverlay(camera);
      pending.clear();
      lowestRow = bottomRow;
    }
    object->Render(camera);
    pending.push_back(object);
  }
  for (VDAObject* drawn : pending) drawn->RenderOverlay(camera);
}

}  // namespace

void RenderDrawList(const std::vector<VDAObject*>& objects, const math::Vec2& camera) {
  RenderDrawList(objects, camera, nullptr);
}

void RenderDrawList(const std::vector<VDAObject*>& objects, const math::Vec2& camera,
                    const std::vector<DrawnBounds>& bounds) {
  // Bounds of another length cannot match the list, so each object is measured afresh.
  RenderDrawList(objects, camera, bounds.size() == objects.size() ? &bounds : nullptr);
}
