// The base of everything that stands on the island grid and is drawn in depth order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"

class GladeView;

enum VDAObjectKind : int32_t {
  kObjectPlant = 0,
  kObjectTrash = 1,
  kObjectBuilding = 2,
  kObjectMarineAnimal = 3,
  kObjectCritter = 4,
  kObjectOther = 6,
};

// What the draw order compares, read once per object: comparing these never calls back into
// the objects, and bounds that are not numbers have been replaced.
struct DrawKey {
  int32_t key = 0;
  bool flat = false;
  bool onTop = false;
  int32_t kind = 0;
  float bottom = 0.0f;  // bounds max.y
  float right = 0.0f;   // bounds max.x
};
// The draw order: a lexicographic order on (key, not flat, on top, kind, bottom, -right), so
// a strict weak ordering that std::sort may rely on.
bool KeyDrawsBefore(const DrawKey& a, const DrawKey& b);

class VDAObject {
 public:
  explicit VDAObject(GladeView* glade);
  virtual ~VDAObject();
  VDAObject(const VDAObject&) = delete;
  VDAObject& operator=(const VDAObject&) = delete;

  virtual void Update(float dt) = 0;
  virtual void Render(const math::Vec2& camera) = 0;
  virtual void RenderDebug(const math::Vec2& camera);
  virtual void RenderDebugText(const math::Vec2& camera);
  virtual void RenderOverlay(const math::Vec2& /*camera*/) {}
  virtual void RenderHoverHighlight(const math::Vec2& /*camera*/) {}
  virtual void RenderSelectHighlight(const math::Vec2& /*camera*/) {}
  virtual void OnClick() {}
  virtual bool CanSelect() { return IsClickable(); }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnPause() {}
  virtual void OnResume() {}
  // The sprite's rectangle in world coordinates; clipToFootprint clamps the right and bottom
  // edges to the footprint's bottom-right corner.
  virtual void GetBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const = 0;
  virtual int32_t GetTileX() const { return tileX; }
  virtual int32_t GetTileY() const { return tileY; }
  virtual int32_t GetDepthKey() const;
  virtual bool DrawsBefore(const VDAObject& other) const;
  virtual bool IsFlat() const { return false; }
  virtual bool IsOnTop() const { return false; }
  virtual bool IsClickable() const { return true; }
  virtual math::Vec2 GetDrawOffset() const { return drawOffset; }
  // The string key shown in the object's name label; empty shows none. Trash answers here,
  // buildings and critters answer for themselves.
  virtual std::string GetLabelKey() const;

  void SetUniqueId(uint32_t newId);
  // The island starts the count again at 1 for each level file it loads.
  static void ResetIdCounter() { s_nextId = 1; }
  static uint32_t NextId() { return s_nextId; }

  bool IsOnScreen() const;
  // IsOnScreen of bounds GetBounds gave.
  bool BoundsOnScreen(math::Vec2 min, math::Vec2 max) const;
  bool ContainsPoint(const math::Vec2& point) const;
  // GetBounds with any coordinate that is not a finite number replaced by the footprint's
  // corner; true when something was replaced.
  bool GetSafeBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const;
  DrawKey MakeDrawKey(bool* cleaned = nullptr) const;
  // MakeDrawKey, also handing back the bounds GetBounds gave before any was replaced.
  DrawKey MakeDrawKey(math::Vec2& min, math::Vec2& max, bool& cleaned) const;
  // The grid width the depth key is measured in: the island's, never a fixed number.
  int32_t KeyWidth() const;

  GladeView* glade;
  int32_t kind = kObjectOther;
  std::string name;
  std::string tooltipKey = "GENERIC_TOOLTIP";
  int32_t tileX = 0;
  int32_t tileY = 0;
  int32_t width = 1;
  int32_t height = 1;
  uint32_t id = 0;
  math::Vec2 drawOffset{0.0f, 0.0f};
  bool placed = false;
  bool removed = false;
  bool selected = false;

 private:
  // Replaces what is not a finite number in bounds by the footprint's corner; true when
  // something was replaced.
  bool CleanBounds(math::Vec2& min, math::Vec2& max) const;

  static uint32_t s_nextId;
};

// An object's bounds as GetBounds gave them, read once for both the sort and the draw.
struct DrawnBounds {
  math::Vec2 min, max;
};

// Starts loading the first bytes of an object that a loop reaches a few steps later. A busy
// island's guests and buildings are hundreds of objects spread over the heap and cold again by each
// pass over them: without this, every one of them makes the loop wait on memory.
inline void PrefetchObject(const void* object, size_t bytes) {
  const char* p = static_cast<const char*>(object);
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
}
// How many objects ahead a loop prefetches.
constexpr size_t kPrefetchAhead = 4;
// What the draw list's passes read of an object reaches about this far into the largest of them,
// a guest.
constexpr size_t kDrawnObjectBytes = 1216;

// Sorts the island's draw list into drawing order. Each object's key is read once; objects
// whose bounds are not numbers (a sprite of zero size) are sorted by their footprint instead,
// with one log line per sort. Objects equal in every respect keep their order.
void SortDrawList(std::vector<VDAObject*>& objects);
// The same, handing back each object's bounds in the sorted order, for a draw that follows
// before anything moves.
void SortDrawList(std::vector<VDAObject*>& objects, std::vector<DrawnBounds>& bounds);

// Draws a sorted list front to back: objects off the doubled screen are skipped, and the
// overlays of the rows above are drawn before an object of a lower row.
void RenderDrawList(const std::vector<VDAObject*>& objects, const math::Vec2& camera);
// The same with the bounds the sort handed back, where nothing has moved since.
void RenderDrawList(const std::vector<VDAObject*>& objects, const math::Vec2& camera,
                    const std::vector<DrawnBounds>& bounds);
