// ui::UIMovieWidget: an AVI video played inside a panel, drawn over the widget's rectangle.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/widgets/ui_widget.h"

class AVI;
class Graphics;

namespace ui {

// The video comes from the renderer's CreateAVI and goes back through its DestroyAVI when the clip
// changes or the widget is deleted. The renderer deletes the videos it still lists when it goes
// itself, so the widget only touches its video while the renderer that made it still lists it.
//
// The clip_ended event fires each time a looping clip wraps, and once when a clip that does not
// loop reaches its end and holds its last frame (again only after a rewind or a new clip).
class UIMovieWidget : public UIWidget {
 public:
  UIMovieWidget(UIWidget* parent, const std::string& name);
  ~UIMovieWidget() override;

  bool Load(const luakit::Object& table) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  std::unique_ptr<UIWidget> Clone() override;
  bool SaveSpecific(WriteLua& writer) override;

  // The same file again rewinds instead of reloading; an empty name removes the video. A file that
  // does not play still leaves a video, which draws nothing and does not advance.
  void SetClip(const std::string& file);
  // Back to frame 0; the time to the next frame is kept.
  void Reset();
  void SetLoop(bool flag);
  bool IsLooping() const;
  bool IsPaused() const;
  void PauseClip(bool flag);

  // Null without a clip, or once the renderer that made the video is gone.
  AVI* GetVideo() const;
  // The file the clip was set from; empty without a video.
  const std::string& GetClip() const { return clip_; }

 private:
  void DestroyVideo();

  AVI* video_ = nullptr;
  Graphics* graphics_ = nullptr;  // the renderer that made video_
  // The requested name: a video that failed to load has no name of its own, and a panel saved
  // meanwhile must keep its clip.
  std::string clip_;
  bool heldAtEnd_ = false;
};

}  // namespace ui
