// ui::UIBipedWidget: the biped widget.
#include "engine/ui/widgets/ui_biped.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"

namespace ui {
namespace {

bool Same(const math::Vec2& a, const math::Vec2& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

UIBipedWidget::UIBipedWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { type = kTypeBiped; }

// The figure's bone sprites, and with them its images, go with the embedded instance.
UIBipedWidget::~UIBipedWidget() = default;

UIBipedWidget* UIWidget::GetBipedWidgetByName(std::string_view name) {
  return dynamic_cast<UIBipedWidget*>(GetWidgetOfType(name, kTypeBiped));
}

bool UIBipedWidget::Load(const luakit::Object& table) {
  UIWidget::Load(table);
  const std::string name = script::GetString(table, "Biped", "");
  offset_ = script::GetVec2(table, "BipedOffset", math::Vec2(0.0f, 0.0f));
  scale_ = script::GetFloat(table, "BipedScale", 1.0f);
  centred_ = script::GetBool(table, "CenterBiped", false);
  StartAnimation(name);
  return true;
}

void UIBipedWidget::StartAnimation(const std::string& name) {
  if (name.empty()) return;
  biped_.SetAnimation(name, false);
  if (!biped_.Animation) LOG_WARNING("Biped widget " << GetName() << ": no animation " << name);
  biped_.RefreshBoneImages();
  layoutDirty_ = true;
}

bool UIBipedWidget::Tick(float dt) {
  if (!UIWidget::Tick(dt)) return false;
  if (!paused_) biped_.Update(dt);
  if (!hidden_ && !layoutDirty_ && (!Same(GetPosition(), laidOutPosition_) || !Same(GetSize(), laidOutSize_)))
    layoutDirty_ = true;
  return true;
}

math::Vec2 UIBipedWidget::MeasureExtent() const {
  // The animation box is stored at scale 1; the pose's bounds come at the figure's scale.
  math::Vec2 boxMin, boxMax;
  biped_.GetAnimationBox(boxMin, boxMax);
  math::Vec2 extent = (boxMax - boxMin) * biped_.Scale;
  math::Vec2 min, max;
  // Without a visible bone the bounds are the unscaled box, or inverted without an animation.
  if (biped_.GetBounds(min, max)) {
    extent.x = std::max(extent.x, max.x - min.x);
    extent.y = std::max(extent.y, max.y - min.y);
  }
  // Key x is in screen heights; the rectangle is in screen fractions of each axis.
  extent.x *= g_screenAspect;
  return math::Vec2(std::max(extent.x, 0.0f), std::max(extent.y, 0.0f));
}

void UIBipedWidget::Layout() {
  const math::Vec2 position = GetPosition();
  const math::Vec2 size = GetSize();
  const bool hasArea = size.x > 0.0f && size.y > 0.0f;
  if (scale_ > 0.0f) {
    biped_.Scale = scale_;
  } else {
    biped_.Scale = 1.0f;
    if (hasArea) {
      // The largest scale at which the figure fits; an axis without extent sets no limit, and a
      // figure without any extent keeps scale 1 rather than vanishing.
      const math::Vec2 extent = MeasureExtent();
      float fit = 0.0f;
      if (extent.x > 0.0f) fit = size.x / extent.x;
      if (extent.y > 0.0f) fit = fit > 0.0f ? std::min(fit, size.y / extent.y) : size.y / extent.y;
      if (fit > 0.0f) biped_.Scale = fit;
    }
  }
  if (!centred_) {
    biped_.Pos = math::Vec2(position.x + size.x * 0.5f, position.y + size.y);
  } else if (hasArea) {
    const math::Vec2 extent = MeasureExtent();
    biped_.Pos = math::Vec2(position.x + size.x * 0.5f, position.y + (extent.y + size.y) * 0.5f);
  }
  laidOutPosition_ = position;
  laidOutSize_ = size;
  layoutDirty_ = false;
}

bool UIBipedWidget::Render(bool force) {
  if (!UIWidget::Render(force)) return false;
  if (hidden_) return true;
  if (layoutDirty_) Layout();
  biped_.Render(offset_);
  return true;
}

std::unique_ptr<UIWidget> UIBipedWidget::Clone() {
  auto copy = std::make_unique<UIBipedWidget>(GetParent(), NextCloneName());
  CopyTo(*copy);
  copy->offset_ = offset_;
  copy->scale_ = scale_;
  copy->centred_ = centred_;
  copy->hidden_ = hidden_;
  copy->paused_ = paused_;
  copy->StartAnimation(biped_.AnimationName);
  return copy;
}

bool UIBipedWidget::SaveSpecific(WriteLua& w) {
  w.WriteString("Biped", biped_.AnimationName);
  w.WriteVec2("BipedOffset", offset_);
  w.WriteFloat("BipedScale", scale_);
  w.WriteInt("CenterBiped", centred_ ? 1 : 0);
  return true;
}

}  // namespace ui
