// The credits screen: the lines of "scripts/credits.lua" rolling up the screen through fifteen
// line widgets, each taking the next line as it leaves the top; the list repeats without end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/screens/menu_state.h"

namespace luakit {
class Object;
}

struct VDACreditLine {
  std::string text;
  int32_t size = 0;  // 0 small, 1 medium, 2 big
};

// One entry of the CREDITS table: "#" starts a big line, "*" a medium one; anything that is no
// text is an empty small line.
VDACreditLine ParseCreditLine(const luakit::Object& entry);
// The font of a line's size.
const char* CreditFont(int32_t size);

class VDACreditsState : public VDAMenuState {
 public:
  static constexpr int32_t kSlots = 15;
  static constexpr float kLineSeconds = 7.0f;
  // A line enters at the bottom edge and leaves above the top (screen fractions, y downward).
  static constexpr float kEnterY = 1.0f;
  static constexpr float kLeaveY = -0.1f;

  struct Slot {
    ui::WidgetHandle widget;
    math::Counter timer{kLineSeconds};
  };

  VDACreditsState(gameflow::ScreenCamera* camera, const std::string& panelFile, const std::string& enterScript,
                  const std::string& exitScript);

  bool Enter() override;
  bool Exit() override;
  bool Update(float dt) override;

  // Reads the lines of the credits file; an unreadable file leaves the list empty.
  void ReadCredits(std::string_view file);
  void AssignLine(int32_t slot);

  const std::vector<VDACreditLine>& Lines() const { return lines_; }
  const Slot& SlotAt(int32_t i) const { return slots_[static_cast<size_t>(i)]; }
  int32_t NextLine() const { return nextLine_; }

 private:
  std::array<Slot, kSlots> slots_{};
  std::vector<VDACreditLine> lines_;
  int32_t nextLine_ = 0;
};
