// ui::UICheckBox: loading, saving, drawing and toggling of a check box.
#include "engine/ui/widgets/ui_checkbox.h"

#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {

// Keeps one boolean and draws one of two state images for it. Load fills the state and the images
// from a panel table, and SaveSpecific writes the same three keys back. A release inside the box
// flips the state in OnButtonUp, which then plays a sound and goes on to the children and the
// event.
UICheckBox::UICheckBox(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { type = kTypeCheckBox; }

bool UICheckBox::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

bool UICheckBox::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  checked = ReadSwitch(table, "IsChecked", false);
  const std::string unchecked = script::GetString(table, "UncheckedImg", "");
  const std::string checkedFile = script::GetString(table, "CheckedImg", "");
  const math::Vec2 uvMin(0.0f, 0.0f), uvMax(1.0f, 1.0f);
  // An image is made only for a named file: a missing or empty key leaves its slot as it was.
  if (!checkedFile.empty()) images[kCheckedImage].Create(checkedFile, uvMin, uvMax, false);
  if (!unchecked.empty()) images[kUncheckedImage].Create(unchecked, uvMin, uvMax, false);
  return true;
}

bool UICheckBox::SaveSpecific(WriteLua& w) {
  w.WriteInt("IsChecked", checked ? 1 : 0);
  w.WriteString("UncheckedImg", images[kUncheckedImage].fileName);
  w.WriteString("CheckedImg", images[kCheckedImage].fileName);
  return true;
}

bool UICheckBox::Tick(float dt) {
  UIWidget::Tick(dt);
  // Both pictures advance, whichever is shown, so an animated one does not stand still while the
  // other is displayed.
  images[kUncheckedImage].Animate(dt);
  images[kCheckedImage].Animate(dt);
  return true;
}

bool UICheckBox::Render(bool force) {
  UIManager& manager = GetUIMan();
  // A forced call draws even a hidden or dragged box. The children still get false, so the force
  // does not pass down to them.
  if (!force && (!visible || manager.GetDragTarget() == this)) return false;
  over = false;
  ++manager.widgetsDrawn;
  UISprite& image = images[checked ? kCheckedImage : kUncheckedImage];
  image.SetRect(GetPosition(), GetSize(), rotation, scale, colour);
  image.Render();
  for (size_t i = 0; i < ChildCount(); ++i)
    if (UIWidget* child = ChildAt(i)) child->Render(false);
  return true;
}

bool UICheckBox::OnButtonUp(const math::Vec2& point, bool right) {
  if (!active || !visible || !HitTest(point)) return false;
  // Flipped before the event fires, so a handler that asks for the state gets the new one.
  checked = !checked;
  GetUIMan().PlaySound("button_press");
  for (size_t i = 0; i < ChildCount(); ++i) {
    UIWidget* child = ChildAt(i);
    if (child && child->OnButtonHeld(point, right)) return true;
  }
  FireEvent(kEventLmbRelease);
  return false;
}

std::unique_ptr<UIWidget> UICheckBox::Clone() {
  auto copy = std::make_unique<UICheckBox>(GetParent(), NextCloneName());
  CopyTo(*copy);
  copy->checked = checked;
  return copy;
}

}  // namespace ui
