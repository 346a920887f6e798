// well::AbstractHelp: a hint popup's state machine, its placement beside the rectangle it
// explains, and the four corner markers that fly in around that rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"

namespace well {

// Positions and sizes are screen fractions.
class AbstractHelp {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  // Marker order: top-left, bottom-left, top-right, bottom-right.
  enum Marker : int32_t { kTopLeft = 0, kBottomLeft = 1, kTopRight = 2, kBottomRight = 3 };

  // The allowed area: left and top, then right and bottom.
  AbstractHelp(float left, float top, const math::Vec2& rightBottom);
  virtual ~AbstractHelp();
  AbstractHelp(const AbstractHelp&) = delete;
  AbstractHelp& operator=(const AbstractHelp&) = delete;

  // Points at the rectangle spanned by the two corners (in any order) with the hint of that key.
  virtual void Open(const math::Vec2& cornerA, const math::Vec2& cornerB, const std::string& textKey);
  virtual void Close();
  virtual void Update(float dt);
  virtual void Render(const math::Vec2& offset);
  virtual void SetFont(const std::string& name) = 0;
  virtual void SetTextOffset(const math::Vec2& offset) = 0;
  virtual math::Vec2 GetSize() = 0;
  virtual void OnClosed() {}
  virtual void OnOpened() {}
  virtual void SetCornerImages(const std::string& topLeft, const std::string& bottomLeft, const std::string& topRight,
                               const std::string& bottomRight);
  virtual math::Vec2 GetOffset() { return math::Vec2(0.0f, 0.0f); }

  // Open or closed, and longer than the minimum time since it opened.
  bool IsExpired() const;
  // Closed at once: no animation, no sound.
  void CloseNow() { state = kClosed; }
  void Place();
  int32_t GetState() const { return state; }

  int32_t state = kClosed;
  math::Counter timer{0.3f};
  math::Vec2 rectMin{0.0f, 0.0f};
  math::Vec2 rectMax{0.0f, 0.0f};
  float right;
  float bottom;
  float left;
  float top;
  ui::UISprite markers[4];
  math::Vec2 markerPositions[4];
  math::Vec2 markerSizes[4];
  float markerOffset = 0.5f;
  std::string textKey;
  double openTime = 0.0;
  float minTime = 1.0f;
  math::Vec2 popupPosition{0.0f, 0.0f};

 protected:
  // Through the UI manager's sound events, when a manager exists.
  static void PlaySound(const std::string& name);
  void RestartTimer() { timer.remaining = timer.duration; }
};

}  // namespace well
