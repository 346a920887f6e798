// ui::UIMovieWidget: the clip's video made, advanced, drawn, saved and given back to the renderer.
#include "engine/ui/widgets/ui_movie.h"

#include <algorithm>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/render/avi.h"
#include "engine/render/graphics.h"
#include "engine/render/vertex_builders.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "platform/lua/script_kit.h"

namespace ui {

// Plays one clip as a widget's picture. SetClip obtains the video from the current renderer, Tick
// advances it and fires the clip-ended event, and Render draws its current frame under the
// children. The renderer can go away first and take the video with it, so the other methods reach
// the video through GetVideo and do nothing, or answer false, when it gives null. Loop and pause
// flags live in the video itself, so they are lost with it.
UIMovieWidget::UIMovieWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { type = kTypeMovie; }

UIMovieWidget::~UIMovieWidget() { DestroyVideo(); }

AVI* UIMovieWidget::GetVideo() const {
  // Compares addresses only: video_ may already be deleted, so it must not be dereferenced before
  // it is found in the list.
  if (!video_ || !g_graphics || g_graphics != graphics_) return nullptr;
  const std::vector<AVI*>& listed = g_graphics->Videos();
  return std::find(listed.begin(), listed.end(), video_) != listed.end() ? video_ : nullptr;
}

void UIMovieWidget::DestroyVideo() {
  // A video that went with its renderer is skipped here, but the fields below are still cleared.
  if (AVI* video = GetVideo()) g_graphics->DestroyAVI(video);
  video_ = nullptr;
  graphics_ = nullptr;
  clip_.clear();
  heldAtEnd_ = false;
}

UIMovieWidget* UIWidget::GetMovieWidgetByName(std::string_view name) {
  return dynamic_cast<UIMovieWidget*>(GetWidgetOfType(name, kTypeMovie));
}

bool UIMovieWidget::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  // The clip goes first: SetLoop writes into the video and has no effect without one.
  SetClip(script::GetString(table, "Clip", ""));
  SetLoop(script::GetBool(table, "Looping", true));
  return true;
}

void UIMovieWidget::SetClip(const std::string& file) {
  // A matching name is not enough: after a change of renderer clip_ still holds it, and the video
  // must then be created anew.
  if (GetVideo() && clip_ == file) {
    LOG_WARNING("Trying to re-set the file. Reset instead?");
    Reset();
    return;
  }
  DestroyVideo();
  if (file.empty() || !g_graphics) return;
  video_ = g_graphics->CreateAVI(file);
  if (!video_) return;
  graphics_ = g_graphics;
  clip_ = file;
}

void UIMovieWidget::Reset() {
  if (AVI* video = GetVideo()) {
    video->frameIndex = 0;
    heldAtEnd_ = false;
  }
}

void UIMovieWidget::SetLoop(bool flag) {
  if (AVI* video = GetVideo()) video->looping = flag;
}

bool UIMovieWidget::IsLooping() const {
  const AVI* video = GetVideo();
  return video && video->looping;
}

bool UIMovieWidget::IsPaused() const {
  const AVI* video = GetVideo();
  return video && video->paused;
}

void UIMovieWidget::PauseClip(bool flag) {
  if (AVI* video = GetVideo()) video->paused = flag;
}

bool UIMovieWidget::Tick(float dt) {
  const bool result = UIWidget::Tick(dt);
  AVI* video = GetVideo();
  if (!video) return result;
  const bool ended = video->Update(dt);
  bool report = false;
  if (ended) {
    // A clip held at its end reports the end at every due frame; scripts hear of it once.
    report = !heldAtEnd_;
    // With looping off, the first end reports and sets this, so the next one stays silent; with
    // looping on it stays false and each wrap reports.
    heldAtEnd_ = !video->looping;
  } else if (video->frameIndex != video->FrameCount() - 1) {
    // Between due frames Update can return false with the last frame still showing. Of 10 frames,
    // index 9 keeps the flag and index 0, after a rewind, clears it.
    heldAtEnd_ = false;
  }
  // The script may delete this widget (freed later) or change its clip: nothing follows it.
  if (report) FireEvent(kEventClipEnded);
  return result;
}

bool UIMovieWidget::Render(bool force) {
  UIManager& manager = GetUIMan();
  if (!force && (!visible || manager.GetDragTarget() == this)) return false;
  AVI* video = GetVideo();
  // A clip that did not load has no picture: nothing is drawn rather than a blank quad.
  if (video && video->TextureReady()) {
    ScreenVertex vertices[6];
    const int32_t count = BuildQuad(GetPosition(), GetSize(), uv1, uv2, colour, vertices);
    g_graphics->SetTexture(0, video);
    g_graphics->DrawArray(vertices, count, kPrimTriangleList);
  }
  // Counted, and the children drawn, even when the video had no picture.
  ++manager.widgetsDrawn;
  for (size_t i = 0; i < ChildCount(); ++i)
    if (UIWidget* child = ChildAt(i)) child->Render(false);
  return true;
}

std::unique_ptr<UIWidget> UIMovieWidget::Clone() {
  auto copy = std::make_unique<UIMovieWidget>(GetParent(), NextCloneName());
  CopyTo(*copy);
  return copy;
}

bool UIMovieWidget::SaveSpecific(WriteLua& writer) {
  if (!GetVideo()) return true;
  writer.WriteString("Clip", clip_);
  writer.WriteInt("Looping", IsLooping() ? 1 : 0);
  return true;
}

}  // namespace ui
