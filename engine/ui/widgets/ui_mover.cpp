// ui::UIMover and its kinds: the steps of widget animation scripts.
#include "engine/ui/widgets/ui_mover.h"

#include <cmath>
#include <utility>

#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_cache.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "engine/render/image_cache.h"
#include "engine/render/vertex_builders.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/image_loader.h"
#include "engine/ui/widgets/ui_progress.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {
namespace {

// Half a step up, so that packing the components again gives the same bytes.
float Channel(uint32_t colour, int shift) {
  // Byte 128 gives 128.5 / 255, about 0.5039; times 255 and cut to a whole number that is 128
  // again. Byte 255 gives about 1.002, slightly above 1.
  return (static_cast<float>((colour >> shift) & 0xFFu) + 0.5f) / 255.0f;
}

// Takes red, green and blue from the widget's packed colour and replaces its alpha with the one
// given. The colour is read at the time of the call, so a fade built on it does not follow later
// changes of the widget's colour.
math::Vec4 ColourWithAlpha(const UIWidget& widget, float alpha) {
  return math::Vec4(Channel(widget.colour, 16), Channel(widget.colour, 8), Channel(widget.colour, 0), alpha);
}

// Goes from a at t = 0 to b at t = 1. t is not clamped here.
math::Vec4 Lerp(const math::Vec4& a, const math::Vec4& b, float t) {
  return math::Vec4(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w));
}

void SetColour(UIWidget& widget, const math::Vec4& c) { widget.SetColor(c.x, c.y, c.z, c.w); }

// 1234567 becomes "1,234,567". The counter passes values between two int32 ends, so the narrowing
// cast loses nothing.
std::string Grouped(int64_t value) {
  return FormatIntWithSeparator(static_cast<int32_t>(value), ',', 3);
}

// Gives the mover its script and hands it to the widget, which owns it from then on. The returned
// pointer is only for use while the widget keeps the mover.
template <typename Mover>
UIMover* Queue(UIWidget* widget, std::unique_ptr<Mover> mover, const std::string& script) {
  mover->finishScript = script;
  // Taken before the move, which leaves the unique_ptr empty.
  UIMover* raw = mover.get();
  widget->AddMover(std::move(mover));
  return raw;
}

}  // namespace

// ---- base ----

namespace {
// Scripts can pass any number: a NaN or infinite delay would never run out and hold every mover
// queued behind it, so such times count as none.
float FiniteSeconds(float seconds) { return std::isfinite(seconds) ? seconds : 0.0f; }
}  // namespace

// A duration that is zero, negative, NaN or infinite makes the mover instant: it skips Apply and
// goes straight to Finish once its delay is over.
UIMover::UIMover(UIWidget* widgetIn, float delaySeconds, float duration, bool doneOnFinishIn)
    : widget(widgetIn),
      runTime(FiniteSeconds(duration)),
      delay(FiniteSeconds(delaySeconds)),
      doneOnFinish(doneOnFinishIn),
      instant(!(FiniteSeconds(duration) > 0.0f)) {}

UIMover::~UIMover() = default;

// One tick: first the delay runs down, then an instant mover finishes, or a timed one applies its
// step and finishes when its run time ends. The tick that uses up the delay does nothing else, and
// time left over from it is not carried into the run time.
void UIMover::Update(float dt) {
  if (!delay.IsDone()) {
    delay.Update(dt);
    return;
  }
  // done is set here even for kinds built with doneOnFinish false, so a particle mover without a
  // duration does not wait for its particles.
  if (instant) {
    Finish();
    done = true;
    return;
  }
  // A mover whose run time ran out on an earlier tick is done unless its Finish keeps it (the
  // particle kinds wait for their particles this way).
  done = runTime.IsDone();
  // Apply comes before the clock moves on. With a duration of 1 and ticks of 0.25 it sees progress
  // 0, 0.25, 0.5 and 0.75; the fourth tick then reaches the end and calls Finish, which is why the
  // kinds set their exact end value there.
  Apply(dt);
  runTime.Update(dt);
  // A kind whose Finish does not yet reach the base version leaves finished false, and so gets
  // Finish again on each later tick. The particle kinds rely on this to poll their particles.
  if (runTime.IsDone() && !finished) Finish();
}

// The common end of a mover: flags first, then the script, then the callback. Kinds that override
// it set the widget's end state before calling it, so the script already sees the final position,
// colour or text.
void UIMover::Finish() {
  if (finished) return;
  // A mover that stays queued after finishing (the particle kinds) must not finish twice.
  finished = true;
  // With doneOnFinish false, done is left as Update set it, so such a mover can stay queued for
  // one more tick after finishing.
  if (doneOnFinish) done = true;
  if (!finishScript.empty()) {
    // Marks the time in which the mover's own script is running.
    inScript = true;
    // A copy: the script may replace this mover's fields through its widget.
    const std::string script = finishScript;
    // Members are used again after the script returns, so the mover must not be destroyed while it
    // runs, even if the script changes the widget's movers.
    GetUIMan().ExecuteScript(script);
    inScript = false;
  }
  if (finishCallback) finishCallback(this);
}

// ---- move, pan, fade, progress ----

UIMove::UIMove(UIWidget* w, float delaySeconds, float duration, const math::Vec2& from, const math::Vec2& to)
    : UIMover(w, delaySeconds, duration, true), from_(from), to_(to) {}

// Sets the position outright from the two stored ends, so any other change to the widget's
// position in the meantime is overwritten. From (0, 0.1) to (0.8, 0.1) at progress 0.25 gives
// (0.2, 0.1).
void UIMove::Apply(float) {
  const float t = Progress();
  widget->SetPosition(math::Vec2(from_.x + t * (to_.x - from_.x), from_.y + t * (to_.y - from_.y)));
}

void UIMove::Finish() {
  // Needed because the last Apply falls short of the end, and because an instant move has no Apply
  // at all.
  widget->SetPosition(to_);
  UIMover::Finish();
}

// The start is the widget's position when the pan is made, not when its delay ends. A mover queued
// ahead that shifts the widget in between does not change it.
UIPan::UIPan(UIWidget* w, float delaySeconds, float duration, const math::Vec2& to)
    : UIMove(w, delaySeconds, duration, w->GetRelativePosition(), to) {}

UIXFade::UIXFade(UIWidget* w, float delaySeconds, float duration, float fromAlpha, float toAlpha)
    : UIMover(w, delaySeconds, duration, true),
      from_(ColourWithAlpha(*w, fromAlpha)),
      to_(ColourWithAlpha(*w, toAlpha)) {}

void UIXFade::Apply(float) { SetColour(*widget, Lerp(from_, to_, Progress())); }

void UIXFade::Finish() {
  SetColour(*widget, to_);
  UIMover::Finish();
}

UIMoveProgress::UIMoveProgress(UIWidget* w, float duration, float from, float to)
    : UIMover(w, 0.0f, duration, true), from_(from), to_(to) {}

void UIMoveProgress::Apply(float) {
  // On a widget that is not a progress bar the step does nothing, but the mover still runs its
  // time and finishes.
  if (auto* bar = dynamic_cast<UIProgress*>(widget)) bar->SetProgress(from_ + Progress() * (to_ - from_));
}

void UIMoveProgress::Finish() {
  if (auto* bar = dynamic_cast<UIProgress*>(widget)) bar->SetProgress(to_);
  UIMover::Finish();
}

// ---- instant kinds ----

UISetImage::UISetImage(UIWidget* w, float delaySeconds, const std::string& image)
    : UIMover(w, delaySeconds, -1.0f, true), image_(image) {}

// The duration of -1 makes this kind instant, so the image changes in the first tick after the
// delay.
void UISetImage::Finish() {
  widget->SetSkinImage(0, image_);
  UIMover::Finish();
}

// Has no work of its own: the base Finish runs the script that Queue stored, when the mover's turn
// comes.
UIScript::UIScript(UIWidget* w) : UIMover(w, 0.0f, 0.0f, true) {}

UIHide::UIHide(UIWidget* w) : UIMover(w, 0.0f, 0.0f, true) {}

void UIHide::Finish() {
  // The base Finish is not called, so neither a script nor a callback runs for a hide. Both flags
  // are set before the widget is hidden, so a second Finish reached from there returns at once.
  if (done) return;
  done = true;
  finished = true;
  widget->SetIsVisible(false);
}

UISine::UISine(UIWidget* w, const math::Vec3&, const math::Vec3&)
    : UIMover(w, 0.0f, -1.0f, true), base_(w->GetRelativePosition()) {}

void UISine::Finish() {
  widget->SetPosition(base_);
  UIMover::Finish();
}

// The wait is the run time, not the delay: the script then runs in the very tick the time ends,
// where a delay would put it one tick later.
UIDelayScript::UIDelayScript(UIWidget* w, float seconds) : UIMover(w, 0.0f, seconds, true) {}

// ---- number counter ----

UINumCounter::UINumCounter(UIWidget* w, float delaySeconds, float duration, int32_t from, int32_t to)
    : UIMover(w, delaySeconds, duration, true), from_(from), to_(to) {
  // Set at once, so the starting number also shows while the delay runs.
  widget->SetText(Grouped(from_));
}

void UINumCounter::Apply(float) {
  // In doubles: the span between two 32-bit values does not fit in 32 bits.
  const double t = Progress();
  // Adding 0.5 and taking the floor rounds to the nearest whole number, also below zero. From 100
  // to 200 at progress 0.256 this is floor(126.1), so 126.
  const auto v = static_cast<int64_t>(std::floor(from_ + t * (static_cast<double>(to_) - from_) + 0.5));
  widget->SetText(Grouped(v));
  // Ends the run time as soon as the rounded number reaches the target, so Finish follows in the
  // same Update. Counting from 0 to 3 shows 3 from progress 0.834 on and does not wait out the
  // rest.
  if (v == to_) runTime.remaining = -1.0f;
}

void UINumCounter::Finish() {
  widget->SetText(Grouped(to_));
  UIMover::Finish();
}

// ---- particle kinds ----

UIPartMover::UIPartMover(UIWidget* w, float delaySeconds, float duration, const std::string& particleFile)
    : UIMover(w, delaySeconds, duration, false) {
  // The widget is inactive from the moment the mover is made, delay included, until the kind's
  // Finish or the destructor makes it active again.
  widget->SetIsActive(false);
  if (particleFile.empty()) return;
  system_ = part2d::Part2DCache::GetInstance().GetSystem(particleFile);
  // EmitAlongEdges emits once on each of four edges per round, so the group's maximum is divided
  // by four: 102 gives 25 rounds, 100 calls. A maximum below 4 gives no rounds.
  if (system_ && system_->GroupC() > 0) emitCount_ = system_->GetGroup(0)->GetMaxC() / 4;
}

UIPartMover::~UIPartMover() {
  // The widget must still exist here. It is made active whatever its state was before the mover.
  widget->SetIsActive(true);
  // The system belongs to the cache, so it is given back there and not deleted.
  if (system_) part2d::Part2DCache::GetInstance().ReleaseSystem(system_);
}

void UIPartMover::EmitAlongEdges() {
  // Set even without a system, so the callers' tests of emitted_ do not bring them here again.
  emitted_ = true;
  if (!system_) return;
  // The corners are those of the moment of emission. A widget at (0.1, 0.2) with size (0.3, 0.4)
  // has p1 at (0.4, 0.6), and each round goes once around that rectangle.
  const math::Vec2 p0 = widget->GetPosition();
  const math::Vec2 p1(p0.x + widget->GetSize().x, p0.y + widget->GetSize().y);
  for (int32_t i = 0; i < emitCount_; ++i) {
    system_->EmitAlong(math::Vec2(p0.x, p0.y), math::Vec2(p1.x, p0.y));
    system_->EmitAlong(math::Vec2(p1.x, p0.y), math::Vec2(p1.x, p1.y));
    system_->EmitAlong(math::Vec2(p1.x, p1.y), math::Vec2(p0.x, p1.y));
    system_->EmitAlong(math::Vec2(p0.x, p1.y), math::Vec2(p0.x, p0.y));
  }
}

void UIPartMover::UpdateParticles(float dt) {
  if (system_) system_->Update(dt);
}

void UIPartMover::PostRender() {
  if (system_) system_->Render(math::Vec2(0.0f, 0.0f), 1.0f, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
}

// Called on each tick after the run time is over, until the particles are gone. An appearing
// widget emits only now and then waits; a disappearing one has emitted at its first Apply and just
// waits. Only the system's first group is watched, and a missing system or group counts as nothing
// left to wait for.
void UIPartMover::FinishParticles(bool appearing) {
  if (appearing && !emitted_) {
    EmitAlongEdges();
    done = false;
    return;
  }
  const part2d::PartGroup* first = system_ ? system_->GetGroup(0) : nullptr;
  if (!first || first->GetLiveCount() == 0) {
    UIMover::Finish();
    return;
  }
  // Update has set done because the run time is over; this takes it back to keep the mover queued
  // while particles live.
  done = false;
}

UIPartFade::UIPartFade(UIWidget* w, float delaySeconds, float duration, float fromAlpha, float toAlpha,
                       const std::string& particleFile)
    : UIPartMover(w, delaySeconds, duration, particleFile),
      from_(ColourWithAlpha(*w, fromAlpha)),
      to_(ColourWithAlpha(*w, toAlpha)),
      fadingIn_(fromAlpha < toAlpha) {
  // Text and children stay hidden from now until a fade in ends. The starting colour is set here
  // as well, so the widget does not show its old colour during the delay.
  drawsTextAndChildren = false;
  SetColour(*widget, from_);
}

void UIPartFade::Apply(float dt) {
  // Once finished, the colour is left alone, so a change made by the finish script stays.
  if (finished) return;
  SetColour(*widget, Lerp(from_, to_, Progress()));
  // A fade out emits as it starts, a fade in when it ends, through FinishParticles. Equal alphas
  // count as a fade out.
  if (!fadingIn_ && !emitted_) EmitAlongEdges();
  // Goes on after the run time ends, since the particles must advance for their live count to
  // reach zero.
  UpdateParticles(dt);
}

void UIPartFade::Finish() {
  if (finished) {
    UIMover::Finish();
    return;
  }
  SetColour(*widget, to_);
  // A widget that fades in is active and fully drawn as soon as the run time ends, without waiting
  // for the particles. One that fades out stays inactive until the mover is destroyed.
  if (fadingIn_) {
    widget->SetIsActive(true);
    drawsTextAndChildren = true;
  }
  FinishParticles(fadingIn_);
}

UIPartZoom::UIPartZoom(UIWidget* w, float delaySeconds, float duration, bool zoomIn,
                       const std::string& particleFile)
    : UIPartMover(w, delaySeconds, duration, particleFile), zoomIn_(zoomIn) {
  // The zoom is drawn with a separate sprite of the widget's first image, so the widget's own size
  // stays as it is and can serve as the full size in Apply.
  if (!widget->images[0].fileName.empty())
    sprite_.Create(widget->images[0].fileName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  sprite_.position = widget->GetPosition();
  sprite_.size = widget->GetSize();
  // The sprite starts at full size and is drawn during the delay too: alpha 0 keeps a zoom in
  // unseen until its first step, while a zoom out shows at the widget's own alpha.
  const math::Vec4 c = ColourWithAlpha(*widget, zoomIn_ ? 0.0f : static_cast<float>(widget->colour >> 24) / 255.0f);
  sprite_.colour = PackColor(c.x, c.y, c.z, c.w);
  drawsImage = false;
  drawsTextAndChildren = false;
}

// Grows from 0 to 1 when zooming in and shrinks from 1 to 0 when zooming out.
float UIPartZoom::Scale() const { return zoomIn_ ? Progress() : 1.0f - Progress(); }

void UIPartZoom::Apply(float dt) {
  if (finished) return;
  const float s = Scale();
  const math::Vec2 size(widget->GetSize().x * s, widget->GetSize().y * s);
  // The sprite scales about the widget's centre. At (0.2, 0.2) with size (0.4, 0.2) and scale 0.5,
  // the centre is (0.4, 0.3), the sprite's size (0.2, 0.1) and its position (0.3, 0.25).
  const math::Vec2 centre(widget->GetPosition().x + widget->GetSize().x / 2.0f,
                          widget->GetPosition().y + widget->GetSize().y / 2.0f);
  sprite_.size = size;
  sprite_.position = math::Vec2(centre.x - size.x / 2.0f, centre.y - size.y / 2.0f);
  // The alpha follows the scale: a widget alpha of 200 at scale 0.5 gives 100. It is capped at 255
  // before the shift, as higher bits would be lost.
  const auto alpha = static_cast<uint32_t>(s * static_cast<float>(widget->colour >> 24));
  sprite_.colour = (sprite_.colour & 0x00FFFFFFu) | ((alpha > 255u ? 255u : alpha) << 24);
  if (!zoomIn_ && !emitted_) EmitAlongEdges();
  UpdateParticles(dt);
}

void UIPartZoom::PostRender() {
  // The sprite goes when the run time ends, though the particles may still be drawn for a while.
  // By then a widget that zoomed in draws its own image again.
  if (!runTime.IsDone() && sprite_.HasImage()) sprite_.Render();
  UIPartMover::PostRender();
}

void UIPartZoom::Finish() {
  if (finished) {
    UIMover::Finish();
    return;
  }
  if (zoomIn_) {
    widget->SetIsActive(true);
    drawsImage = true;
    drawsTextAndChildren = true;
  }
  FinishParticles(zoomIn_);
}

namespace {
// Shared by PrepareCache and the constructor below, so that the target kept ready has the size the
// mover asks for.
constexpr int32_t kPartScaleCacheSide = 1024;

// Draws the widget at the screen's corner, whatever its parent, into the cache's fresh picture;
// false when the cache cannot be drawn into.
bool DrawPicture(ImageCache& cache, UIWidget& widget) {
  // Returns before the widget is moved, so on failure there is nothing to put back and no End to
  // call.
  if (!cache.Begin()) return false;
  cache.Clear(0x00FFFFFFu);
  const math::Vec2 home = widget.GetRelativePosition();
  // The picture then starts at the cache's corner, which is where PostRender starts its texture
  // coordinates. The widget is live, so its old place is restored right after drawing.
  widget.SetPositionRelativeToParent(math::Vec2(0.0f, 0.0f));
  widget.Render(true);
  widget.SetPosition(home);
  cache.End();
  return true;
}
}  // namespace

// Does the costly first setup ahead of time, so the first UIPartScale does not have to pay for it.
// The sample may be null: the target is then made ready without drawing a picture.
void UIPartScale::PrepareCache(UIWidget* sample) {
  if (!g_graphics) return;
  if (sample) {
    // Given back at once: the renderer keeps the target for the next cache of its size.
    std::unique_ptr<ImageCache> cache = g_graphics->CreateImageCache(kPartScaleCacheSide, kPartScaleCacheSide, 32);
    if (cache) DrawPicture(*cache, *sample);
  }
  g_graphics->KeepImageCacheReady(kPartScaleCacheSide, kPartScaleCacheSide);
  // A software rasteriser still drawing what came before (the loading screens, the picture
  // above) would set up fresh memory, page by page, for the next picture's drawing: with the
  // queue empty it reuses what it has. The first popup's picture costs less than half.
  g_graphics->FinishDrawing();
}

UIPartScale::UIPartScale(UIWidget* w, float delaySeconds, float duration, bool zoomIn,
                         const std::string& particleFile, float turns)
    : UIPartZoom(w, delaySeconds, duration, zoomIn, particleFile), turns_(turns) {
  // Without graphics or a cache, pictureMade_ is not set, and PostRender draws only the particles.
  if (!g_graphics) return;
  cache_ = g_graphics->CreateImageCache(kPartScaleCacheSide, kPartScaleCacheSide, 32);
  // Drawn once, before Queue gives this mover to the widget, so its own drawing flags cannot hide
  // parts of the picture. Later changes to the widget do not show in it.
  if (!cache_ || !DrawPicture(*cache_, *widget)) return;
  pictureMade_ = true;
  // The picture covers the widget's own size in pixels of the cache, not the whole cache.
  const float side = static_cast<float>(kPartScaleCacheSide);
  // Widget sizes are fractions of the screen. A width of 0.25 on a screen 1280 pixels wide is 320
  // pixels, and 320 / 1024 gives 0.3125.
  uvMax_ = math::Vec2(widget->GetSize().x * ScreenWidthPixels() / side,
                      widget->GetSize().y * ScreenHeightPixels() / side);
}

UIPartScale::~UIPartScale() = default;

void UIPartScale::PostRender() {
  if (!runTime.IsDone() && pictureMade_ && g_graphics) {
    const float s = Scale();
    const math::Vec2 size(widget->GetSize().x * s, widget->GetSize().y * s);
    const math::Vec2 centre(widget->GetPosition().x + widget->GetSize().x / 2.0f,
                            widget->GetPosition().y + widget->GetSize().y / 2.0f);
    // The quad is built in the shared scratch buffer and drawn straight away. Its angle is in
    // degrees: 2 turns at progress 0.25 give 180. The vertex colour stays opaque white, so unlike
    // the zoom's sprite the picture does not fade with the scale.
    ScreenVertex* out = GetVertexScratch();
    const int32_t count = BuildRotatedQuad(out, 0xFFFFFFFFu, uvMax_, math::Vec2(0.0f, 0.0f), centre, size,
                                           Progress() * turns_ * 360.0f);
    cache_->Bind(0);
    g_graphics->DrawArray(out, count, kPrimTriangleList);
  }
  // Goes past UIPartZoom::PostRender, which would draw the zoom's sprite over the picture.
  UIPartMover::PostRender();
}

// ---- creators ----

UIMover* AddUIMove(UIWidget* widget, float delay, float duration, const math::Vec4& fromTo,
                   const std::string& script) {
  // Without a widget nothing is queued, so callers must expect null; the other creators do the
  // same. In fromTo, x and y are the start and z and w the end.
  if (!widget) return nullptr;
  return Queue(widget,
               std::make_unique<UIMove>(widget, delay, duration, math::Vec2(fromTo.x, fromTo.y),
                                        math::Vec2(fromTo.z, fromTo.w)),
               script);
}

UIMover* AddUIPan(UIWidget* widget, float delay, float duration, const math::Vec2& to, const std::string& script) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UIPan>(widget, delay, duration, to), script);
}

UIMover* AddUIXFade(UIWidget* widget, float delay, float duration, const math::Vec2& alphas,
                    const std::string& script) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UIXFade>(widget, delay, duration, alphas.x, alphas.y), script);
}

UIMover* AddUIMoveProgress(UIWidget* widget, float duration, float from, float to, const std::string& script) {
  // Only progress bars are accepted, and null is also the answer for any other type of widget.
  if (!widget || widget->type != kTypeProgress) return nullptr;
  return Queue(widget, std::make_unique<UIMoveProgress>(widget, duration, from, to), script);
}

UIMover* AddUISetImage(UIWidget* widget, float delay, const std::string& image, const std::string& script) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UISetImage>(widget, delay, image), script);
}

UIMover* AddUIScript(UIWidget* widget, const std::string& script) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UIScript>(widget), script);
}

UIMover* AddUIHide(UIWidget* widget) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UIHide>(widget), "");
}

UIMover* AddUISine(UIWidget* widget, const math::Vec3& x, const math::Vec3& y) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UISine>(widget, x, y), "");
}

UIMover* AddUIPartFade(UIWidget* widget, const math::Vec2& delayDuration, const math::Vec2& alphas,
                       const std::string& particleFile, const std::string& script) {
  if (!widget) return nullptr;
  // The delay is in delayDuration.x and the duration in .y; the alpha goes from alphas.x to
  // alphas.y.
  return Queue(widget,
               std::make_unique<UIPartFade>(widget, delayDuration.x, delayDuration.y, alphas.x, alphas.y,
                                            particleFile),
               script);
}

UIMover* AddUIPartZoom(UIWidget* widget, const math::Vec2& delayDuration, bool zoomIn,
                       const std::string& particleFile, const std::string& script) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UIPartZoom>(widget, delayDuration.x, delayDuration.y, zoomIn, particleFile),
               script);
}

UIMover* AddNumCounter(UIWidget* widget, const math::Vec2& delayDuration, int32_t from, int32_t to,
                       const std::string& script) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UINumCounter>(widget, delayDuration.x, delayDuration.y, from, to), script);
}

UIMover* AddUIDelayScript(UIWidget* widget, float seconds, const std::string& script) {
  if (!widget) return nullptr;
  return Queue(widget, std::make_unique<UIDelayScript>(widget, seconds), script);
}

UIMover* AddUIPartScale(UIWidget* widget, float delay, float duration, bool zoomIn, const std::string& particleFile) {
  if (!widget) return nullptr;
  // No turns are given, so the constructor's default applies. There is no finish script.
  return Queue(widget, std::make_unique<UIPartScale>(widget, delay, duration, zoomIn, particleFile), "");
}

UIMover* AddUIPartRotate(UIWidget* widget, float delay, float duration, float turns, bool zoomIn,
                         const std::string& particleFile) {
  if (!widget) return nullptr;
  // Here turns comes before zoomIn, the other way round from UIPartScale's constructor. A float
  // and a bool convert to each other silently, so a swap would still compile.
  return Queue(widget, std::make_unique<UIPartRotate>(widget, delay, duration, turns, zoomIn, particleFile), "");
}

}  // namespace ui
