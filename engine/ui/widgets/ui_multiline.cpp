// ui::UIMultiLine: layout of a text of any length in pieces the font can lay out, scrolling, and
// drawing of the lines in view.
#include "engine/ui/widgets/ui_multiline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/strings/str_man.h"
#include "engine/render/graphics.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"

namespace ui {

UIMultiLine::UIMultiLine(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { type = kTypeMultiLine; }

UIMultiLine::~UIMultiLine() = default;

bool UIMultiLine::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

bool UIMultiLine::Load(const luakit::Object& table) {
  UIWidget::Load(table);
  return true;
}

bool UIMultiLine::Tick(float dt) {
  UIWidget::Tick(dt);
  return true;
}

void UIMultiLine::SetWideText(std::u16string_view value) {
  sourceText = std::u16string(value);
  // The text element keeps the source as well, so a saved panel and the raw text have it; its shown
  // text stays empty, so the element draws none of it over the lines.
  text.sourceText = sourceText;
  const std::u16string& looked = lang::StrMan::Instance().GetTextW(sourceText);
  shown_ = looked.empty() ? sourceText : looked;
  lineCount = charCount = 0;
  lines_.clear();
  glyphs_.clear();
  Font* font = text.GetFont();
  if (!font || !g_graphics) return;
  const float W = static_cast<float>(g_graphics->ScreenWidth()), H = static_cast<float>(g_graphics->ScreenHeight());
  const math::Vec2 size = GetSize();
  const float wrap = std::trunc(W * (size.x - 2.0f * text.border.x));
  const float tall = std::trunc(H * (size.y - 2.0f * text.border.y));
  scrollLineHeight = H > 0.0f ? (static_cast<float>(font->height) + static_cast<float>(font->extraLineSpacing)) / H : 0.0f;
  LayoutAll(*font, wrap, tall);
  scroll = std::clamp(scroll, 0, std::max(lineCount - VisibleLines(), 0));
}

void UIMultiLine::LayoutAll(Font& font, float wrapWidth, float heightPixels) {
  const size_t n = shown_.size();
  glyphs_.assign(n, nullptr);
  std::vector<Font::TextLine> chunkLines(static_cast<size_t>(Font::kMaxLines));
  std::vector<Font::GlyphData*> chunkGlyphs(static_cast<size_t>(Font::kMaxChars), nullptr);
  size_t pos = 0;
  while (pos < n) {
    const size_t length = std::min(n - pos, static_cast<size_t>(Font::kMaxChars));
    const std::u16string_view chunk = std::u16string_view(shown_).substr(pos, length);
    int32_t lc = 0, cc = 0;
    font.LayoutText(chunk, wrapWidth, heightPixels, chunkLines.data(), chunkGlyphs.data(), &lc, &cc);
    // No line at all: a glyph wider than the box. Nothing more can be laid out.
    if (lc <= 0) break;
    const bool finished = pos + length == n && cc == static_cast<int32_t>(length);
    // The piece's last line may have been cut by the piece's end or by the line limit; it is laid
    // out again at the start of the next piece.
    int32_t take = finished ? lc : lc - 1;
    size_t resume = finished ? n : pos + static_cast<size_t>(std::max(chunkLines[static_cast<size_t>(lc - 1)].first, 0));
    if (take <= 0 || resume <= pos) {
      take = lc;
      resume = pos + static_cast<size_t>(std::max(chunkLines[static_cast<size_t>(lc - 1)].end, 0));
      if (resume <= pos) resume = pos + length;
      // A single line filling a whole piece ends where a break character, if any, is skipped.
      if (resume < n && (shown_[resume] == u'\n' || shown_[resume] == u' ')) ++resume;
    }
    for (size_t i = 0; i < length; ++i) glyphs_[pos + i] = chunkGlyphs[i];
    for (int32_t k = 0; k < take; ++k) {
      Font::TextLine line = chunkLines[static_cast<size_t>(k)];
      line.first += static_cast<int32_t>(pos);
      line.end += static_cast<int32_t>(pos);
      lines_.push_back(line);
    }
    pos = resume;
  }
  lineCount = static_cast<int32_t>(lines_.size());
  charCount = lines_.empty() ? 0 : lines_.back().end;
}

int32_t UIMultiLine::VisibleLines() const {
  if (scrollLineHeight <= 0.0f) return lineCount;
  const float fit = std::trunc(GetSize().y / scrollLineHeight);
  // A panel or a script can give a NaN or infinite height: those go through
  // the range-checked conversion (NaN gives 0, so one line) like any script number.
  return std::max(1, script::NumberToInt32(std::min(fit, 1e6f)));
}

void UIMultiLine::ScrollUp() {
  if (scroll > 0) --scroll;
}

void UIMultiLine::ScrollDown() {
  if (scrollLineHeight <= 0.0f) return;
  // The last page ends with the last line.
  if (scroll < lineCount - VisibleLines()) ++scroll;
}

void UIMultiLine::RefreshText() {
  SetWideText(sourceText);
  for (size_t i = 0; i < ChildCount(); ++i)
    if (UIWidget* child = ChildAt(i)) child->RefreshText();
}

bool UIMultiLine::Render(bool force) {
  if (!UIWidget::Render(force)) return false;
  Font* font = text.GetFont();
  if (!font) return false;
  const math::Vec2 size = GetSize();
  const math::Vec2 box(size.x - 2.0f * text.border.x, size.y - 2.0f * text.border.y);
  const int32_t first = std::clamp(scroll, 0, lineCount);
  const int32_t count = std::min(lineCount - first, VisibleLines());
  if (count > 0)
    font->DrawLines(GetPosition(), box, colour, &lines_[static_cast<size_t>(first)], glyphs_.data(), count, charCount,
                    0, true, shown_);
  return true;
}

std::unique_ptr<UIWidget> UIMultiLine::Clone() {
  auto copy = std::make_unique<UIMultiLine>(GetParent(), NextCloneName());
  CopyTo(*copy);
  copy->scroll = scroll;
  copy->SetWideText(sourceText);
  return copy;
}

}  // namespace ui
