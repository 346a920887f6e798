// Many UI sprites queued in a frame and drawn in one pass, optionally grouped by texture.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/base/math/math_vector.h"

namespace ui {
class UISprite;
}

class SpriteBatch {
 public:
  static constexpr int32_t kCapacity = 1000;

  struct Entry {
    ui::UISprite* sprite = nullptr;  // not owned
    math::Vec2 position;
    bool rotated = false;
    float rotation = 0.0f;
  };

  SpriteBatch();

  // Queues one sprite at a position (fractions of the game area). A full batch drops the
  // sprite and says so once in the batch's life; callers that queue more flush first (IsFull).
  void Add(ui::UISprite* sprite, const math::Vec2& position);
  // Draws and empties the batch; origin is subtracted from every position, and each sprite
  // keeps the position it was drawn at.
  void Flush(const math::Vec2& origin, bool sort);

  // Forgets the queued sprites without drawing them.
  void Clear() { count_ = 0; }
  int32_t Count() const { return count_; }
  bool IsFull() const { return count_ >= kCapacity; }
  const Entry& At(int32_t i) const { return entries_[static_cast<size_t>(i)]; }

 private:
  std::array<Entry, kCapacity> entries_;
  int32_t count_ = 0;
  bool overflowLogged_ = false;
};
