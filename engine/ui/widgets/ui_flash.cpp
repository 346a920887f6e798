// ui::UIFlashWidget: the movie made, advanced, drawn, saved and reloaded after a device reset.
#include "engine/ui/widgets/ui_flash.h"

#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/render/flash_movie.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "platform/swf/player.h"

namespace ui {

// Holds at most one movie and passes playing, drawing and looping on to it. The constructor has
// the manager create its flash driver before a clip can be set. SetFlashClip replaces movie_ and
// clip_ together, and clip_ is the name that saving and the device reset rely on.
UIFlashWidget::UIFlashWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {
  type = kTypeFlash;
  UIManager& manager = GetUIMan();
  manager.flashEnabled = true;
  manager.CreateFlashDriver();
}

UIFlashWidget::~UIFlashWidget() = default;

UIFlashWidget* UIWidget::GetFlashWidgetByName(std::string_view name) {
  // Null when GetWidgetOfType finds nothing, since dynamic_cast passes null through. The cast
  // needs the complete UIFlashWidget type.
  return dynamic_cast<UIFlashWidget*>(GetWidgetOfType(name, kTypeFlash));
}

bool UIFlashWidget::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  SetFlashClip(script::GetString(table, "FlashMovie", ""));
  // The loop flag lives in the movie, so the clip must be set first; without a movie SetLoop drops
  // the value.
  SetLoop(script::GetBool(table, "Looping", false));
  return true;
}

void UIFlashWidget::SetFlashClip(const std::string& file) {
  // A movie that did not load has no file name of its own; the empty name always removes it.
  if (movie_ && !file.empty() && movie_->FileName() == file) {
    LOG_WARNING("Trying to re-set the file. Reset instead?");
    Reset();
    return;
  }
  movie_.reset();
  clip_.clear();
  if (file.empty()) return;
  movie_ = std::make_unique<FlashMovie>();
  movie_->Load(file);
  // Load's outcome is not consulted, so the name is kept for saving and for a later reload even if
  // the file did not load.
  clip_ = file;
}

void UIFlashWidget::Reset() {
  if (movie_ && movie_->Movie()) movie_->Movie()->GotoFrame(0);
}

void UIFlashWidget::SetLoop(bool flag) {
  if (movie_) movie_->looping = flag;
}

bool UIFlashWidget::IsLooping() const { return movie_ && movie_->looping; }

bool UIFlashWidget::IsPaused() const { return movie_ && movie_->paused; }

void UIFlashWidget::PauseClip(bool flag) {
  if (movie_) movie_->paused = flag;
}

bool UIFlashWidget::Tick(float dt) {
  if (!active) return false;
  const bool result = UIWidget::Tick(dt);
  // The movie advances even when the base tick returns false; only an inactive widget stops it.
  if (movie_) movie_->Update(dt);
  return result;
}

bool UIFlashWidget::Render(bool force) {
  UIManager& manager = GetUIMan();
  if (!force && (!visible || manager.GetDragTarget() == this)) return false;
  if (movie_) movie_->Display(GetPosition(), GetSize());
  ++manager.widgetsDrawn;
  for (size_t i = 0; i < ChildCount(); ++i)
    if (UIWidget* child = ChildAt(i)) child->Render(false);
  return true;
}

void UIFlashWidget::OnDeviceReset() {
  if (movie_) {
    // The movie's bitmaps were made by the handlers that went with the reset.
    const bool looping = movie_->looping, paused = movie_->paused;
    // A copy, because SetFlashClip takes a reference and clears clip_. Dropping the old movie
    // first also keeps SetFlashClip from merely rewinding it as the same file.
    const std::string file = clip_;
    movie_.reset();
    clip_.clear();
    SetFlashClip(file);
    if (movie_) {
      movie_->looping = looping;
      movie_->paused = paused;
    }
  }
  UIWidget::OnDeviceReset();
}

std::unique_ptr<UIWidget> UIFlashWidget::Clone() {
  auto copy = std::make_unique<UIFlashWidget>(GetParent(), NextCloneName());
  CopyTo(*copy);
  return copy;
}

bool UIFlashWidget::SaveSpecific(WriteLua& writer) {
  // Without a movie neither key is written, and Load then falls back to an empty name and no
  // looping.
  if (!movie_) return true;
  writer.WriteString("FlashMovie", clip_);
  writer.WriteInt("Looping", IsLooping() ? 1 : 0);
  return true;
}

}  // namespace ui
