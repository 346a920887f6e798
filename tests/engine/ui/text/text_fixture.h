// The text element tests' fixture: a 1000x800 recording renderer, a fixed-metric default font
// (10 by 20 pixels: 0.01 by 0.025 of the screen), and a router that sends the keyboard and mouse
// to the current edit text as the UI manager would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/services/input/input.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/text/ui_text.h"
#include "tests/support/recording_graphics.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sound_recorder.h"

namespace ui_text_test {

// Counts measuring calls, so the cost of fitting can be checked.
class CountingFont : public testing_support::FixedFont {
 public:
  using FixedFont::FixedFont;
  void MeasureW(std::u16string_view text, const math::Vec2& box, math::Vec2& offset, math::Vec2& size, uint32_t flags,
                int32_t* lineCount) override {
    ++measures;
    FixedFont::MeasureW(text, box, offset, size, flags, lineCount);
  }
  int measures = 0;
};

class EditRouter : public input::KeyboardListener, public input::MouseListener {
 public:
  void OnKeyDown(const input::KeyInfo& key) override {
    if (ui::UIText* t = ui::UIText::GetEditText()) t->OnKey(key.code);
  }
  void OnChar(uint32_t code) override {
    if (ui::UIText* t = ui::UIText::GetEditText()) t->OnChar(code);
  }
  void OnButtonDown(const input::MouseButton&, const math::Vec2& point) override {
    if (ui::UIText* t = ui::UIText::GetEditText()) t->PlaceCaret(point);
  }
};

class FakeOwner : public ui::UITextOwner {
 public:
  bool HitTest(const math::Vec2&) override { return hit; }
  bool HasMovers() const override { return movers; }
  bool FireEvent(int32_t event) override {
    events.push_back(event);
    if (onEvent) onEvent(event);
    return true;
  }
  bool hit = false;
  bool movers = false;
  std::vector<int32_t> events;
  std::function<void(int32_t)> onEvent;
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input::KeyboardManager::Instance().Reset();
    input::MouseManager::Instance().Reset();
    // The router below stands in for the UI manager's routing, which would deliver every key twice.
    ui::GetUIMan().EnableInput(false);
    font = new CountingFont("Body");
    FontManager::Instance().Add("Body", font);
    FontManager::Instance().SetDefaultFont(font);
    ui::UIText::SetAudio(&sound);
  }
  void TearDown() override {
    ui::GetUIMan().SetEditTextElement(nullptr);
    ui::GetUIMan().EnableInput(true);
    ui::UIText::SetAudio(nullptr);
    FontManager::Instance().SetDefaultFont(nullptr);
    FontManager::Instance().Clear();
  }
  // A left- and top-aligned text in a box at (0.1, 0.1) of size 0.5 by 0.1: the inner box is
  // 490 by 72 pixels.
  void Setup(ui::UIText& t, bool editable) {
    t.hAlign = 1;
    t.vAlign = 1;
    t.editable = editable;
    t.SetFont("Body");
    t.SetLayoutRect(math::Vec2(0.1f, 0.1f), math::Vec2(0.5f, 0.1f));
  }
  // An editable text that is the edit text.
  ui::UIText& Edit() {
    Setup(text, true);
    ui::GetUIMan().SetEditTextElement(&text);
    return text;
  }

  testing_support::RecordingGraphics graphics{1000, 800};
  CountingFont* font = nullptr;
  testing_support::SoundRecorder sound;
  EditRouter router;
  ui::UIText text;
};

}  // namespace ui_text_test
