// Text over the island: a fixed pool of short-lived rising messages (money earned), and the
// single price tag a placement tool keeps beside the pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"

class GladeView;
namespace ui {
class UIWidget;
}

// "-$" before a negative amount, "+$" (withSign) or "$" before any other, then the amount's
// magnitude with "," between groups of three digits. Any int works, the smallest included.
std::string MoneyText(int32_t amount, bool withSign);

class VDATextFX {
 public:
  struct Entry {
    std::unique_ptr<ui::UIWidget> widget;
    math::Counter timer;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    bool active = false;
  };

  VDATextFX(GladeView* glade, const std::string& image, const std::string& font, float displayTime, int32_t count,
            float riseSpeed, bool moves, bool autoSize);
  virtual ~VDATextFX();
  VDATextFX(const VDATextFX&) = delete;
  VDATextFX& operator=(const VDATextFX&) = delete;

  // Starts one message; the number of messages showing afterwards. A full pool drops it.
  int32_t Spawn(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t argb,
                bool centre);
  int32_t Spawn(std::string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t argb, bool centre);
  // A message that takes the place of the last one shown this way while that one still shows, so
  // a player clicking again and again reads one text, not a pile of them.
  int32_t SpawnSingle(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t argb,
                      bool centre);
  void ShowMoneyAt(int32_t amount, const math::Vec2& position, uint32_t argb);
  void Update(float dt);
  void Render();

  int32_t ActiveCount() const { return activeCount_; }
  const std::vector<Entry>& Entries() const { return entries_; }

  float riseSpeed;
  bool moves;
  bool autoSize;

 private:
  GladeView* glade_;
  // The entry a message started in; -1 when the pool is full.
  int32_t Start(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t argb,
                bool centre);
  std::vector<Entry> entries_;
  int32_t activeCount_ = 0;
  int32_t single_ = -1;
};

class VDAStaticTextFX {
 public:
  VDAStaticTextFX(const std::string& image, const std::string& font);
  virtual ~VDAStaticTextFX();
  VDAStaticTextFX(const VDAStaticTextFX&) = delete;
  VDAStaticTextFX& operator=(const VDAStaticTextFX&) = delete;

  void ShowMoney(int32_t amount, bool withSign);
  void SetPosition(const math::Vec2& position, const math::Vec2& box);
  void Render(const math::Vec2& camera, uint32_t argb);

  const std::string& Text() const { return text_; }
  const math::Vec2& Position() const { return position_; }
  ui::UIWidget* Widget() const { return widget_.get(); }

 private:
  std::unique_ptr<ui::UIWidget> widget_;
  math::Vec2 position_{0.0f, 0.0f};
  std::string text_;
};
