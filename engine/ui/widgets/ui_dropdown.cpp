// ui::UIDropDown: options, choosing by pointer and keys, drawing, and the panel keys.
#include "engine/ui/widgets/ui_dropdown.h"

#include <algorithm>

#include "engine/core/base/text/script_quote.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Runs a box that shows one option and, when open, a list of rows below it. Pointer and key
// handlers change it through Toggle, Close and Select, which handle the open flag, the selected
// index and the manager's capture: opening takes the capture, closing and choosing give it up. Row
// i starts i + 1 box heights below the top of the box, and OnButtonUp, HitTest and Render all
// depend on that layout. While coversCompletely is set, SetText, SetWideText and Select leave the
// box's own text alone.
bool Inside(const math::Vec2& p, const math::Vec2& at, const math::Vec2& size) {
  return p.x >= at.x && p.x <= at.x + size.x && p.y >= at.y && p.y <= at.y + size.y;
}

}  // namespace

UIDropDown::UIDropDown(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { type = kTypeDropDown; }

UIDropDown::~UIDropDown() = default;

bool UIDropDown::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

// ---- options ----

bool UIDropDown::AddOption(const std::string& utf8) {
  auto option = std::make_unique<UIText>();
  option->editable = false;
  option->wordFilter = false;
  option->SetOwner(this);
  // Font and colour are taken from the box's own text at this moment, so they have to be set
  // before options are added.
  option->SetFont(text.fontName);
  option->color = text.color;
  option->SetText(Utf8ToWide(utf8));
  option->hAlign = 1;
  option->vAlign = 0;
  option->Align();
  options_.push_back(std::move(option));
  // The first option added while nothing is chosen becomes the choice, without an event.
  if (selected < 0) {
    selected = 0;
    SetWideText(options_.back()->shownText);
  }
  return true;
}

void UIDropDown::Clear() {
  options_.clear();
  // With -1 the next AddOption chooses its option again. Until then the box keeps the text it last
  // showed.
  selected = -1;
}

std::string UIDropDown::GetSelectedText() const {
  // Select stores any index unchecked, so the range is tested here before the list is read.
  if (selected < 0 || selected >= static_cast<int32_t>(options_.size())) return std::string();
  return WideToUtf8(options_[static_cast<size_t>(selected)]->shownText);
}

std::string UIDropDown::GetOriginalSelectedText() const {
  if (selected < 0 || selected >= static_cast<int32_t>(options_.size())) return std::string();
  // Reads sourceText where GetSelectedText reads shownText. Saving, cloning and
  // SetCurrentOptionFromText work with sourceText too.
  return WideToUtf8(options_[static_cast<size_t>(selected)]->sourceText);
}

// The first exact match wins when options repeat. Without a match the current choice stays, and no
// event fires either way.
void UIDropDown::SetCurrentOptionFromText(const std::string& utf8) {
  const std::u16string wanted = Utf8ToWide(utf8);
  for (size_t i = 0; i < options_.size(); ++i) {
    if (options_[i]->sourceText == wanted) {
      Select(static_cast<int32_t>(i), false);
      return;
    }
  }
}

void UIDropDown::Select(int32_t index, bool fire) {
  selected = index;
  if (index >= 0 && index < static_cast<int32_t>(options_.size()) && !coversCompletely)
    UIWidget::SetWideText(options_[static_cast<size_t>(index)]->shownText);
  UIManager& manager = GetUIMan();
  // Gives up the capture only if this box holds it. The open flag is not touched, so a caller that
  // wants the list shut calls Close as well.
  if (manager.GetCaptured() == this) manager.SetCaptured(nullptr);
  if (fire) FireEvent(kEventSelected);
}

// ---- opening and closing ----

void UIDropDown::Toggle() {
  if (open) {
    Close();
    return;
  }
  UIManager& manager = GetUIMan();
  // Close undoes only the capture; the focus and the panel order stay as they are set here.
  manager.SetCaptured(this);
  manager.SetFocus(this);
  manager.PushPanelToFront(this);
  open = true;
}

// The capture goes with the open list: kept, it would swallow releases over a closed box.
void UIDropDown::Close() {
  open = false;
  UIManager& manager = GetUIMan();
  if (manager.GetCaptured() == this) manager.SetCaptured(nullptr);
}

void UIDropDown::PlaceButton() {
  if (images[kButtonImage].HasImage()) {
    const math::Vec2 at = GetPosition(), size = GetSize();
    // A box at (0.2, 0.3) of size (0.3, 0.04) gets a 0.04 square button at (0.46, 0.3), flush with
    // its right edge. The result is an absolute position, which is why SetPosition has to shift
    // it.
    buttonSize = math::Vec2(size.y, size.y);
    buttonPosition = math::Vec2(at.x + size.x - size.y, at.y);
  } else {
    buttonPosition = GetPosition();
    buttonSize = GetSize();
  }
}

// ---- pointer and keys ----

bool UIDropDown::OnButtonUp(const math::Vec2& point, bool right) {
  if (!active || !visible || !HitTest(point)) return false;
  const math::Vec2 at = GetPosition(), size = GetSize();
  if (open) {
    // Each option owns its whole row below the box, so neighbouring rows never overlap.
    for (size_t i = 0; i < options_.size(); ++i) {
      const math::Vec2 row(at.x, at.y + static_cast<float>(i + 1) * size.y);
      // Inside counts its edges, so a point exactly on the line between two rows goes to the upper
      // one, which the loop meets first.
      if (Inside(point, row, size)) {
        // Closed before the choice is announced, so a handler of the event finds the list already
        // shut.
        Close();
        Select(static_cast<int32_t>(i), true);
        return true;
      }
    }
  }
  if (Inside(point, buttonPosition, buttonSize)) {
    Toggle();
    return true;
  }
  // Here a release beside the button works the list too, within a strip as high as the button.
  if (coversCompletely && Inside(point, at, math::Vec2(size.x + buttonSize.x, buttonSize.y))) {
    Toggle();
    return true;
  }
  for (size_t i = 0; i < ChildCount(); ++i) {
    UIWidget* child = ChildAt(i);
    if (child && child->OnButtonHeld(point, right)) return true;
  }
  return false;
}

bool UIDropDown::OnButtonHeld(const math::Vec2& point, bool) { return active && visible && HitTest(point); }

bool UIDropDown::OnKey(int32_t keyCode) {
  if (!active || !visible) return false;
  const int32_t last = static_cast<int32_t>(options_.size()) - 1;
  switch (keyCode) {
    case input::key::Up:
    case input::key::Down: {
      // Only an open list takes the arrows: a closed box that merely kept the focus must not
      // change its choice while a screen uses the arrows for itself.
      if (!open) return false;
      // An empty open list still takes the arrow. The return also protects the clamp below, whose
      // upper bound would otherwise be -1, under its lower bound of 0.
      if (last < 0) return true;
      const int32_t step = keyCode == input::key::Up ? -1 : 1;
      // Without a valid choice the start lies just outside the list. With three options, Down goes
      // from -1 to 0 and Up from 3 to 2. The clamp stops at the ends instead of wrapping, so Down
      // on 2 stays there and fires nothing.
      const int32_t from = selected < 0 || selected > last ? (step > 0 ? -1 : last + 1) : selected;
      const int32_t to = std::clamp(from + step, 0, last);
      // Choosing releases the capture; an open list keeps taking keys until it closes.
      if (to != selected) Select(to, true);
      // The flag is read again after Select: if the event's handler closed the list, the capture
      // must not be taken back.
      if (open) GetUIMan().SetCaptured(this);
      return true;
    }
    case input::key::Return: Toggle(); return true;
    case input::key::Escape:
      // A closed box reports Escape as not handled, leaving the key to others.
      if (!open) return false;
      Close();
      return true;
    default: return false;
  }
}

bool UIDropDown::HitTest(const math::Vec2& point) {
  if (!open) return UIWidget::HitTest(point);
  const math::Vec2 size = GetSize();
  // One box height for the box and one for each option: three options at 0.04 make an area 0.16
  // high. OnButtonUp needs this, as it rejects points that fail the test.
  return Inside(point, GetPosition(), math::Vec2(size.x, size.y * static_cast<float>(options_.size() + 1)));
}

void UIDropDown::SetPosition(const math::Vec2& relative) {
  // Read before the base call changes it, since the button moves by the difference between the new
  // and the old position.
  const math::Vec2 current = GetRelativePosition();
  buttonPosition = math::Vec2(buttonPosition.x + relative.x - current.x, buttonPosition.y + relative.y - current.y);
  UIWidget::SetPosition(relative);
}

bool UIDropDown::HasImage() const { return images[kListImage].HasImage(); }

void UIDropDown::SetText(const std::string& utf8) {
  if (!coversCompletely) UIWidget::SetText(utf8);
}

void UIDropDown::SetWideText(std::u16string_view value) {
  if (!coversCompletely) UIWidget::SetWideText(value);
}

void UIDropDown::RefreshText() {
  UIWidget::RefreshText();
  // The options live in this class's own list and not among the children, so they are refreshed
  // here.
  for (auto& option : options_) option->Refresh();
}

void UIDropDown::RefreshFont() {
  UIWidget::RefreshFont();
  for (auto& option : options_) option->SetFont(option->fontName);
}

// ---- frame ----

bool UIDropDown::Tick(float dt) {
  images[kButtonImage].Animate(dt);
  images[kListImage].Animate(dt);
  UIWidget::Tick(dt);
  return true;
}

bool UIDropDown::Render(bool force) {
  // The base draws first, so the button and the open list lie on top of it; when it declines to
  // draw, they are skipped too.
  if (!UIWidget::Render(force)) return false;
  images[kButtonImage].SetRect(buttonPosition, buttonSize, rotation, scale, colour);
  images[kButtonImage].Render();
  if (open) {
    const math::Vec2 at = GetPosition(), size = GetSize();
    images[kListImage].SetRect(math::Vec2(at.x, at.y + size.y),
                               math::Vec2(size.x, size.y * static_cast<float>(options_.size())), rotation, scale,
                               colour);
    images[kListImage].Render();
    for (size_t i = 0; i < options_.size(); ++i) {
      UIText& option = *options_[i];
      // The text starts 5% of the box width from the left, 0.015 for a width of 0.3. Setting the
      // rectangle at each drawing keeps the rows under a box that has moved.
      option.SetLayoutRect(math::Vec2(at.x + 0.05f * size.x, at.y + static_cast<float>(i + 1) * size.y), size);
      option.Draw();
    }
  }
  return true;
}

// ---- panel keys ----

bool UIDropDown::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  const luakit::Object list = script::GetField(table, "Options");
  if (list.IsTable()) {
    const int count = list.GetLength();
    // Lua lists count from 1. Entries that are not strings are passed over.
    for (int i = 1; i <= count; ++i) {
      const luakit::Object option = list.GetByIndex(i);
      if (option.IsString()) AddOption(option.GetString());
    }
  }
  coversCompletely = ReadSwitch(table, "CoversCompletely", false);
  const std::string button = script::GetString(table, "DropButton", "");
  const std::string background = script::GetString(table, "DropBG", "");
  if (!button.empty()) {
    images[kButtonImage].Create(button, uv1, uv2, false);
    images[kButtonImage].Animate(0.0f);
  }
  // Has to follow the creation of the button image, because HasImage decides between the square
  // and the whole box.
  PlaceButton();
  if (!background.empty()) {
    images[kListImage].Create(background, uv1, uv2, false);
    images[kListImage].Animate(0.0f);
  }
  return true;
}

bool UIDropDown::SaveSpecific(WriteLua& w) {
  if (images[kButtonImage].HasImage()) w.WriteString("DropButton", images[kButtonImage].fileName);
  if (images[kListImage].HasImage()) w.WriteString("DropBG", images[kListImage].fileName);
  w.WriteInt("CoversCompletely", coversCompletely ? 1 : 0);
  w.BeginTable("Options");
  // Quoted as script literals: an option is outside text, and the panel file is run as a script.
  for (const auto& option : options_)
    w.PrintIndented("%s,", util::QuoteForScript(WideToUtf8(option->sourceText)).c_str());
  w.EndTable(true);
  return true;
}

std::unique_ptr<UIWidget> UIDropDown::Clone() {
  auto copy = std::make_unique<UIDropDown>(GetParent(), NextCloneName());
  CopyTo(*copy);
  // Set before the options are added, so in a covering box the first AddOption does not write over
  // the copy's text.
  copy->coversCompletely = coversCompletely;
  for (const auto& option : options_) copy->AddOption(WideToUtf8(option->sourceText));
  // Set after the options, because the first AddOption turns the initial -1 into 0.
  copy->selected = selected;
  copy->open = open;
  copy->buttonPosition = buttonPosition;
  copy->buttonSize = buttonSize;
  return copy;
}

}  // namespace ui
