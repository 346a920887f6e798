// ui::UIManager: panels, frame, input routing, focus and tips.
#include "engine/ui/manager/ui_manager.h"

#include <algorithm>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/core/services/console/console.h"
#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/frame/load_progress.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/timer/profiler.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/flash_movie.h"
#include "engine/render/flash_render_handler.h"  // the driver's members, for making one
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/sprites/image_loader.h"
#include "engine/ui/text/text_variables.h"
#include "engine/ui/text/ui_text.h"
#include "engine/ui/widgets/ui_drag.h"
#include "engine/ui/widgets/ui_dropdown.h"
#include "engine/ui/widgets/widget_factory.h"

namespace ui {
namespace {

// Set by the constructor and cleared by the destructor, so code can ask for the manager without
// causing one to be made.
UIManager* g_manager = nullptr;

// The widget and its children as if the pointer were over none of them; a held button stays held.
void ForgetPointer(UIWidget& widget) {
  // Other values of state pass through unchanged; the reset covers state 1 and the three pointer
  // flags, then goes on down the tree.
  if (widget.state == 1) widget.state = 0;
  widget.over = widget.entered = widget.left = false;
  for (size_t i = 0; i < widget.ChildCount(); ++i)
    if (UIWidget* child = widget.ChildAt(i)) ForgetPointer(*child);
}

}  // namespace

UIManager& UIManager::Instance() {
  // Built on the first call and destroyed at program exit. Static objects go in reverse order of
  // completed construction, which is why the constructor's first statement matters.
  static UIManager manager;
  return manager;
}

// Null before the first Instance() call and again once the manager is destroyed, so callers must
// test the result.
UIManager* UIManager::Existing() { return g_manager; }

UIManager& GetUIMan() { return UIManager::Instance(); }

UIManager::UIManager() {
  // The widget handle pool is made first, so it outlives the manager and the panels it frees.
  (void)LiveWidgetCount();
  g_manager = this;
  // The console's key bindings wait while a field shown by the live manager takes typing.
  console::Console::SetTextEntryQuery([] {
    // The query captures nothing and reads g_manager each time it is asked, so after the manager
    // is gone it answers false instead of using a dead object.
    const UIManager* live = g_manager;
    return live && live->shown && live->EditWidgetUsable();
  });
  cursor_.uvMin = math::Vec2(0.0f, 0.0f);
  cursor_.uvMax = math::Vec2(1.0f, 1.0f);
}

UIManager::~UIManager() {
  Clear();
  cursor_.Release();
  if (g_manager == this) g_manager = nullptr;
}

// ---- panels ----

ptrdiff_t UIManager::PanelIndex(const UIWidget* panel) const {
  // The argument is compared but not dereferenced. List order is depth order: index 0 is drawn
  // first and lies at the back, the last entry is in front and is offered input first.
  for (size_t i = 0; i < panels_.size(); ++i)
    if (panels_[i].get() == panel) return static_cast<ptrdiff_t>(i);
  return -1;
}

UIWidget* UIManager::GetPanel(const std::string& name) const {
  for (const auto& panel : panels_) {
    if (EqualsIgnoreCase(panel->GetName(), name)) return panel.get();
  }
  return nullptr;
}

UIWidget* UIManager::GetWidget(const std::string& name) const {
  // Panels are searched from back to front, so if two panels hold a widget of this name, the one
  // further back is returned.
  for (size_t i = 0; i < panels_.size(); ++i)
    if (UIWidget* found = panels_[i]->GetWidgetByName(name)) return found;
  return nullptr;
}

bool UIManager::HasPanel(const UIWidget* panel) const { return panel && PanelIndex(panel) >= 0; }

// Takes ownership whatever the result. After false, a widget that was passed in is already queued
// for deletion, and the caller must not go on using a raw pointer to it.
bool UIManager::AddPanelToList(std::unique_ptr<UIWidget> panel) {
  if (!panel) return false;
  if (panel->IsLinked() || panel->GetParent()) {
    LOG_WARNING("Widget " << panel->GetName() << " not added as a panel: it belongs to a tree");
    panel->MarkDying();
    DeleteLater(std::move(panel));
    return false;
  }
  panel->SetLinked(true);
  panels_.push_back(std::move(panel));
  return true;
}

// Hands the panel out of the list, unlinked but alive, or returns null if it is not in the list.
// The callers either link it and insert it again or mark it dying.
std::unique_ptr<UIWidget> UIManager::TakePanel(UIWidget* panel) {
  const ptrdiff_t i = PanelIndex(panel);
  if (i < 0) return nullptr;
  std::unique_ptr<UIWidget> taken = std::move(panels_[static_cast<size_t>(i)]);
  panels_.erase(panels_.begin() + i);
  taken->SetLinked(false);
  return taken;
}

// The panel leaves the list at once, but the object goes to the deleter. A handler of that same
// panel that is still running therefore keeps a valid object until the next flush.
bool UIManager::RemovePanel(UIWidget* panel) {
  std::unique_ptr<UIWidget> taken = TakePanel(panel);
  if (!taken) return false;
  taken->MarkDying();
  DeleteLater(std::move(taken));
  return true;
}

bool UIManager::PushPanelToFront(UIWidget* panel) {
  std::unique_ptr<UIWidget> taken = TakePanel(panel);
  if (!taken) return false;
  taken->SetLinked(true);
  panels_.push_back(std::move(taken));
  return true;
}

bool UIManager::PushPanelToBack(UIWidget* panel) {
  std::unique_ptr<UIWidget> taken = TakePanel(panel);
  if (!taken) return false;
  taken->SetLinked(true);
  panels_.insert(panels_.begin(), std::move(taken));
  return true;
}

void UIManager::DeleteLater(std::unique_ptr<UIWidget> widget) {
  if (!widget) return;
  // Callers may mark the widget themselves beforehand; this check keeps it from being marked
  // twice.
  if (!widget->IsDying()) widget->MarkDying();
  deleter_.DeleteLater(std::move(widget));
}

size_t UIManager::FlushDeleted() {
  // Widgets may still be on the call stack while busy_ is above zero, so nothing is freed then.
  // The queue is kept and a later call empties it.
  if (busy_ > 0) return 0;
  return deleter_.Flush();
}

void UIManager::Clear() {
  while (!panels_.empty()) RemovePanel(panels_.back().get());
  if (tipsPanel_) DeleteLater(std::move(tipsPanel_));
  tipName.clear();
  editText_ = TextHandle();
  // The flush comes before the Flash driver is destroyed, so that queued widgets are freed while
  // the driver still exists. If Clear is called in the middle of an event, the flush does nothing
  // and the widgets wait for a later one.
  FlushDeleted();
  DestroyFlashDriver();
}

void UIManager::CreateFlashDriver() {
  // Calling this again is harmless: an existing driver is kept, and with flashEnabled off none is
  // made.
  if (flashDriver_ || !flashEnabled) return;
  flashDriver_ = std::make_unique<FlashDriver>();
  flashDriver_->Init();
  // Handed over as a raw pointer after Init; ownership stays with flashDriver_, which
  // DestroyFlashDriver resets.
  SetFlashDriver(flashDriver_.get());
}

void UIManager::DestroyFlashDriver() {
  if (!flashDriver_) return;
  // Shutdown also stops movies from loading through it.
  flashDriver_->Shutdown();
  flashDriver_.reset();
}

// The tips panel lives outside panels_, so it must be linked here by hand, and the loops over
// panels_ do not reach it. A null argument simply leaves the manager without tips.
void UIManager::ReplaceTipsPanel(std::unique_ptr<UIWidget> panel) {
  if (tipsPanel_) DeleteLater(std::move(tipsPanel_));
  tipsPanel_ = std::move(panel);
  if (tipsPanel_) tipsPanel_->SetLinked(true);
}

// Null does not always mean failure: loading the tips panel also returns null, because that panel
// is not part of the list. A file whose panel name is already loaded returns the existing panel,
// although the file itself is read again to learn the name.
UIWidget* UIManager::AddPanel(const std::string& file) {
  LoadProgress::Step();
  const util::ContentLineScope lines(file);
  if (file.empty()) {
    LOG_ERROR("Unable to load empty UI file!");
    return nullptr;
  }
  // A panel file is data: it runs under the data files' step, memory and log limits, without the
  // code's libraries; its handlers are strings, run later through the console.
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), file)) {
    LOG_ERROR("Unable to load UI panel " << file << "!");
    return nullptr;
  }
  const luakit::Object table = state->GetGlobal("Panel");
  if (!table.IsTable()) {
    LOG_ERROR("Unable to load UI panel " << file << "!");
    return nullptr;
  }
  const std::string name = script::GetString(table, "Name", "");
  if (name == kTipsPanelName) {
    std::unique_ptr<UIWidget> tips = CreateWidgetFromTable(table, nullptr);
    if (tips) tips->sourceFile = file;
    ReplaceTipsPanel(std::move(tips));
    // The old handle pointed into the tips panel just replaced. The new panel's children start
    // hidden, and PlaceTip shows the one that is wanted.
    tipWidget_ = WidgetHandle();
    if (tipsPanel_) {
      LOG_LOAD("TIPS panel loaded from file " << file);
      for (size_t i = 0; i < tipsPanel_->ChildCount(); ++i) tipsPanel_->ChildAt(i)->SetIsVisible(false);
    }
    return nullptr;
  }
  if (UIWidget* loaded = GetPanel(name)) return loaded;
  // Scripts that run while a panel is built may ask for the same file again. The name check above
  // cannot catch that, since the panel joins the list only after it is built, so this list of
  // files stops the recursion.
  if (std::find(loadingFiles_.begin(), loadingFiles_.end(), file) != loadingFiles_.end()) {
    LOG_WARNING("UI panel file " << file << " not loaded again while it is being loaded");
    return nullptr;
  }
  loadingFiles_.push_back(file);
  std::unique_ptr<UIWidget> panel = CreateWidgetFromTable(table, nullptr);
  // Looked up again by value, because nested loads may have added and removed entries during the
  // build. The check above keeps a file from being listed twice, so this finds the entry pushed
  // here.
  loadingFiles_.erase(std::find(loadingFiles_.begin(), loadingFiles_.end(), file));
  if (!panel) return nullptr;
  // The panel's own scripts ran while it was built and may have loaded a
  // panel of the same name from another file: the one loaded first stays.
  if (UIWidget* loaded = GetPanel(name)) {
    LOG_WARNING("UI panel " << name << " from file " << file << " dropped: a panel of that name was loaded meanwhile");
    panel->MarkDying();
    DeleteLater(std::move(panel));
    return loaded;
  }
  // Kept because the move below empties panel. It may be used only if AddPanelToList returns true;
  // otherwise the widget is already queued for deletion.
  UIWidget* raw = panel.get();
  if (!AddPanelToList(std::move(panel))) return nullptr;
  raw->LinkTabOrder();
  LOG_LOAD("UI panel " << raw->GetName() << " loaded from file " << file);
  // RefreshActive reloads the panel from this path.
  raw->sourceFile = file;
  return raw;
}

void UIManager::SavePanel(UIWidget* panel, const std::string& file) {
  if (!panel) return;
  WriteLua writer;
  if (!writer.Open(file)) return;
  // The table has the same global name that AddPanel reads, so a saved file can be loaded as a
  // panel again.
  writer.BeginTable("Panel");
  panel->Save(writer);
  writer.EndTable(false);
  writer.Close();
}

// Works in three passes. Collecting first avoids changing panels_ while it is walked, and all
// removals come before the loads because AddPanel would otherwise return the old panel of the same
// name. Reloaded panels end up in front of hidden ones: with A and C visible and B hidden, the
// order A, B, C becomes B, A, C.
void UIManager::RefreshActive() {
  std::vector<std::string> files;
  std::vector<UIWidget*> reload;
  for (const auto& panel : panels_) {
    if (!panel->visible) continue;
    reload.push_back(panel.get());
    files.push_back(panel->sourceFile);
  }
  // The panels go at the next safe point, so a script of one of them may run this.
  for (UIWidget* panel : reload) RemovePanel(panel);
  for (const std::string& file : files) AddPanel(file);
}

// ---- focus and editing ----

void UIManager::SetFocus(UIWidget* widget) {
  // Giving focus to the widget that already has it must not end its editing, which the lines below
  // would do.
  if (widget == GetFocus()) return;
  editWidget_ = WidgetHandle();
  editText_ = TextHandle();
  focus_ = widget ? widget->GetHandle() : WidgetHandle();
}

void UIManager::SetActiveWidget(UIWidget* widget) { active_ = widget ? widget->GetHandle() : WidgetHandle(); }

void UIManager::SetCaptured(UIWidget* widget) { captured_ = widget ? widget->GetHandle() : WidgetHandle(); }

void UIManager::SetDragTarget(UIWidget* widget, const math::Vec2& start) {
  drag_ = widget ? widget->GetHandle() : WidgetHandle();
  // Kept so that OnDrop can put the widget back if its drop is not accepted.
  dragStart = start;
}

// Starting or ending an edit also ends a drag. Null or a widget whose text is not editable clears
// both focus and editing.
void UIManager::SetEditWidget(UIWidget* widget) {
  drag_ = WidgetHandle();
  editText_ = TextHandle();
  if (widget && widget->text.editable) {
    focus_ = widget->GetHandle();
    editWidget_ = widget->GetHandle();
    widget->text.SelectAll();
    return;
  }
  focus_ = WidgetHandle();
  editWidget_ = WidgetHandle();
}

void UIManager::ClearEditWidget() {
  focus_ = WidgetHandle();
  drag_ = WidgetHandle();
  editWidget_ = WidgetHandle();
  editText_ = TextHandle();
}

// Edits a text that is reached without a widget. This method and SetEditWidget each clear the
// other's handle, so at most one of the two edit targets is set.
void UIManager::SetEditTextElement(UIText* text) {
  editWidget_ = WidgetHandle();
  editText_ = text ? text->GetHandle() : TextHandle();
}

UIText* UIManager::GetEditText() const {
  // If the edit widget has been deleted, its handle resolves to null and so does the result; there
  // is no fallback to editText_.
  if (!editWidget_.IsEmpty()) {
    UIWidget* widget = ResolveWidget(editWidget_);
    return widget ? &widget->text : nullptr;
  }
  return ResolveText(editText_);
}

// A text element without a widget is usable as long as it exists. A widget must also be visible
// through all its parents and have no movers, so keys are not typed into a field that is hidden or
// still being moved.
bool UIManager::EditWidgetUsable() const {
  if (!GetEditText()) return false;
  if (editWidget_.IsEmpty()) return true;
  const UIWidget* widget = ResolveWidget(editWidget_);
  return widget && widget->IsVisibleInTree() && !widget->HasMovers();
}

// More than a getter: it drops the capture when the widget is hidden. The input handlers go
// through it for that reason.
UIWidget* UIManager::LiveCaptured() {
  UIWidget* captured = GetCaptured();
  // A hidden capture would swallow presses over an area that shows nothing.
  if (captured && !captured->IsVisibleInTree()) {
    captured_ = WidgetHandle();
    return nullptr;
  }
  return captured;
}

void UIManager::OnDeviceReset() {
  if (flashDriver_) {
    // The driver is replaced before the panels hear of the reset, so whatever they rebuild finds
    // the new one. If there was no driver, none is made here.
    DestroyFlashDriver();
    CreateFlashDriver();
  }
  for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->OnDeviceReset();
  if (tipsPanel_) tipsPanel_->OnDeviceReset();
}

void UIManager::SetLanguageFolder(const std::string& name) {
  languageFolder = name;
  for (size_t i = panels_.size(); i-- > 0;) {
    if (i < panels_.size()) panels_[i]->ReloadImages();
  }
  if (tipsPanel_) tipsPanel_->ReloadImages();
}

// Must be called while the widget still exists, since its handle and its text's handle are read
// here. Each reference the manager holds to it is dropped, so focus, capture, drag, tip and
// editing all end with the widget.
void UIManager::OnWidgetGoing(UIWidget* widget) {
  const WidgetHandle h = widget->GetHandle();
  for (WidgetHandle* ref : {&focus_, &active_, &captured_, &drag_, &tipWidget_, &editWidget_})
    if (*ref == h) *ref = WidgetHandle();
  if (editText_ == widget->text.GetHandle()) editText_ = TextHandle();
}

// ---- frame ----

void UIManager::Tick(float dt) {
  {
    // This guard sits in its own block so that it ends before FlushDeleted below; inside the block
    // the flush would free nothing.
    Busy busy(*this);
    ProfileScope profile("UI");
    UIWidget* activeWidget = GetActiveWidget();
    if (activeWidget && !activeWidget->GetIsActive()) active_ = WidgetHandle();
    // With no usable active widget, the frontmost panel that has a tab stop supplies one. If none
    // has, active_ stays empty and the search runs again next frame.
    if (active_.IsEmpty() || !GetActiveWidget()) {
      for (size_t i = panels_.size(); i-- > 0;) {
        if (i >= panels_.size()) continue;
        if (UIWidget* stop = panels_[i]->FindFirstTabStop()) {
          active_ = stop->GetHandle();
          break;
        }
      }
    }
    for (size_t i = panels_.size(); i-- > 0;) {
      // The index is checked again because a panel's Tick may remove panels, its own included.
      if (i < panels_.size()) panels_[i]->Tick(dt);
    }
    if (UIWidget* tip = GetTipWidget()) {
      tipRemaining -= dt;
      // OnMove sets tipRemaining to 0, so the first Tick with a positive dt, say 0.016, takes it
      // to -0.016 and shows the tip. Later ticks place it again, which makes it follow the
      // pointer.
      if (tipRemaining < 0.0f) PlaceTip(*tip);
    }
    if (tipsPanel_) tipsPanel_->Tick(dt);
    if (showDragDebug && GetDragTarget())
      FontManager::Instance().Print(math::Vec2(0.2f, 0.2f), "%.2f, %.2f", dragStart.x, dragStart.y);
  }
  FlushDeleted();
}

void UIManager::PlaceTip(UIWidget& tip) {
  // Sized once, when it appears: fitted again at its own fitted width, the text would wrap a
  // little narrower every frame.
  if (!tip.GetIsVisible()) {
    tip.SetIsVisible(true);
    tip.FitTextSize();
  }
  const math::Vec2 size = tip.GetSize();
  const float sw = ScreenWidthPixels(), sh = ScreenHeightPixels();
  // Positions are fractions of the screen, so 32 pixels on a 1280 pixel wide screen become 0.025.
  // A screen size of zero gives no offset instead of a division by zero.
  const float dx = sw > 0.0f ? 32.0f / sw : 0.0f;
  const float dy = sh > 0.0f ? 32.0f / sh : 0.0f;
  float x = pointer.x + dx, y = pointer.y + dy;
  // A tip that would cross the right or bottom edge flips to the other side of the pointer. With
  // pointer.x 0.9, width 0.2 and dx 0.025, the right end would be 1.125, so x becomes 0.675. The
  // clamps below then keep the start on screen if there is no room on that side either.
  if (x + size.x > 1.0f) x = pointer.x - size.x - dx;
  if (y + size.y > 1.0f) y = pointer.y - size.y - dy;
  if (x < 0.0f) x = 0.0f;
  if (y < 0.0f) y = 0.0f;
  tip.SetPosition(math::Vec2(x, y));
}

// Draws from back to front: the panels, each followed by its own overlay, then the tips, the
// dragged widget and last the cursor. A panel's overlay thus covers that panel but not the panels
// in front of it.
void UIManager::Render() {
  if (!shown) return;
  Busy busy(*this);
  panelsDrawn = 0;
  widgetsDrawn = 0;
  ProfileScope profile("UI");
  for (size_t i = 0; i < panels_.size(); ++i) {
    UIWidget* panel = panels_[i].get();
    if (!panel->visible) continue;
    panel->Render(false);
    panel->RenderOverlay();
    ++panelsDrawn;
  }
  if (tipsPanel_) {
    tipsPanel_->Render(false);
    tipsPanel_->RenderOverlay();
  }
  if (UIWidget* dragged = GetDragTarget()) dragged->Render(true);
  if (customCursor) {
    if (!cursorLoaded_) {
      // Set before the load, so a missing image is not looked for again every frame.
      cursorLoaded_ = true;
      cursor_.LoadImage("Cursor.png");
    }
    cursor_.SetRect(math::Vec2(pointer.x + cursorOffset.x, pointer.y + cursorOffset.y), cursorSize, 0.0f, 1.0f,
                    0xFFFFFFFFu);
    cursor_.Render();
  }
}

// ---- input ----

template <typename Fn>
bool UIManager::OfferToPanels(Fn&& fn) {
  // Goes from front to back and stops at the first panel whose fn returns true. Handlers may
  // remove panels, hence the second check: if the handler at index 4 of five leaves two panels,
  // indexes 3 and 2 are skipped and the walk goes on at 1.
  for (size_t i = panels_.size(); i-- > 0;) {
    if (i >= panels_.size()) continue;
    if (fn(*panels_[i])) return true;
  }
  return false;
}

// The captured widget comes first, then an open list that must close, then the text being edited,
// then the panels. A capture that is not hit and is not an open list lets the press through to the
// others.
void UIManager::OnButtonDown(const input::MouseButton& button, const math::Vec2& point) {
  if (!shown) return;
  Busy busy(*this);
  const bool right = button.button == 1;
  pressClosedList_ = false;
  if (UIWidget* captured = LiveCaptured()) {
    if (captured->HitTest(point)) {
      captured->OnButtonDown(point, right);
      return;
    }
    // A press outside an open list only closes it: the widget behind never sees the press.
    if (auto* list = dynamic_cast<UIDropDown*>(captured); list && list->IsOpen()) {
      list->Close();
      SetCaptured(nullptr);
      // The rest of this click must be ignored too: OnButtonHeld and OfferButtonUp test this flag,
      // so the widget behind the list gets no release without a press.
      pressClosedList_ = true;
      return;
    }
  }
  if (UIText* edit = GetEditText(); edit && edit->HitTest(point)) {
    edit->PlaceCaret(point);
    return;
  }
  OfferToPanels([&](UIWidget& p) { return p.OnButtonDown(point, right); });
}

void UIManager::OnDoubleClick(const input::MouseButton& button, const math::Vec2& point) {
  Busy busy(*this);
  const bool right = button.button == 1;
  if (UIWidget* captured = LiveCaptured(); captured && captured->HitTest(point)) {
    captured->OnDoubleClick(point, right);
    return;
  }
  if (UIText* edit = GetEditText(); edit && edit->HitTest(point)) {
    edit->SelectAll();
    return;
  }
  OfferToPanels([&](UIWidget& p) { return p.OnDoubleClick(point, right); });
}

void UIManager::OnButtonUp(const input::MouseButton& button, const math::Vec2& point) {
  // Routing is a separate method because it returns early in several places, and the release of a
  // dragged window below must happen in each of those cases.
  OfferButtonUp(button, point);
  // A window dragged by its handle stays where the button came up, even when the whole drag fell
  // between two frames.
  if (button.button == 0) UIDragWidget::Release(point);
}

void UIManager::OfferButtonUp(const input::MouseButton& button, const math::Vec2& point) {
  if (!shown) return;
  if (pressClosedList_) {
    // Used up by one release, so the next click is routed normally.
    pressClosedList_ = false;
    return;
  }
  Busy busy(*this);
  const bool right = button.button == 1;
  if (UIWidget* captured = LiveCaptured(); captured && captured->HitTest(point)) {
    captured->OnButtonUp(point, right);
    return;
  }
  OfferToPanels([&](UIWidget& p) { return p.OnButtonUp(point, right); });
}

void UIManager::OnButtonHeld(const input::MouseButton& button, const math::Vec2& point) {
  Busy busy(*this);
  const bool right = button.button == 1;
  if (UIWidget* tip = GetTipWidget()) tip->SetIsVisible(false);
  tipWidget_ = WidgetHandle();
  tipName.clear();
  // Tested only after the tip is dismissed, so holding the button hides the tip even when the
  // press closed a list.
  if (pressClosedList_) return;
  if (UIWidget* captured = LiveCaptured(); captured && captured->HitTest(point)) {
    captured->OnButtonHeld(point, right);
    return;
  }
  OfferToPanels([&](UIWidget& p) { return p.OnButtonHeld(point, right); });
}

void UIManager::OnRepeat(const input::MouseButton& button, const math::Vec2& point) {
  if (!shown) return;
  Busy busy(*this);
  const bool right = button.button == 1;
  if (UIWidget* captured = LiveCaptured(); captured && captured->HitTest(point)) {
    captured->OnButtonRepeat(point, right);
    return;
  }
  OfferToPanels([&](UIWidget& p) { return p.OnButtonRepeat(point, right); });
}

void UIManager::OnHover(const math::Vec2& point) {
  if (!shown) return;
  Busy busy(*this);
  OfferToPanels([&](UIWidget& p) {
    p.OnHover(point);
    // Returning false keeps the walk going, so each panel hears of the hover and not just the
    // frontmost.
    return false;
  });
}

void UIManager::OnWheel(int direction, const math::Vec2& point) {
  if (!shown) return;
  Busy busy(*this);
  if (UIWidget* captured = LiveCaptured(); captured && captured->HitTest(point)) {
    captured->OnWheel(point, direction);
    return;
  }
  OfferToPanels([&](UIWidget& p) { return p.OnWheel(point, direction); });
}

void UIManager::OnDrag(const math::Vec2& start, const math::Vec2& point) {
  if (!shown) return;
  Busy busy(*this);
  // The test uses where the drag began, not where the pointer is now, so a selection goes on when
  // the pointer leaves the text.
  if (UIText* edit = GetEditText(); edit && edit->HitTest(start)) {
    edit->DragSelect(start, point);
    return;
  }
  if (UIWidget* dragged = GetDragTarget()) {
    dragged->OnDrag(start, point);
    return;
  }
  OfferToPanels([&](UIWidget& p) { return p.OnDrag(start, point); });
}

void UIManager::OnDrop(const math::Vec2& start, const math::Vec2& point) {
  if (!shown) return;
  Busy busy(*this);
  UIWidget* dragged = GetDragTarget();
  // Each panel is told of the drop, with dragged null when nothing was being dragged.
  OfferToPanels([&](UIWidget& p) {
    p.OnDrop(start, point, dragged);
    return false;
  });
  // The drop scripts may have deleted the dragged widget: look it up again.
  dragged = GetDragTarget();
  if (dragged && !dragged->FireEvent(kEventDrop)) {
    // The event's own script may also have deleted the widget, so it is looked up once more before
    // being moved.
    if ((dragged = GetDragTarget())) {
      math::Vec2 back = dragStart;
      if (UIWidget* parent = dragged->GetParent())
        back = math::Vec2(back.x - parent->GetPosition().x, back.y - parent->GetPosition().y);
      dragged->SetPosition(back);
    }
  }
  drag_ = WidgetHandle();
}

void UIManager::OnMove(const math::Vec2& from, const math::Vec2& to) {
  // Comes before the test of shown, so a window being dragged follows the pointer whatever happens
  // to the rest of the move.
  UIDragWidget::FollowPointer(to);
  if (!shown) return;
  Busy busy(*this);
  if (UIWidget* captured = LiveCaptured(); captured && captured->HitTest(to)) {
    captured->OnMouseMove(from, to);
    return;
  }
  pointer = to;
  // A widget the walk below does not reach (its panel hidden or behind a blocking one, a sibling in
  // front taking the move) is not under the pointer: it must not stay lit until the pointer passes
  // over it again, nor fire its mouse-off again at every move.
  for (const auto& panel : panels_) ForgetPointer(*panel);
  // A visible panel with BlockAll under the pointer hides everything behind it.
  auto walk = [&](auto&& fn) {
    for (size_t i = panels_.size(); i-- > 0;) {
      if (i >= panels_.size()) continue;
      UIWidget* panel = panels_[i].get();
      if (!panel->visible) continue;
      fn(*panel);
      if (panel->blockAll && panel->HitTest(to)) break;
    }
  };
  // The three passes must stay apart and in this order: the first updates what the pointer is
  // over, the second handles the widgets it left, and the third those it is over. That way leaving
  // is complete across all panels before anything is entered.
  walk([&](UIWidget& p) { p.OnMouseMove(from, to); });
  walk([&](UIWidget& p) { p.ProcessMouseOff(); });
  UIWidget* previousTip = GetTipWidget();
  if (previousTip) HideTipsExcept(previousTip);
  // Cleared just before the mouse-over pass and read just after it, so a name found below was set
  // during that pass. If it stays empty or matches no tip, the previous tip is hidden at the end.
  tipName.clear();
  tipWidget_ = WidgetHandle();
  walk([&](UIWidget& p) { p.ProcessMouseOver(); });
  UIWidget* tip = nullptr;
  if (tipsPanel_ && !tipName.empty()) tip = tipsPanel_->GetWidgetByName(tipName);
  // The scripts above may have replaced the tips panel.
  previousTip = ResolveWidget(previousTip ? previousTip->GetHandle() : WidgetHandle());
  if (tip) {
    tipWidget_ = tip->GetHandle();
    // Restarts the countdown on every move. A tip that stays the same remains visible, so PlaceTip
    // moves it without fitting its text again.
    tipDuration = tipRemaining = 0.0f;
    if (tip == previousTip) {
      HideTipsExcept(tip);
    } else {
      // One line per new tip: four lines each time the pointer crosses a widget buried the log.
      LOG_COMMENT("TIP: new tip set. Name = " << tip->GetName() << "; TIP: m_CurTipID = " << tipName
                                               << "; TIP: tips panel children count = " << tipsPanel_->ChildCount()
                                               << "; TIP: tips panel name = " << tipsPanel_->GetName());
    }
  }
  if (previousTip && previousTip != tip) previousTip->SetIsVisible(false);
}

// Null for keep hides every tip.
void UIManager::HideTipsExcept(const UIWidget* keep) {
  if (!tipsPanel_) return;
  for (size_t i = 0; i < tipsPanel_->ChildCount(); ++i) {
    UIWidget* child = tipsPanel_->ChildAt(i);
    if (child != keep) child->SetIsVisible(false);
  }
}

void UIManager::OnKeyDown(const input::KeyInfo& key) {
  if (!shown) return;
  Busy busy(*this);
  // Beyond the edit text, keys also go to the captured widget first (an open drop-down takes its
  // keys before any edit text) and last to the focus widget: an addition of ours, so a widget
  // offered a key here must leave alone keys a screen may use for itself.
  if (UIWidget* captured = LiveCaptured(); captured && captured->OnKey(key.code)) return;
  if (EditWidgetUsable()) {
    // The key ends here even if the text has no use for it; the focus widget gets keys only while
    // no edit text is usable.
    GetEditText()->OnKey(key.code);
    return;
  }
  if (UIWidget* focus = GetFocus(); focus && focus->GetIsActive()) focus->OnKey(key.code);
}

void UIManager::OnChar(uint32_t code) {
  // Codes below 32 are control characters such as Backspace (8) and Enter (13); editing keys reach
  // the text through OnKeyDown instead.
  if (!shown || code < 32 || !EditWidgetUsable()) return;
  Busy busy(*this);
  GetEditText()->OnChar(code);
}

void UIManager::OnKeyUp(const input::KeyInfo& key) {
  if (!shown) return;
  int32_t event = -1;
  switch (key.code) {
    case input::key::Tab: event = kEventTabKey; break;
    case input::key::Up: event = kEventUpKey; break;
    case input::key::Down: event = kEventDownKey; break;
    default: return;
  }
  if (!EditWidgetUsable()) return;
  Busy busy(*this);
  // A text element edited without a widget has nothing to fire the event on, so the release is
  // ignored.
  if (UIWidget* widget = GetEditWidget()) widget->FireEvent(event);
}

void UIManager::EnableInput(bool flag) {
  // These flags belong to the listener classes, not to one object, so the switch also affects
  // input listeners other than this manager.
  input::KeyboardListener::enabled = flag;
  input::MouseListener::enabled = flag;
}

bool UIManager::IsOverPanel(const math::Vec2& point) const {
  if (!shown) return false;
  for (size_t i = panels_.size(); i-- > 0;)
    if (panels_[i]->GetIsActive() && panels_[i]->IsInteractiveAt(point)) return true;
  return false;
}

bool UIManager::HasActiveAnimation() const {
  for (const auto& panel : panels_)
    if (panel->HasAnimation()) return true;
  return false;
}

void UIManager::ExecuteScript(const std::string& text) {
  // Without an active console the text is dropped silently.
  if (console::Console* console = console::Console::Active()) console->Do(text);
}

void UIManager::SetAudio(audio::Audio* player) {
  // Kept as a raw pointer, so the player must outlive its use here or be replaced by null, which
  // makes PlaySound do nothing.
  audio_ = player;
  UIText::SetAudio(player);
}

void UIManager::PlaySound(const std::string& name) {
  if (audio_) audio_->PlaySoundEvent(name, 0.0f);
}

// ---- texts ----

void UIManager::RefreshTexts() {
  for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->RefreshText();
  // The loop runs over a copy and resolves each handle when its turn comes, so a refresh may
  // register, unregister or delete elements.
  for (TextHandle h : TextElements())
    if (UIText* text = ResolveText(h)) text->Refresh();
  if (tipsPanel_) tipsPanel_->RefreshText();
}

void UIManager::RefreshFonts() {
  for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->RefreshFont();
  for (TextHandle h : TextElements())
    if (UIText* text = ResolveText(h)) text->SetFont(text->fontName);
  if (tipsPanel_) tipsPanel_->RefreshFont();
}

void UIManager::RegisterTextElement(UIText* text) {
  if (!text) return;
  const TextHandle h = text->GetHandle();
  // Registering twice has no effect, so an element is refreshed once per pass. The list holds
  // handles and owns nothing.
  if (std::find(textElements_.begin(), textElements_.end(), h) == textElements_.end()) textElements_.push_back(h);
}

void UIManager::UnregisterTextElement(UIText* text) {
  if (!text) return;
  textElements_.erase(std::remove(textElements_.begin(), textElements_.end(), text->GetHandle()), textElements_.end());
}

std::vector<TextHandle> UIManager::TextElements() {
  // Elements deleted without being unregistered are weeded out here, each time the list is asked
  // for.
  textElements_.erase(std::remove_if(textElements_.begin(), textElements_.end(),
                                     [](TextHandle h) { return ResolveText(h) == nullptr; }),
                      textElements_.end());
  return textElements_;
}

void UIManager::AddReplaceWord(const std::string& name, const std::string& value) {
  // The words are held by TextVariables and not by the manager, so Clear leaves them in place.
  TextVariables::Instance().Set(name, value);
}

}  // namespace ui
