// CreditState: the engine's credits screen, scrolling the lines of "scripts/credits.lua" up through
// the text widgets "Credits0".."Credits16" of "ui/credits.ui".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/gameflow/ui_state.h"

namespace gameflow {

struct CreditLine {
  std::string text;  // without the heading's "*"
  bool heading = false;
};

class CreditState : public UIState {
 public:
  static constexpr int32_t kSlots = 17;
  static constexpr float kLineSeconds = 7.0f;

  explicit CreditState(ScreenCamera* camera);

  bool Enter() override;
  bool Exit() override;
  bool Update(float dt) override;
  // Hands the next line to slot s.
  void NextLine(int32_t slot);

  struct Slot {
    ui::WidgetHandle widget;
    math::Counter counter;
  };
  std::array<Slot, kSlots> slots;
  std::vector<CreditLine> lines;
  int32_t nextLine = 0;
  float endHeight = 0.0f;
  float startHeight = 1.0f;
};

}  // namespace gameflow
