// ui::UIWidget: tree, geometry, drawing, ticking and cloning.
#include "engine/ui/widgets/ui_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "engine/render/vertex_builders.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/image_loader.h"
#include "engine/sprites/ui_skin.h"
#include "engine/ui/widgets/ui_mover.h"
#include "engine/ui/widgets/widget_factory.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Never destroyed: the UI manager singleton may delete its widgets during static destruction,
// after a pool destroyed in the usual order would already be gone.
util::HandlePool<UIWidget>& Pool() {
  // The pool is built on first use, so a widget constructed while other statics are still being
  // set up already finds it.
  static auto* pool = new util::HandlePool<UIWidget>();
  return *pool;
}

// Shared by all clones in the process and incremented without a lock. It never goes back, so a
// deleted clone's number is not reused.
int32_t g_cloneCounter = 0;

// Widget names compare ignoring ASCII case: the index keys them folded.
std::string FoldedName(std::string_view name) { return ToUpperAscii(name); }

}  // namespace

UIWidget* ResolveWidget(WidgetHandle handle) { return Pool().Resolve(handle); }
size_t LiveWidgetCount() { return Pool().Count(); }

// Storing the parent does not link the widget: it enters the parent's children_ and name index
// only through LinkChild. Until then linked_ is false, although Depth and SetPosition already
// follow parent_.
UIWidget::UIWidget(UIWidget* parent, const std::string& name) : name_(name), parent_(parent) {
  handle_ = Pool().Add(this);
  text.SetOwner(this);
}

// A widget deleted through its owner had its handle released by MarkDying. The release here serves
// widgets destroyed directly, such as a clone that was never linked.
UIWidget::~UIWidget() {
  Pool().Release(handle_);
  // Movers touch their widget as they go, so they go while it is whole.
  DeleteMovers();
  // DeleteMovers parks a running mover here for the next Tick to free. No further Tick will come,
  // so the list is emptied now.
  retiredMovers_.clear();
  // Children go first, while this widget is still whole for anything they ask of it.
  childNames_.clear();
  while (!children_.empty()) children_.pop_back();
}

// Ends the handles of the whole subtree while its memory stays valid, so code still running inside
// one of these widgets can return normally. The manager is told only if it already exists, so
// teardown does not create one.
void UIWidget::MarkDying() {
  dying_ = true;
  Pool().Release(handle_);
  if (UIManager* manager = UIManager::Existing()) manager->OnWidgetGoing(this);
  for (auto& child : children_) child->MarkDying();
}

// Position is relative to the parent, as in SetPosition. Calling this on a linked widget is
// allowed: the parent's name index is corrected along with the name.
bool UIWidget::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  SetPosition(position);
  SetSize(size);
  uv1 = math::Vec2(0.0f, 0.0f);
  uv2 = math::Vec2(1.0f, 1.0f);
  SetColor(1.0f, 1.0f, 1.0f, 1.0f);
  rotation = 0.0f;
  // The old name must be kept, because it is the key under which the parent's index still holds
  // this widget.
  const std::string oldName = name_;
  name_ = name;
  ReindexName(oldName);
  text.SetFont(GetUIMan().defaultFontName);
  SetWideText(u"");
  active = true;
  for (int32_t i = 0; i < 3; ++i) {
    images[i].uvMin = uv1;
    images[i].uvMax = uv2;
  }
  sourceFile = "unknown";
  return true;
}

// ---- tree ----

int32_t UIWidget::Depth() const {
  // Counts parent_ links, so a widget built with a parent but not yet linked already reports its
  // future depth.
  int32_t depth = 0;
  for (const UIWidget* p = parent_; p; p = p->parent_) ++depth;
  return depth;
}

int32_t UIWidget::Height() const {
  int32_t tallest = 0;
  for (const auto& child : children_) tallest = std::max(tallest, child->Height());
  return tallest + 1;
}

// Returns the first reason that applies; the null test has to come first because the others read
// the child. Names clash regardless of ASCII case, so "Ok" is refused beside "OK". For depth, a
// leaf added to a widget at depth 62 gives 62 + 1 + 1 = 64 and passes, while at depth 63 it gives
// 65 and is refused.
const char* UIWidget::RefuseChild(const UIWidget* child) const {
  if (!child) return "no widget";
  if (child->name_.empty()) return "no name";
  if (child->linked_) return "already linked";
  for (const UIWidget* p = this; p; p = p->parent_)
    if (p == child) return "it is this widget or one of its ancestors";
  if (GetChild(child->name_)) return "a sibling has that name";
  if (Depth() + 1 + child->Height() > kMaxTreeDepth) return "the tree would be too deep";
  return nullptr;
}

// Takes ownership whether or not it succeeds, so a caller must not use its pointer after false. A
// refused child loses its handles at once and is handed to the manager to free later.
bool UIWidget::LinkChild(std::unique_ptr<UIWidget> child, size_t at) {
  if (const char* why = RefuseChild(child.get())) {
    LOG_WARNING("Widget " << (child ? child->name_ : std::string()) << " not added to " << name_ << ": " << why);
    if (child) {
      child->MarkDying();
      GetUIMan().DeleteLater(std::move(child));
    }
    return false;
  }
  child->parent_ = this;
  child->linked_ = true;
  if (at > children_.size()) at = children_.size();
  // The index entry needs the raw pointer, so it is made before the next statement moves the child
  // away.
  childNames_.emplace(FoldedName(child->name_), child.get());
  children_.insert(children_.begin() + static_cast<ptrdiff_t>(at), std::move(child));
  return true;
}

bool UIWidget::AddChild(std::unique_ptr<UIWidget> child) { return LinkChild(std::move(child), children_.size()); }

// A sibling name overrides atFront: with children A, B and C, naming "b" inserts at index 1
// whatever the flag says, and an unknown name appends.
bool UIWidget::InsertChild(std::unique_ptr<UIWidget> child, bool atFront, const std::string& sibling) {
  size_t at = atFront ? 0 : children_.size();
  if (!sibling.empty()) {
    at = children_.size();
    for (size_t i = 0; i < children_.size(); ++i) {
      if (EqualsIgnoreCase(children_[i]->name_, sibling)) {
        at = i;
        break;
      }
    }
  }
  return LinkChild(std::move(child), at);
}

ptrdiff_t UIWidget::IndexOf(const UIWidget* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<ptrdiff_t>(i);
  return -1;
}

// Clears linked_ so that the widget can be linked again, but leaves parent_ pointing at the old
// parent until LinkChild or SetParent changes it.
std::unique_ptr<UIWidget> UIWidget::TakeChild(UIWidget* child) {
  const ptrdiff_t i = child ? IndexOf(child) : -1;
  if (i < 0) return nullptr;
  // Moved out before the erase, which would otherwise destroy the widget along with its slot.
  std::unique_ptr<UIWidget> taken = std::move(children_[static_cast<size_t>(i)]);
  children_.erase(children_.begin() + i);
  const auto entry = childNames_.find(FoldedName(taken->name_));
  if (entry != childNames_.end() && entry->second == taken.get()) childNames_.erase(entry);
  taken->linked_ = false;
  return taken;
}

bool UIWidget::DeleteChild(UIWidget* child) {
  std::unique_ptr<UIWidget> taken = TakeChild(child);
  if (!taken) return false;
  taken->MarkDying();
  GetUIMan().DeleteLater(std::move(taken));
  return true;
}

// Renaming a child takes it out and links it again, which moves it to the end of its siblings,
// where it is drawn last and hit first. Changing only the case of its own name is allowed, since
// the lookup then finds this same widget.
bool UIWidget::RenameWidget(const std::string& newName) {
  if (newName.empty()) return false;
  if (parent_) {
    UIWidget* parent = parent_;
    // A sibling already holds the name: the widget keeps its old one rather than being lost.
    if (UIWidget* other = parent->GetChild(newName); other && other != this) {
      LOG_WARNING("Widget " << name_ << " not renamed to " << newName << ": a sibling has that name");
      return false;
    }
    std::unique_ptr<UIWidget> self = parent->TakeChild(this);
    // The parent is set but does not hold this widget, as with a fresh clone. There is no index
    // entry to move, so only the name changes.
    if (!self) {
      name_ = newName;
      return true;
    }
    // The name changes while the widget is detached: TakeChild needed the old one to find the
    // index entry, and LinkChild files the new one.
    name_ = newName;
    return parent->LinkChild(std::move(self), parent->children_.size());
  }
  name_ = newName;
  if (linked_) GetUIMan().PushPanelToFront(this);
  return true;
}

UIWidget* UIWidget::GetRoot() {
  UIWidget* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

void UIWidget::CollectChildren(std::vector<UIWidget*>& out) const {
  for (const auto& child : children_) out.push_back(child.get());
}

// Looks at direct children only, by hash; GetWidgetByName is the one that searches the whole
// subtree.
UIWidget* UIWidget::GetChild(std::string_view name) const {
  const auto entry = childNames_.find(FoldedName(name));
  return entry == childNames_.end() ? nullptr : entry->second;
}

// Does nothing when the folded names are equal, because the key is then still right. The old entry
// is erased only if it points to this widget, so a sibling's entry is never removed.
void UIWidget::ReindexName(const std::string& oldName) {
  if (!parent_ || !linked_ || FoldedName(oldName) == FoldedName(name_)) return;
  auto& names = parent_->childNames_;
  const auto entry = names.find(FoldedName(oldName));
  if (entry != names.end() && entry->second == this) names.erase(entry);
  names.emplace(FoldedName(name_), this);
}

// Depth first, starting with this widget and then the children in order. When a name occurs in
// several branches, the earliest branch wins, even over a shallower match in a later one.
UIWidget* UIWidget::GetWidgetByName(std::string_view name) {
  if (EqualsIgnoreCase(name_, name)) return this;
  for (size_t i = 0; i < children_.size(); ++i)
    if (UIWidget* found = children_[i]->GetWidgetByName(name)) return found;
  return nullptr;
}

UIWidget* UIWidget::GetWidgetByNameF(const char* format, ...) {
  // A formatted name longer than 1023 characters is cut to fit, and the cut name is what gets
  // searched for.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return GetWidgetByName(buffer);
}

// Checks the type of the first name match only; it does not go on to look for a later widget with
// the same name and the wanted type.
UIWidget* UIWidget::GetWidgetOfType(std::string_view name, int32_t wanted) {
  UIWidget* w = GetWidgetByName(name);
  return w && w->type == wanted ? w : nullptr;
}

// Walks the children backwards because Render draws them forwards, so the topmost one is found
// first. Children are tried before this widget's own rectangle, so one that sticks out of its
// parent can still be found.
UIWidget* UIWidget::FindWidgetAt(const math::Vec2& point) {
  if (!visible) return nullptr;
  for (size_t i = children_.size(); i-- > 0;) {
    // Guards against the list having shrunk during an earlier iteration, since HitTest is virtual.
    if (i >= children_.size()) continue;
    if (UIWidget* found = children_[i]->FindWidgetAt(point)) return found;
  }
  return HitTest(point) ? this : nullptr;
}

// A tab stop is a widget with a non-empty next. GetIsActive looks up through the ancestors too, so
// a hidden or inactive parent yields null even when this widget itself is active.
UIWidget* UIWidget::FindFirstTabStop() {
  if (!GetIsActive()) return nullptr;
  if (!next.empty()) return this;
  for (size_t i = 0; i < children_.size(); ++i)
    if (UIWidget* found = children_[i]->FindFirstTabStop()) return found;
  return nullptr;
}

bool UIWidget::GetIsActive() const {
  for (const UIWidget* w = this; w; w = w->parent_)
    if (!w->active || !w->visible) return false;
  return true;
}

bool UIWidget::IsVisibleInTree() const {
  for (const UIWidget* w = this; w; w = w->parent_)
    if (!w->visible) return false;
  return true;
}

// The widget itself counts only if it has an image and either blocks all events or has a left
// click or release script; handlers set in code are not consulted. A hidden widget rules out its
// whole subtree.
bool UIWidget::IsInteractiveAt(const math::Vec2& point) {
  if (!visible) return false;
  if (HitTest(point) && HasImage() &&
      (blockAll || !scripts_[kEventLmbClick].empty() || !scripts_[kEventLmbRelease].empty()))
    return true;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->IsInteractiveAt(point)) return true;
  return false;
}

// The base only forwards the value, and an inactive widget stops it for its subtree. Results from
// children are ignored and false is returned in every case.
bool UIWidget::PassToChildren(int32_t value) {
  if (!active) return false;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->PassToChildren(value);
  return false;
}

void UIWidget::OnDeviceReset() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->OnDeviceReset();
}

void UIWidget::LoadChildren(const luakit::Object& table, int32_t depth) {
  const luakit::Object children = script::GetField(table, "Children");
  if (!children.IsTable()) return;
  // Lua arrays start at 1. An entry that cannot be built is skipped and the rest still load.
  for (int j = 1; j <= children.GetLength(); ++j) {
    std::unique_ptr<UIWidget> child = CreateWidgetFromTableAt(children.GetByIndex(j), this, depth + 1);
    if (!child) {
      LOG_WARNING("Unable to create child!");
      continue;
    }
    // A refused child (a name a sibling has) is logged and deleted by AddChild, never left orphaned.
    AddChild(std::move(child));
  }
}

// ---- geometry and look ----

math::Vec2 UIWidget::GetRelativePosition() const {
  // position_ is held in screen coordinates, not as an offset, so the relative position is worked
  // out on demand: a child at x 0.5 in a parent at 0.2 gives 0.3.
  if (!parent_) return position_;
  return math::Vec2(position_.x - parent_->position_.x, position_.y - parent_->position_.y);
}

// Converts to screen coordinates and carries the subtree along. With a parent at x 0.1, moving
// from 0.25 to relative 0.2 gives 0.3; a child at 0.35 had offset 0.1, so its own call puts it at
// 0.1 + 0.3 = 0.4.
void UIWidget::SetPosition(const math::Vec2& relative) {
  const math::Vec2 old = position_;
  position_ = relative;
  if (parent_) position_ = math::Vec2(relative.x + parent_->position_.x, relative.y + parent_->position_.y);
  text.SetLayoutRect(position_, size_);
  // Each child keeps its offset from this widget; a widget class may place its children itself.
  for (size_t i = 0; i < children_.size(); ++i) {
    UIWidget* child = children_[i].get();
    // The offset is measured from the old position, while the child's call adds the new one, so
    // position_ must already be updated here.
    child->SetPosition(math::Vec2(child->position_.x - old.x, child->position_.y - old.y));
  }
}

// Takes a screen point, despite the name, and subtracts the parent's position because SetPosition
// adds it back.
void UIWidget::SetPositionRelativeToParent(const math::Vec2& screen) {
  math::Vec2 p = screen;
  if (parent_) p = math::Vec2(screen.x - parent_->position_.x, screen.y - parent_->position_.y);
  SetPosition(p);
}

void UIWidget::SetSize(const math::Vec2& size) {
  size_ = size;
  text.SetLayoutRect(position_, size_);
}

void UIWidget::SetColor(float r, float g, float b, float a) { colour = PackColor(r, g, b, a); }

void UIWidget::SetTextColor(float r, float g, float b, float a) { text.color = PackColor(r, g, b, a); }

// Follows the same fallback as Render: a skin, then the image of the current state, then image 0.
// A state outside the image range is tolerated and falls through to image 0.
bool UIWidget::HasImage() const {
  if (skin_) return true;
  if (state >= 0 && state < kImageCount && images[state].HasImage()) return true;
  return images[0].HasImage();
}

void UIWidget::SetText(const std::string& utf8) { SetWideText(Utf8ToWide(utf8)); }

void UIWidget::SetWideText(std::u16string_view value) {
  text.SetOwner(this);
  text.SetLayoutRect(position_, size_);
  text.SetText(value);
}

void UIWidget::AppendText(const std::string& utf8) { AppendWideText(Utf8ToWide(utf8)); }
void UIWidget::AppendWideText(std::u16string_view value) { text.AppendText(value); }

void UIWidget::RefreshText() {
  text.Refresh();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshText();
}

void UIWidget::ReloadImages() {
  for (UISprite& image : images) image.ReloadImage();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->ReloadImages();
}

void UIWidget::RefreshFont() {
  text.SetFont(text.fontName);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshFont();
}

std::string UIWidget::GetText() const { return WideToUtf8(text.shownText); }
std::string UIWidget::GetRawText() const { return WideToUtf8(text.sourceText); }

void UIWidget::SetCanEdit(bool flag) {
  text.editable = flag;
  text.wordFilter = flag;
}

void UIWidget::SetSkinImage(int32_t index, const std::string& file) {
  if (index < 0 || index >= kImageCount) return;
  images[index].LoadImage(file);
  if (useMask) images[index].CreateMask();
}

void UIWidget::SetAllImage(const std::string& file) {
  for (int32_t i = 0; i < 3; ++i) SetSkinImage(i, file);
}

void UIWidget::SetSkinElement(const std::string& skinName) {
  // Dropped first, so an empty name simply removes the skin.
  skin_.reset();
  if (!skinName.empty()) skin_ = UISkinElement::Create(skinName);
}

// The first loaded image speaks for the whole widget; CopyTo applies this single value to every
// image of a clone.
bool UIWidget::GetAdditive() const {
  for (const UISprite& image : images)
    if (image.HasImage()) return image.additive;
  return false;
}

void UIWidget::FitToRect(const math::Vec2& box) {
  if (!images[0].HasImage()) return;
  const math::Vec2 own = images[0].GetSize(1.0f);
  // A zero box or a zero image has no shape to keep: the size stays as it is.
  if (!(own.x > 0.0f) || !(own.y > 0.0f) || !(box.x > 0.0f) || !(box.y > 0.0f)) return;
  // Scales by the tighter side to keep the image's proportions. An image of 0.4 by 0.2 in a box of
  // 0.2 by 0.2 compares 1 with 2, so width decides and the size becomes 0.2 by 0.1.
  if (own.y / box.y < own.x / box.x)
    size_ = math::Vec2(box.x, box.x / own.x * own.y);
  else
    size_ = math::Vec2(box.y / own.y * own.x, box.y);
}

void UIWidget::FitTextSize() {
  if (text.shownText.empty()) return;
  // A tall temporary height gives the layout room, while the current width still applies. The
  // final size is then taken from the measured text plus a small margin.
  size_.y = 1.0f;
  text.SetOwner(this);
  text.SetLayoutRect(position_, size_);
  // Copied because SetText takes a view, and a view of sourceText would refer to the very string
  // that the call replaces.
  const std::u16string source = text.sourceText;
  text.SetText(source);
  size_ = math::Vec2(text.textSize.x + 0.01f, text.textSize.y + 0.01f);
}

bool UIWidget::HasAnimation() const {
  if (!visible) return false;
  if (HasMovers()) return true;
  for (const auto& child : children_)
    if (child->HasAnimation()) return true;
  return false;
}

// ---- movers ----

void UIWidget::AddMover(std::unique_ptr<UIMover> mover) {
  if (mover) movers_.push_back(std::move(mover));
}

// Only marks the movers; the queue keeps them, so HasMovers stays true until Tick has swept them
// out.
void UIWidget::ClearMovers() {
  for (const auto& mover : movers_) {
    mover->runTime.remaining = -1.0f;
    mover->finished = true;
  }
}

void UIWidget::DeleteMovers() {
  // Taken out first, so that a mover's destructor sees an empty queue.
  std::vector<std::unique_ptr<UIMover>> going = std::move(movers_);
  // A moved-from vector is not guaranteed to be empty, so it is cleared explicitly.
  movers_.clear();
  for (auto& mover : going) {
    // Its Update is still on the call stack, so freeing it now would pull the object from under
    // running code. The other movers are destroyed when the local vector goes out of scope.
    if (mover.get() == runningMover_) retiredMovers_.push_back(std::move(mover));
  }
}

// ---- frame ----

bool UIWidget::Tick(float dt) {
  // A null runningMover_ means no mover's Update is on the stack for this widget. A Tick called
  // from inside a finish script finds it set and leaves the retired movers alone.
  if (!runningMover_) retiredMovers_.clear();
  for (size_t i = movers_.size(); i-- > 0;) {
    if (i >= movers_.size()) continue;
    UIMover* mover = movers_[i].get();
    if (mover->done && !mover->inScript && mover != runningMover_) {
      // Held in a local so that the mover is destroyed only after its slot is gone. Its destructor
      // may touch this widget, and it then sees a consistent queue.
      std::unique_ptr<UIMover> going = std::move(movers_[i]);
      movers_.erase(movers_.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  if (!movers_.empty() && !movers_.front()->done && movers_.front().get() != runningMover_) {
    // The mover stays alive through its Update even if its finish script empties the queue.
    UIMover* mover = movers_.front().get();
    // Saved and restored rather than reset to null, so that a nested Tick does not make the outer
    // mover look finished.
    UIMover* outer = runningMover_;
    runningMover_ = mover;
    mover->Update(dt);
    runningMover_ = outer;
    // A finished mover stays in the queue until the sweep of a later Tick, so the next one starts
    // no earlier than that.
    if (mover->done) {
      mover->runTime.remaining = -1.0f;
      mover->finished = true;
    }
  }
  // A hidden widget still advances its own movers, but its images and children stand still.
  if (!visible) return false;
  entered = left = false;
  if (state >= 0 && state < kImageCount && images[state].HasImage())
    images[state].Animate(dt);
  else
    images[0].Animate(dt);
  // The size is read again on each pass because a child's scripts may add or remove siblings. The
  // same index loop is used wherever children are called this way.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Tick(dt);
  return true;
}

bool UIWidget::Render(bool force) {
  UIManager& manager = GetUIMan();
  // The drag target is skipped in the ordinary pass and is drawn only by a forced call. Force is
  // not passed down: children are drawn with false, so hidden ones stay hidden.
  if (!force && (!visible || manager.GetDragTarget() == this)) return false;
  ++manager.widgetsDrawn;
  // Only the front mover affects drawing. PreRender and PostRender bracket everything drawn here,
  // and its two flags can suppress the image, or the text together with the children.
  UIMover* mover = movers_.empty() ? nullptr : movers_.front().get();
  if (mover) mover->PreRender();
  const bool drawImage = !mover || mover->drawsImage;
  if (drawImage && skin_) {
    // Skins know the three pointer states only.
    const int32_t skinState = state >= 0 && state < 3 ? state : 0;
    skin_->Draw(skinState, position_, size_, colour);
  } else if (drawImage) {
    UISprite* image = nullptr;
    if (state >= 0 && state < kImageCount && images[state].HasImage())
      image = &images[state];
    else if (images[0].HasImage())
      image = &images[0];
    if (image) {
      image->SetRect(position_, size_, rotation, scale, colour);
      image->Render();
    }
  }
  if (!mover || mover->drawsTextAndChildren) {
    text.Draw();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Render(false);
  }
  if (mover) mover->PostRender();
  return true;
}

// Draws an enlarged preview of image 0 at its native size, for a widget in state 1 whose overMode
// is 1 or 2. Children go first, so this widget's preview lies over theirs.
void UIWidget::RenderOverlay() {
  if (!visible || !active) return;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RenderOverlay();
  if (state != 1 || (overMode != 1 && overMode != 2) || !images[0].HasImage() || !g_graphics) return;
  const math::Vec2 native = images[0].GetNativeSize();
  const float w = native.x, h = native.y;
  const float sw = ScreenWidthPixels(), sh = ScreenHeightPixels();
  if (sw <= 0.0f || sh <= 0.0f) return;
  // Positions are fractions of the screen, so a margin of five pixels is divided by the screen
  // size: 0.005 on a width of 1000.
  const float mx = 5.0f / sw, my = 5.0f / sh;
  float x, y;
  if (overMode == 1) {
    x = 0.0025f - w / 2.0f;
    y = 0.0033333f - h / 2.0f;
  } else {
    x = position_.x + size_.x / 2.0f - w / 2.0f;
    y = position_.y + size_.y / 2.0f - h / 2.0f;
  }
  // With w 0.2, a margin of 0.005 and x 0.85, the right edge would be 1.05, so x becomes 0.795.
  // The left and top tests come last, so a preview larger than the screen keeps its top left
  // corner in view.
  if (x + w > 1.0f) x = 1.0f - w - mx;
  if (y + h > 1.0f) y = 1.0f - h - my;
  if (x < 0.0f) x = mx;
  if (y < 0.0f) y = my;
  ScreenVertex* out = GetVertexScratch();
  const int32_t count = BuildQuad(math::Vec2(x - mx, y - my), math::Vec2(w + 2.0f * mx, h + 2.0f * my),
                                  math::Vec2(0.0f, 0.0f), math::Vec2(0.0f, 0.0f), 0xAA88AA88u, out);
  g_graphics->SetTexture(0, nullptr);
  g_graphics->DrawArray(out, count, kPrimTriangleList);
  // Drawn from a copy, so the widget's own sprite keeps its rectangle, rotation and scale.
  UISprite preview = images[0];
  preview.SetRect(math::Vec2(x, y), math::Vec2(w, h), 0.0f, 1.0f, colour);
  preview.Render();
}

// The rectangle test includes its edges and ignores rotation and scale. With useMask the mask of
// the current state's image decides, then that of image 0; if neither has a mask, the rectangle
// alone is enough.
bool UIWidget::HitTest(const math::Vec2& point) {
  if (point.x < position_.x || point.x > position_.x + size_.x || point.y < position_.y ||
      point.y > position_.y + size_.y)
    return false;
  if (!useMask) return true;
  if (state >= 0 && state < kImageCount && images[state].HasImage() && images[state].HasMask()) {
    // The mask is tested against the sprite's own placement, which may be out of date if the
    // widget moved since it was last drawn.
    images[state].SetRect(position_, size_, rotation, scale, colour);
    return images[state].HitTestMask(point);
  }
  if (state != 0 && images[0].HasImage() && images[0].HasMask()) {
    images[0].SetRect(position_, size_, rotation, scale, colour);
    return images[0].HitTestMask(point);
  }
  return true;
}

// ---- cloning ----

void UIWidget::CopyTo(UIWidget& copy) const {
  // The copy knows its parent but is not linked to it. Movers, visible, overMode and the sound
  // flags are not copied and keep the values they have in the new widget.
  copy.parent_ = parent_;
  copy.state = state;
  copy.text = text;
  // The assignment above copies the whole text object, so the owner is set again to make it refer
  // to the clone.
  copy.text.SetOwner(&copy);
  copy.type = type;
  copy.tip = tip;
  copy.sourceFile = sourceFile;
  copy.over = over;
  copy.active = active;
  copy.canDrag = canDrag;
  copy.position_ = position_;
  copy.size_ = size_;
  copy.uv1 = uv1;
  copy.uv2 = uv2;
  copy.rotation = rotation;
  copy.scale = scale;
  copy.colour = colour;
  copy.entered = entered;
  copy.left = left;
  copy.blockAll = blockAll;
  copy.next = next;
  copy.text.underline = text.underline;
  // A multi-line text makes the clone editable and word-filtered even when the source is not
  // marked editable.
  copy.text.editable = text.editable || text.multiLine;
  copy.text.wordFilter = text.editable || text.multiLine;
  copy.text.maxLength = text.maxLength;
  copy.isPassword = isPassword;
  copy.text.password = isPassword;
  copy.useMask = useMask;
  const bool additive = GetAdditive();
  for (int32_t i = 0; i < kImageCount; ++i) {
    // Starts from an empty sprite and loads the image again from its file name, so an image
    // without a file name is left out of the clone.
    copy.images[i] = UISprite();
    if (!images[i].fileName.empty()) {
      copy.images[i].Create(images[i].fileName, images[i].uvMin, images[i].uvMax, additive);
      if (useMask) copy.images[i].CreateMask();
    }
    copy.images[i].additive = additive;
  }
  for (int32_t i = 0; i < kEventCount; ++i) {
    copy.scripts_[i] = scripts_[i];
    copy.handlers_[i] = handlers_[i];
  }
  // The skin has a single owner, so the clone builds its own from the skin's name.
  if (skin_) copy.SetSkinElement(skin_->SkinName());
}

// Gives Clone_0, Clone_1 and so on. Distinct names matter because LinkChild refuses a child whose
// name a sibling already has.
std::string UIWidget::NextCloneName() {
  char name[32];
  std::snprintf(name, sizeof(name), "Clone_%i", g_cloneCounter++);
  return name;
}

// Builds a plain UIWidget, so a derived class has to override this to get a copy of its own class.
// The result is unlinked and has no children.
std::unique_ptr<UIWidget> UIWidget::Clone() {
  auto copy = std::make_unique<UIWidget>(parent_, NextCloneName());
  CopyTo(*copy);
  return copy;
}

}  // namespace ui
