// ui::UIMover: one step of a widget's animation script (move, fade, count, swap an image, run a
// script, particle fades and zooms), and the creators that queue them on a widget.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"

class ImageCache;

namespace part2d {
class Part2D;
}

namespace ui {

class UIWidget;

// A mover belongs to its widget's queue; only the first one of the queue runs. The widget deletes
// a mover on the tick after it is done, unless the mover is still running its finish script.
class UIMover {
 public:
  using FinishCallback = std::function<void(UIMover*)>;

  UIMover(UIWidget* widget, float delay, float duration, bool doneOnFinish);
  virtual ~UIMover();
  UIMover(const UIMover&) = delete;
  UIMover& operator=(const UIMover&) = delete;

  virtual void Update(float dt);
  virtual void PreRender() {}
  virtual void PostRender() {}
  virtual void Finish();
  virtual void Apply(float /*dt*/) {}

  // 0 at the start of the run time, 1 at its end.
  float Progress() const { return runTime.GetProgress(); }

  UIWidget* widget;
  std::string finishScript;
  math::Counter runTime;
  math::Counter delay;
  bool doneOnFinish;
  bool finished = false;
  bool instant;
  bool done = false;
  bool inScript = false;
  FinishCallback finishCallback;
  bool drawsTextAndChildren = true;
  bool drawsImage = true;
};

class UIMove : public UIMover {
 public:
  UIMove(UIWidget* widget, float delay, float duration, const math::Vec2& from, const math::Vec2& to);
  void Apply(float dt) override;
  void Finish() override;

 protected:
  math::Vec2 from_, to_;
};

// A move that starts where the widget stands (relative to its parent) when it is made.
class UIPan : public UIMove {
 public:
  UIPan(UIWidget* widget, float delay, float duration, const math::Vec2& to);
};

class UIXFade : public UIMover {
 public:
  UIXFade(UIWidget* widget, float delay, float duration, float fromAlpha, float toAlpha);
  void Apply(float dt) override;
  void Finish() override;

 private:
  math::Vec4 from_, to_;
};

class UIMoveProgress : public UIMover {
 public:
  UIMoveProgress(UIWidget* widget, float duration, float from, float to);
  void Apply(float dt) override;
  void Finish() override;

 private:
  float from_, to_;
};

class UISetImage : public UIMover {
 public:
  UISetImage(UIWidget* widget, float delay, const std::string& image);
  void Finish() override;

 private:
  std::string image_;
};

class UIScript : public UIMover {
 public:
  explicit UIScript(UIWidget* widget);
};

class UIHide : public UIMover {
 public:
  explicit UIHide(UIWidget* widget);
  void Finish() override;
};

// Puts the widget back where it stood when the mover was made.
class UISine : public UIMover {
 public:
  UISine(UIWidget* widget, const math::Vec3& x, const math::Vec3& y);
  void Finish() override;

 private:
  math::Vec2 base_;
};

class UINumCounter : public UIMover {
 public:
  UINumCounter(UIWidget* widget, float delay, float duration, int32_t from, int32_t to);
  void Apply(float dt) override;
  void Finish() override;

 private:
  int32_t from_, to_;
};

class UIDelayScript : public UIMover {
 public:
  UIDelayScript(UIWidget* widget, float seconds);
};

// What the particle movers share: a particle system from the cache, emitted once along the
// widget's edges, and a mover that stays after its run time until the particles are gone.
class UIPartMover : public UIMover {
 public:
  UIPartMover(UIWidget* widget, float delay, float duration, const std::string& particleFile);
  ~UIPartMover() override;
  void PostRender() override;

  part2d::Part2D* GetSystem() const { return system_; }
  bool HasEmitted() const { return emitted_; }

 protected:
  void EmitAlongEdges();
  void UpdateParticles(float dt);
  // The finish step of every particle kind: emits now when appearing, else waits for the
  // particles to die before the base Finish.
  void FinishParticles(bool appearing);

  part2d::Part2D* system_ = nullptr;
  int32_t emitCount_ = 0;
  bool emitted_ = false;
};

class UIPartFade : public UIPartMover {
 public:
  UIPartFade(UIWidget* widget, float delay, float duration, float fromAlpha, float toAlpha,
             const std::string& particleFile);
  void Apply(float dt) override;
  void Finish() override;

 private:
  math::Vec4 from_, to_;
  bool fadingIn_;
};

class UIPartZoom : public UIPartMover {
 public:
  UIPartZoom(UIWidget* widget, float delay, float duration, bool zoomIn, const std::string& particleFile);
  void Apply(float dt) override;
  void PostRender() override;
  void Finish() override;

  const UISprite& GetSprite() const { return sprite_; }

 protected:
  // The drawn fraction of the widget's size: grows when zooming in, shrinks when zooming out.
  float Scale() const;

  UISprite sprite_;
  bool zoomIn_;
};

// A zoom of a picture of the whole widget (children and text included), taken once at creation;
// the rotating kind also turns it.
class UIPartScale : public UIPartZoom {
 public:
  UIPartScale(UIWidget* widget, float delay, float duration, bool zoomIn, const std::string& particleFile,
              float turns = 0.0f);
  ~UIPartScale() override;
  void PostRender() override;

  bool HasPicture() const { return pictureMade_; }
  // Has the renderer keep a picture cache of the size this mover takes waiting, so that the
  // next one made (a popup opening in the middle of a frame) does not create it then. With a
  // sample widget the cache also gets a first picture of it, thrown away: a software renderer
  // builds its drawing code for such a target on first use, which would otherwise fall in that
  // frame too. Then the renderer finishes all it was given.
  static void PrepareCache(UIWidget* sample = nullptr);

 private:
  std::unique_ptr<ImageCache> cache_;
  bool pictureMade_ = false;
  float turns_;
  // The part of the cache that the widget's picture covers.
  math::Vec2 uvMax_{1.0f, 1.0f};
};

class UIPartRotate : public UIPartScale {
 public:
  UIPartRotate(UIWidget* widget, float delay, float duration, float turns, bool zoomIn,
               const std::string& particleFile)
      : UIPartScale(widget, delay, duration, zoomIn, particleFile, turns) {}
};

// Creators: null (and nothing queued) for a null widget; otherwise the mover, with its finish
// script, appended to the widget's queue.
UIMover* AddUIMove(UIWidget* widget, float delay, float duration, const math::Vec4& fromTo,
                   const std::string& script = "");
UIMover* AddUIPan(UIWidget* widget, float delay, float duration, const math::Vec2& to,
                  const std::string& script = "");
UIMover* AddUIXFade(UIWidget* widget, float delay, float duration, const math::Vec2& alphas,
                    const std::string& script = "");
// Only for a progress widget; null for any other.
UIMover* AddUIMoveProgress(UIWidget* widget, float duration, float from, float to, const std::string& script);
UIMover* AddUISetImage(UIWidget* widget, float delay, const std::string& image, const std::string& script = "");
UIMover* AddUIScript(UIWidget* widget, const std::string& script);
UIMover* AddUIHide(UIWidget* widget);
UIMover* AddUISine(UIWidget* widget, const math::Vec3& x, const math::Vec3& y);
UIMover* AddUIPartFade(UIWidget* widget, const math::Vec2& delayDuration, const math::Vec2& alphas,
                       const std::string& particleFile, const std::string& script);
UIMover* AddUIPartZoom(UIWidget* widget, const math::Vec2& delayDuration, bool zoomIn,
                       const std::string& particleFile, const std::string& script);
UIMover* AddNumCounter(UIWidget* widget, const math::Vec2& delayDuration, int32_t from, int32_t to,
                       const std::string& script);
UIMover* AddUIDelayScript(UIWidget* widget, float seconds, const std::string& script);
UIMover* AddUIPartScale(UIWidget* widget, float delay, float duration, bool zoomIn, const std::string& particleFile);
UIMover* AddUIPartRotate(UIWidget* widget, float delay, float duration, float turns, bool zoomIn,
                         const std::string& particleFile);

}  // namespace ui
