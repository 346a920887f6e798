// ui::UIFlashWidget: a SWF movie played inside a panel, drawn over the widget's rectangle.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/widgets/ui_widget.h"

class FlashMovie;

namespace ui {

// Movies play through the UI manager's flash driver, which the first flash widget asks for and
// which outlives them all. The movie advances only while the widget is active, and draws
// whenever the widget is shown.
class UIFlashWidget : public UIWidget {
 public:
  UIFlashWidget(UIWidget* parent, const std::string& name);
  ~UIFlashWidget() override;

  bool Load(const luakit::Object& table) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  // The movie is loaded again from its file and starts over.
  void OnDeviceReset() override;
  std::unique_ptr<UIWidget> Clone() override;
  bool SaveSpecific(WriteLua& writer) override;

  // The same file again restarts the movie instead of reloading it; an empty name removes the
  // movie. A file that does not load still leaves a movie, which shows and plays nothing.
  void SetFlashClip(const std::string& file);
  // Back to the first frame.
  void Reset();
  void SetLoop(bool flag);
  bool IsLooping() const;
  bool IsPaused() const;
  void PauseClip(bool flag);

  // Null without a clip.
  FlashMovie* GetMovie() const { return movie_.get(); }
  // The file the clip was set from, also when it did not load; empty without a movie.
  const std::string& GetClip() const { return clip_; }

 private:
  std::unique_ptr<FlashMovie> movie_;
  // Kept apart from the movie's own name, which stays empty when the file did not load, so that a
  // panel saved meanwhile keeps its clip.
  std::string clip_;
};

}  // namespace ui
