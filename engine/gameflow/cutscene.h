// gameflow::Cutscene: a story of pages on the UI panel "story", each a title and a text over a
// background scene that pans and zooms, with fades between pages; the scene is drawn into a render
// target each update and the target shown when rendered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/base/math/math_counter.h"
#include "engine/script/state_holder.h"
#include "engine/ui/widgets/ui_widget.h"

class ImageCache;

namespace gameflow {

struct CutscenePage {
  std::string Name;
  std::string BGScene;
  std::string Text;
  std::string Title;
  float FromX = 0.0f, FromY = 0.0f;  // screen fractions (pixels in the file)
  float ToX = 0.0f, ToY = 0.0f;
  std::string EnterEffect = "none";
  std::string ExitEffect = "none";
  float PanDuration = 1.0f;  // 0 or less counts as 1
  std::string Next;
  std::string Prev;
  std::string Voiceover;
  float ScaleDuration = 0.5f;  // 0 or less counts as 1
  float ScaleFrom = 1.2f;
  float ScaleTo = 1.2f;
  int32_t AutoAdvance = 0;
};

// A fade over a page change.
class CutsceneTransition {
 public:
  explicit CutsceneTransition(float seconds) : counter(seconds) {}
  virtual ~CutsceneTransition() = default;
  virtual void Render() {}
  virtual bool IsDone() const { return counter.remaining < 0.0f; }
  virtual void OnDone() {}
  virtual bool Update(float dt);

  math::Counter counter;
};

class CutsceneTransitionFade : public CutsceneTransition {
 public:
  static constexpr float kSeconds = 0.4f;
  explicit CutsceneTransitionFade(bool fadeInFlag) : CutsceneTransition(kSeconds), fadeIn(fadeInFlag) {}
  void Render() override;
  // The black cover's alpha now.
  uint32_t Alpha() const;

  bool fadeIn;
};

// "fadein", "fadeout" (any case) or null for anything else.
std::unique_ptr<CutsceneTransition> MakeCutsceneTransition(const std::string& name);

// The story panel and its widgets are held by handle: a panel reloaded or deleted by the UI
// manager leaves those parts idle instead of dangling.
class Cutscene : public script::StateHolder {
 public:
  Cutscene();
  virtual ~Cutscene();

  virtual void Load(const std::string& file);
  virtual void Enter();
  virtual void Update(float dt);
  virtual void Render();
  virtual void ResetScene();
  // Requests the page; false when no page has that name. Ignored (true) while a fade runs.
  virtual bool GoToPage(const std::string& name);
  virtual void Next();
  virtual void Prev();
  virtual void Finish();
  virtual void DrawTarget(ImageCache* target, float x, float y);
  virtual void SetPageText(const std::string& text, const std::string& title);
  virtual void SetViewPosition(float x, float y) { scene.SetCameraPos(math::Vec2(x, y)); }
  virtual void ShowPage(bool reloadScene);
  virtual void OnTransitionDone(CutsceneTransition*) {}
  virtual std::string GetDefaultImage() const { return "ui_img/blank_cutscene.jpg"; }

  const CutscenePage* CurrentPage() const { return current_; }
  const CutscenePage* NextPage() const { return next_; }
  const std::vector<std::unique_ptr<CutscenePage>>& Pages() const { return pages_; }
  CutsceneTransition* EnterEffect() const { return enterEffect_.get(); }
  CutsceneTransition* ExitEffect() const { return exitEffect_.get(); }
  ImageCache* Target() const { return target_.get(); }
  float PageTime() const { return pageTime_; }
  float Zoom() const { return zoom_; }

  ui::UIWidget* StoryPanel() const { return ui::ResolveWidget(panel_); }
  ui::UIWidget* TitleWidget() const { return ui::ResolveWidget(title_); }
  ui::UIWidget* TextWidget() const { return ui::ResolveWidget(text_); }
  ui::UIWidget* TextContainer() const { return ui::ResolveWidget(container_); }
  ui::UIWidget* Controls() const { return ui::ResolveWidget(controls_); }
  ui::UIWidget* BackButton() const { return ui::ResolveWidget(back_); }

  background::BGScene scene;

 private:
  void SetControlsActive(bool flag);

  std::unique_ptr<ImageCache> target_;
  // Entered: the target is made when the story first draws into it. The story screen enters a
  // fresh story at start-up and on every exit, and a target of this size is most of a
  // screen's memory, so one is held only while a story is shown.
  bool targetWanted_ = false;
  std::vector<std::unique_ptr<CutscenePage>> pages_;
  ui::WidgetHandle panel_, title_, text_, container_, controls_, back_;
  std::unique_ptr<CutsceneTransition> enterEffect_;
  std::unique_ptr<CutsceneTransition> exitEffect_;
  const CutscenePage* current_ = nullptr;
  const CutscenePage* next_ = nullptr;
  float pageTime_ = 0.0f;
  float zoom_ = 1.2f;
};

}  // namespace gameflow
