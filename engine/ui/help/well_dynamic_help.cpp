// well::WellDynamicHelp: sizing the panel to its text, and drawing panel, icon and text.
#include "engine/ui/help/well_dynamic_help.h"

#include <cmath>

#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/font/font.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/image_loader.h"

namespace well {
namespace {

// Sizes a hint's panel to its text and draws panel, icon and text with one shared fade. Open
// measures the text inside a wrap box and turns the result into columns_ and rows_; only then does
// it place the popup and set the text's rectangle, because GetSize works from those counts.
// Positions and sizes are fractions of the screen, which CellSize derives from the panel image's
// pixels. Render recomputes the cell size in each call but keeps the counts from the last Open.
constexpr float kDefaultCellPixels = 42.666668f;
constexpr float kWrapWidth = 0.3f;
constexpr float kWrapHeight = 0.8f;
// Vertices drawn in one call at most; the scratch holds 20,000.
constexpr int32_t kFlushAt = 19989;
const char* const kIconBackground = "ui_img/sidebar_bg.png";

// A cell count from a measured extent: at least 2, at most the cap.
int32_t Cells(float extent, float cell) {
  // Adding one before truncating makes the cells cover the extent: 0.2 over cells of 0.0533 gives
  // 4.75, so 4 cells, or 0.213. An exact multiple gets one cell to spare.
  const float n = extent / cell + 1.0f;
  // The negated test also sends NaN to the cap, before the cast below, which is undefined for NaN
  // and for values too large for an int32.
  if (!(n < static_cast<float>(WellDynamicHelp::kMaxCells))) return WellDynamicHelp::kMaxCells;
  // Two at least, so that there is always a first and a last cell to carry the opposite borders.
  return std::max(2, static_cast<int32_t>(n));
}

uint32_t WithAlpha(uint32_t rgb, float alpha) {
  // Written so that NaN becomes 0. An alpha of 0.5 gives 127.5, truncated to 127, or 0x7F in the
  // top byte.
  const float a = !(alpha > 0.0f) ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
  return (static_cast<uint32_t>(a * 255.0f) << 24) | (rgb & 0x00FFFFFFu);
}

}  // namespace

const math::Vec2 WellDynamicHelp::kTextMargin{15.0f / 800.0f, 20.0f / 600.0f};

WellDynamicHelp::WellDynamicHelp(float left, float top, const math::Vec2& rightBottom)
    : AbstractHelp(left, top, rightBottom), textMargin_(kTextMargin) {
  timer = math::Counter(0.8f);
  timer.remaining = 0.0f;
  text_.hAlign = 1;
  text_.vAlign = 0;
  text_.multiLine = true;
  // The manager is given the address of text_, so the destructor has to take it back before the
  // element goes.
  ui::GetUIMan().RegisterTextElement(&text_);
}

WellDynamicHelp::~WellDynamicHelp() {
  if (ui::UIManager* manager = ui::UIManager::Existing()) manager->UnregisterTextElement(&text_);
}

void WellDynamicHelp::Setup(const std::string& panelImage, const std::string& icon, const std::string& topLeft,
                            const std::string& bottomLeft, const std::string& topRight,
                            const std::string& bottomRight) {
  SetCornerImages(topLeft, bottomLeft, topRight, bottomRight);
  // Without an image the panel is not drawn, but CellSize falls back to the default cell and the
  // text is still laid out.
  panelImage_ = panelImage.empty() ? nullptr : ui::LoadImageFile(panelImage);
  SetIcon(icon);
  SetFont("SmallFont");
}

void WellDynamicHelp::SetIcon(const std::string& name) {
  if (name.empty()) {
    icon_.Release();
    iconBackground_.Release();
    return;
  }
  icon_.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  iconBackground_.Create(kIconBackground, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

void WellDynamicHelp::SetFont(const std::string& name) { text_.SetFont(name); }

void WellDynamicHelp::SetTextOffset(const math::Vec2& offset) { textMargin_ = offset; }

math::Vec2 WellDynamicHelp::CellSize() const {
  const float sw = ui::ScreenWidthPixels(), sh = ui::ScreenHeightPixels();
  // A missing or empty image would give cells of no size, and every count below would divide by it.
  const bool usable = panelImage_ && panelImage_->width > 0 && panelImage_->height > 0;
  const float w = usable ? static_cast<float>(panelImage_->width) / 3.0f : kDefaultCellPixels;
  const float h = usable ? static_cast<float>(panelImage_->height) / 3.0f : kDefaultCellPixels;
  // On a screen 800 pixels wide, an image of 128 pixels gives 42.67 / 800, about 0.0533. A screen
  // size of zero is replaced by 800 by 600 to avoid dividing by it.
  return math::Vec2(sw > 0.0f ? w / sw : w / 800.0f, sh > 0.0f ? h / sh : h / 600.0f);
}

math::Vec2 WellDynamicHelp::GetSize() {
  const math::Vec2 cell = CellSize();
  // The width leaves out both side margins, the height leaves out nothing: 5 columns of 0.0533
  // less twice 0.01875 give about 0.229.
  return math::Vec2(static_cast<float>(columns_) * cell.x - 2.0f * textMargin_.x, static_cast<float>(rows_) * cell.y);
}

math::Vec2 WellDynamicHelp::GetOffset() { return icon_.HasImage() ? icon_.GetSize(1.0f) : math::Vec2(0.0f, 0.0f); }

void WellDynamicHelp::Open(const math::Vec2& a, const math::Vec2& b, const std::string& key) {
  AbstractHelp::Open(a, b, key);
  // The element shows the key's text (the key itself when it has none), cut to what the font can
  // lay out with one log line; the panel is sized to what it shows.
  text_.border = textMargin_;
  text_.SetText(Utf8ToWide(key));
  const math::Vec2 cell = CellSize();
  // The wrap box is rounded up to whole cells: with cells 0.0533 wide, 0.3 is 5.625 cells, so the
  // text wraps at 6 cells, or 0.32.
  const math::Vec2 box(std::ceil(kWrapWidth / cell.x) * cell.x, std::ceil(kWrapHeight / cell.y) * cell.y);
  math::Vec2 offset(0.0f, 0.0f), measured(0.0f, 0.0f);
  if (Font* font = text_.GetFont(); font && !text_.shownText.empty())
    font->MeasureW(text_.shownText, box, offset, measured, ui::UIText::kMeasureFlags);
  columns_ = Cells(2.0f * textMargin_.x + measured.x, cell.x);
  rows_ = Cells(2.0f * textMargin_.y + measured.y, cell.y);
  text_.layoutStart = text_.layoutEnd = -1;
  Place();
  text_.SetLayoutRect(popupPosition, GetSize());
  PlaySound("button_press");
}

void WellDynamicHelp::Update(float dt) {
  icon_.Animate(dt);
  AbstractHelp::Update(dt);
}

void WellDynamicHelp::DrawPanel(const math::Vec2& at, uint32_t colour) {
  Graphics* g = GetGraphics();
  if (!g || !panelImage_) return;
  const math::Vec2 cell = CellSize();
  ScreenVertex* out = GetVertexScratch();
  int32_t pending = 0;
  g->SetTexture(0, panelImage_.get());
  for (int32_t c = 0; c < columns_; ++c) {
    for (int32_t r = 0; r < rows_; ++r) {
      // Column part 0, 1 or 2 plus row part 0, 3 or 6 numbers the nine slices. In a panel of 4 by
      // 3 cells, c = 3 and r = 1 give 2 + 3 = 5, the right edge, whose texture corner is (2/3,
      // 1/3).
      const int32_t k = (c == 0 ? 0 : (c == columns_ - 1 ? 2 : 1)) + (r == 0 ? 0 : (r == rows_ - 1 ? 6 : 3));
      const math::Vec2 uvMin(static_cast<float>(k % 3) / 3.0f, static_cast<float>(k / 3) / 3.0f);
      const math::Vec2 uvMax(static_cast<float>(k % 3 + 1) / 3.0f, static_cast<float>(k / 3 + 1) / 3.0f);
      const math::Vec2 position(at.x + static_cast<float>(c) * cell.x, at.y + static_cast<float>(r) * cell.y);
      pending += BuildQuad(position, cell, uvMin, uvMax, colour, out + pending);
      // A full panel of 64 by 64 cells at six vertices each needs 24,576, more than the scratch
      // holds, so it is drawn in parts. The test follows each quad, and the limit leaves room for
      // one more.
      if (pending > kFlushAt) {
        g->DrawArray(out, pending, kPrimTriangleList);
        pending = 0;
      }
    }
  }
  if (pending > 0) g->DrawArray(out, pending, kPrimTriangleList);
}

void WellDynamicHelp::Render(const math::Vec2& offset) {
  if (state == kClosed) return;
  AbstractHelp::Render(offset);
  float alpha = 1.0f;
  if (state == kOpening) alpha = timer.GetProgress();
  if (state == kClosing) alpha = 1.0f - timer.GetProgress();
  const uint32_t panelColour = WithAlpha(0xFFFFFFu, alpha);
  const math::Vec2 cell = CellSize();
  if (icon_.HasImage()) {
    const math::Vec2 iconSize = icon_.GetSize(1.0f);
    // The icon starts at the panel's right edge, with its middle level with the panel's middle.
    const math::Vec2 at(popupPosition.x + static_cast<float>(columns_) * cell.x - offset.x,
                        popupPosition.y + static_cast<float>(rows_) * cell.y / 2.0f - iconSize.y / 2.0f - offset.y);
    iconBackground_.SetRect(at, iconSize, 0.0f, 1.0f, panelColour);
    iconBackground_.Render();
    icon_.SetRect(at, iconSize, 0.0f, 1.0f, panelColour);
    icon_.Render();
  }
  // Drawn after the icon and before the text, so the panel cannot cover the text.
  DrawPanel(popupPosition - offset, panelColour);
  const auto channel = [](float v) {
    return static_cast<uint32_t>((v < 0.0f || !(v == v) ? 0.0f : (v > 1.0f ? 1.0f : v)) * 255.0f);
  };
  const uint32_t rgb = (channel(textColour[0]) << 16) | (channel(textColour[1]) << 8) | channel(textColour[2]);
  text_.color = WithAlpha(rgb, alpha);
  // The left edge moves in by one margin, and GetSize has taken two off the width, so both sides
  // keep the same margin.
  text_.SetLayoutRect(math::Vec2(popupPosition.x + textMargin_.x - offset.x, popupPosition.y - offset.y), GetSize());
  text_.Draw();
}

}  // namespace well
