// ui::UIMultiLine: a block of wrapped text, laid out once when the text is set and drawn every
// frame from that layout, a window of lines at a time from the scroll position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font/font.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

class UIMultiLine : public UIWidget {
 public:
  UIMultiLine(UIWidget* parent, const std::string& name);
  ~UIMultiLine() override;

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  void SetWideText(std::u16string_view text) override;
  void RefreshText() override;
  std::unique_ptr<UIWidget> Clone() override;

  void ScrollUp();
  void ScrollDown();
  // Lines that fit the widget's height at the line pitch; at least one once a text is laid out.
  int32_t VisibleLines() const;

  const std::u16string& GetShownText() const { return shown_; }
  const Font::TextLine* LineAt(int32_t i) const {
    return i >= 0 && i < lineCount ? &lines_[static_cast<size_t>(i)] : nullptr;
  }

  int32_t lineCount = 0;
  int32_t charCount = 0;
  int32_t scroll = 0;
  // The line pitch in screen heights; set with each layout from the font.
  float scrollLineHeight = 0.0f;
  std::u16string sourceText;

 private:
  // Lays the text out a font layout's worth at a time, so no text is cut at the font's limits.
  void LayoutAll(Font& font, float wrapWidth, float heightPixels);

  std::u16string shown_;
  std::vector<Font::TextLine> lines_;
  std::vector<Font::GlyphData*> glyphs_;
};

}  // namespace ui
