/*
 * Draws hover and selection feedback in two passes that share one off-screen surface and one label
 * widget. RenderOutlines fills the surface from the island's two lists and sets a ready flag;
 * DrawFeedback later blends that surface over the screen and then draws the name labels.
 * RenderOutlines therefore has to run first, since without the flag the outline step draws
 * nothing. Labels don't depend on the flag or the surface.
 */
#include "game/world/object_selection.h"

#include <string>

#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/font/font.h"
#include "engine/render/graphics.h"
#include "engine/render/image_cache.h"
#include "engine/render/vertex_builders.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/world/glade_view.h"
#include "game/world/map_object.h"

namespace {

// The label measures what it will show: the string table's text for the key, or the key.
constexpr uint32_t kMeasureWrap = 64;

float Byte(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; }

}  // namespace

VDAObjectSelection::VDAObjectSelection(GladeView* glade) : glade_(glade) {
  label_ = std::make_unique<ui::UIWidget>(nullptr, "SelectionName");
  label_->SetFont("SmallFont");
  // Without a renderer surface_ stays null: outlines are then skipped, while labels can still be
  // drawn.
  if (Graphics* graphics = GetGraphics()) surface_ = graphics->CreateImageCache(kSurfaceSize, kSurfaceSize, 32);
}

VDAObjectSelection::~VDAObjectSelection() = default;

bool VDAObjectSelection::RenderOutlines() {
  // Cleared before the early returns, so an outline from an earlier pass is not shown once the
  // lists are empty or Begin fails.
  outlinesReady_ = false;
  if (!glade_ || (glade_->HoverList().empty() && glade_->SelectionList().empty())) return false;
  if (!surface_ || !surface_->Begin()) return false;
  // Zero alpha, so texels no highlight touches add nothing when the surface is blended by source
  // alpha.
  surface_->Clear(0x00FFFFFFu);
  const math::Vec2 camera = glade_->CameraPosition();
  for (VDAObject* object : glade_->HoverList())
    if (!object->selected) object->RenderHoverHighlight(camera);
  for (VDAObject* object : glade_->SelectionList()) object->RenderSelectHighlight(camera);
  surface_->End();
  outlinesReady_ = true;
  return true;
}

void VDAObjectSelection::DrawOutlineSurface(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, bool additive) {
  Graphics* graphics = GetGraphics();
  if (!outlinesReady_ || !surface_ || !graphics || g_screenWidth <= 0) return;
  const uint32_t colour = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                          (static_cast<uint32_t>(green) << 8) | blue;
  // The surface is square and the screen wider than high: only its top part holds the screen.
  const float v = static_cast<float>(g_screenHeight) / static_cast<float>(g_screenWidth);
  // On a 1024 by 768 screen v is 0.75, so the top three quarters of the surface are stretched over
  // the whole screen.
  ScreenVertex quad[6];
  BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, v), colour, quad);
  surface_->Bind(0);
  if (additive) {
    graphics->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    graphics->SetRenderState(kRsDestBlend, kBlendOne);
  }
  graphics->DrawArray(quad, 6, kPrimTriangleList);
  // Puts ordinary alpha blending back; the labels drawn next would otherwise be added to the
  // screen too.
  if (additive) {
    graphics->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    graphics->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  }
}

void VDAObjectSelection::DrawNameLabel(VDAObject* object, uint32_t argb) {
  if (!object || !glade_) return;
  const std::string key = object->GetLabelKey();
  if (key.empty()) return;
  math::Vec2 min, max;
  object->GetSafeBounds(min, max, true);
  const math::Vec2 camera = glade_->CameraPosition();
  min -= camera;
  max -= camera;
  if (Font* font = label_->text.GetFont()) {
    const std::u16string wideKey = Utf8ToWide(key);
    const std::u16string& looked = lang::StrMan::Instance().GetTextW(wideKey);
    math::Vec2 offset, measured;
    font->MeasureW(looked.empty() ? wideKey : looked, math::Vec2(0.5f, 0.5f), offset, measured, kMeasureWrap);
    const math::Vec2 size = measured + math::Vec2(0.15f, 0.06f);
    // The label is centred on the top edge of the bounds: x from 0.4 to 0.6 with top 0.3 gives
    // anchor (0.5, 0.3), and a size of (0.25, 0.1) then puts its corner at (0.375, 0.25).
    const math::Vec2 anchor((min.x + max.x) * 0.5f, min.y);
    label_->SetSize(size);
    label_->SetPosition(anchor - size * 0.5f);
  }
  label_->SetText(key);
  label_->SetTextColor(Byte(argb, 16), Byte(argb, 8), Byte(argb, 0), Byte(argb, 24));
  // Rendered at once, because the next object reuses the same widget.
  label_->Render(true);
}

void VDAObjectSelection::DrawFeedback() {
  DrawOutlineSurface(255, 255, 255, 64, true);
  if (!glade_) return;
  for (VDAObject* object : glade_->HoverList())
    if (!object->selected) DrawNameLabel(object, kHoverLabelColour);
  for (VDAObject* object : glade_->SelectionList()) DrawNameLabel(object, kSelectedLabelColour);
}
