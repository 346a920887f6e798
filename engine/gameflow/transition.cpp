// The seven screen transitions, their drawing, and the manager of the running pair.
#include "engine/gameflow/transition.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/services/console/console.h"
#include "engine/core/base/log/log.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/screen_pixels.h"
#include "engine/render/graphics.h"
#include "engine/render/vertex_builders.h"

namespace gameflow {
namespace {

// A plain function per effect, so that its address fits the Creator function pointer.
template <typename Effect>
std::unique_ptr<GameTransition> Make() {
  return std::make_unique<Effect>();
}

}  // namespace

void DrawUntextured(const ScreenVertex* vertices, int32_t count) {
  Graphics* g = GetGraphics();
  if (!g || count <= 0) return;
  g->SetTexture(0, nullptr);
  g->DrawArray(vertices, count, kPrimTriangleList);
}

GameTransition::GameTransition(float seconds) : main(seconds) {}

// Packs 0xAARRGGBB: black at alpha 255 gives 0xFF000000. Alpha is expected in 0..255, since the
// shift drops higher bits.
uint32_t GameTransition::Color(uint32_t alpha) const {
  return (alpha << 24) | (static_cast<uint32_t>(color[0]) << 16) | (static_cast<uint32_t>(color[1]) << 8) |
         static_cast<uint32_t>(color[2]);
}

void GameTransition::Update(float dt) {
  // Once the hold has run out the transition is finished; without this return a further update
  // would run the script and completion again.
  if (hold.remaining < 0.0f) return;
  main.Update(dt);
  if (!(main.remaining < 0.0f)) return;
  // The frame that ends the main time also charges its whole dt to the hold, so one very long
  // frame can finish both.
  hold.Update(dt);
  if (!(hold.remaining < 0.0f)) return;
  if (!script.empty()) {
    if (console::Console* console = console::Console::Active()) console->Do(script);
  }
  // The script may have replaced this transition; the manager keeps it alive until its update ends.
  if (completion) completion(this);
}

void GameTransitionGrid::Render() {
  ScreenVertex* scratch = GetVertexScratch();
  // A cell is one pixel larger than its share of the screen, so neighbours overlap and rounding
  // leaves no gaps: at 1024 pixels the width is 1/60 + 1/1024, about 0.0176.
  const math::Vec2 size(1.0f / kColumns + 1.0f / ScreenPixels(true), 1.0f / kRows + 1.0f / ScreenPixels(false));
  const uint32_t c = Color(255);
  int32_t count = 0;
  for (int32_t i = 0; i < kColumns; ++i) {
    for (int32_t j = 0; j < kRows; ++j) {
      if (!CellVisible(i, j)) continue;
      const math::Vec2 position(static_cast<float>(i) / kColumns, static_cast<float>(j) / kRows);
      count += BuildQuad(position, size, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), c, scratch + count);
      // At six vertices a quad the full grid of 2400 cells comes to 14400, below kFlushAt, and
      // goes out in the single draw after the loops.
      if (count >= kFlushAt) {
        DrawUntextured(scratch, count);
        count = 0;
      }
    }
  }
  if (count > 3) DrawUntextured(scratch, count);
}

// A diagonal sweep from the top left corner. The sum column + row runs from 0 to 98, so a scale of
// 100 passes the last cell before the end. At progress 0.5, k is 50: OUT covers sums up to 50, IN
// still covers sums from 50 up.
bool GameTransitionGrid::CellVisible(int32_t column, int32_t row) const {
  const int32_t k = static_cast<int32_t>(Progress() * 100.0f);
  return in ? column + row >= k : column + row <= k;
}

// Bands of four rows fill from alternating sides. At progress 0.5, t is 30: OUT covers columns 30
// to 59 in rows 0 to 3, counted from the right, and columns 0 to 30 in rows 4 to 7.
bool GameTransitionXWipe::CellVisible(int32_t column, int32_t row) const {
  const int32_t band = row / 4;
  const float x = static_cast<float>(band % 2 == 0 ? kColumns - column : column);
  const float t = Progress() * static_cast<float>(kColumns);
  return in ? x >= t : x <= t;
}

// Distance is measured in cells from (30, 20). The farthest cell is (0, 0), at sqrt(30*30 + 20*20)
// = sqrt(1300), about 36. OUT grows a disc from the centre; IN opens a hole there.
bool GameTransitionCircle::CellVisible(int32_t column, int32_t row) const {
  const float dx = static_cast<float>(30 - column), dy = static_cast<float>(20 - row);
  const float d = std::sqrt(dx * dx + dy * dy);
  const float t = Progress() * std::sqrt(1300.0f);
  return in ? d >= t : d <= t;
}

void GameTransitionRoll::Render() {
  ScreenVertex* scratch = GetVertexScratch();
  const float p = Progress();
  // OUT widens a quad from the left edge. IN slides a full-size quad off to the right: at progress
  // 0.25 it spans 0.25 to 1.25, which uncovers the left quarter.
  const math::Vec2 position = in ? math::Vec2(p, 0.0f) : math::Vec2(0.0f, 0.0f);
  const math::Vec2 size = in ? math::Vec2(1.0f, 1.0f) : math::Vec2(p, 1.0f);
  DrawUntextured(scratch,
                 BuildQuad(position, size, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), Color(255), scratch));
}

void GameTransitionIris::Render() {
  constexpr float kStep = 0.20258065f;  // 6.28 / 31: the ring overlaps itself a little
  constexpr float kOuter = 0.85f;
  ScreenVertex* scratch = GetVertexScratch();
  const math::Vec2 centre(0.5f, 0.5f);
  // The ring's hole shrinks as coverage grows: 0.85 at none, where the ring has no area, 0.425 at
  // half and 0 when closed. The outer radius must exceed the 0.707 from centre to corner, or the
  // closed ring would leave the corners open.
  const float inner = (1.0f - Directed()) * 1.7f * 0.5f;
  const uint32_t c = Color(255);
  const uint32_t colours[4] = {c, c, c, c};
  int32_t count = 0;
  for (int32_t i = 0; i < kSegments; ++i) {
    const float a0 = static_cast<float>(i) * kStep, a1 = static_cast<float>(i + 1) * kStep;
    const math::Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
    // Top left, bottom left, top right, bottom right.
    const math::Vec2 corners[4] = {centre + d0 * kOuter, centre + d0 * inner, centre + d1 * kOuter,
                                   centre + d1 * inner};
    count += BuildFreeQuad(scratch + count, nullptr, corners, colours);
  }
  DrawUntextured(scratch, count);
}

void GameTransitionFade::Render() {
  ScreenVertex* scratch = GetVertexScratch();
  // Truncates, so half coverage gives 127. OUT rises from 0 to 255 and IN falls back.
  const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(Directed() * 255.0f));
  DrawUntextured(scratch, BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), math::Vec2(0.0f, 0.0f),
                                    math::Vec2(1.0f, 1.0f), Color(alpha), scratch));
}

TransitionManager::TransitionManager(GameFlowManager* flow)
    : flow_(flow), self_(std::make_shared<TransitionManager*>(this)) {
  AddCreator("xwipe", &Make<GameTransitionXWipe>);
  AddCreator("circle", &Make<GameTransitionCircle>);
  AddCreator("grid", &Make<GameTransitionGrid>);
  AddCreator("roll", &Make<GameTransitionRoll>);
  AddCreator("iris", &Make<GameTransitionIris>);
  AddCreator("fade", &Make<GameTransitionFade>);
  AddCreator("fadewhite", &Make<GameTransitionFadeWhite>);
}

TransitionManager::~TransitionManager() = default;

bool TransitionManager::AddCreator(const std::string& name, Creator create) {
  if (creators_.Find(name)) {
    LOG_WARNING("already created a transition " << name);
    return false;
  }
  // The set is built with the same flags as the flow's set of states, which deletes its entries,
  // so the creator is not freed here.
  auto* creator = new TransitionCreator{create, name};
  creators_.Add(name, creator);
  return true;
}

// The moved-from member is null at once, so IsActive and Render stop seeing the transition while
// the object itself lives on until FlushRetired.
void TransitionManager::Retire(std::unique_ptr<GameTransition> transition) {
  retired_.DeleteLater(std::move(transition));
}

void TransitionManager::FlushRetired() {
  if (updating_ == 0) retired_.Flush();
}

void TransitionManager::Start(const std::string& effect, const std::string& nextState, const std::string& script,
                              GameTransition::Callback completion) {
  // Both halves are retired before CreatePair assigns new ones: assigning over a running
  // transition would delete it inside its own Update.
  Retire(std::move(out_));
  Retire(std::move(in_));
  if (CreatePair(effect)) {
    // Only the OUT half gets the script and completion, so they run once the screen is covered,
    // before the next state is requested.
    out_->script = script;
    out_->completion = std::move(completion);
  }
  nextState_ = nextState;
  FlushRetired();
}

bool TransitionManager::CreatePair(const std::string& effect) {
  const TransitionCreator* creator = nullptr;
  if (effect.empty()) {
    if (creators_.Empty()) return false;
    // Counts down to the chosen entry: with seven creators, a random value of 16 gives 16 % 7 = 2,
    // the third entry. The check for an empty set keeps the modulo from dividing by zero.
    size_t n = static_cast<size_t>(std::rand()) % creators_.Count();
    for (const auto& entry : creators_) {
      if (n-- == 0) {
        creator = entry.second;
        break;
      }
    }
  } else {
    creator = creators_.Find(effect);
    if (!creator) {
      LOG_WARNING("Couldn't find transition " << effect);
      return false;
    }
  }
  if (!creator || !creator->create) return false;
  out_ = creator->create();
  in_ = creator->create();
  if (!out_ || !in_) {
    out_.reset();
    in_.reset();
    return false;
  }
  // One creator makes both halves; this flag alone reverses the second. The colour is copied from
  // the manager now, so a later change to it affects only pairs made afterwards.
  in_->in = true;
  for (int i = 0; i < 3; ++i) out_->color[i] = in_->color[i] = color[i];
  return true;
}

void TransitionManager::Update(float dt) {
  // While this is above zero, a Start made from a script frees nothing. That keeps the running
  // transition alive, and also keeps its address from being reused, which the pointer comparisons
  // below rely on.
  ++updating_;
  if (GameTransition* out = out_.get()) {
    out->Update(dt);
    // A script or callback that started another pair has replaced this one: the new pair runs on.
    if (out == out_.get() && out->IsDone()) {
      Retire(std::move(out_));
      // This only records a request. The flow's Step makes the switch after rendering, normally in
      // the same frame, with the IN half already drawn at full coverage. An empty name keeps the
      // current state.
      if (!nextState_.empty() && flow_) flow_->GoState(nextState_, 0.0f);
    }
  } else if (GameTransition* in = in_.get()) {
    in->Update(dt);
    if (in == in_.get() && in->IsDone()) Retire(std::move(in_));
  }
  --updating_;
  FlushRetired();
}

void TransitionManager::Render() {
  if (!out_ && !in_) return;
  if (Graphics* g = GetGraphics()) g->SetDefaultStates();
  // IN waits undrawn while OUT exists; at progress 0 it would cover the whole screen.
  if (out_) {
    out_->Render();
  } else {
    in_->Render();
  }
}

// The result points into a record owned by the list. Adding other records does not move it, but it
// dangles once its own record is dropped.
const WidgetTransition* TransitionManager::FindWidgetTransition(const ui::UIWidget* widget) {
  if (!widget) return nullptr;
  // Records of widgets that have gone are dropped on the way.
  for (size_t i = 0; i < widgets_.size();) {
    ui::UIWidget* bound = ui::ResolveWidget(widgets_[i]->widget);
    if (!bound) {
      widgets_.erase(widgets_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (bound == widget) return widgets_[i].get();
    ++i;
  }
  return nullptr;
}

bool TransitionManager::AddWidgetTransition(ui::UIWidget* widget, const std::string& stateName,
                                            const std::string& effectName, WidgetCallback click,
                                            GameTransition::Callback completion) {
  if (!widget) return false;
  if (FindWidgetTransition(widget)) {
    LOG_ERROR("There's already a transition state registered for " << widget->GetName());
    return false;
  }
  auto record = std::make_unique<WidgetTransition>();
  record->stateName = stateName;
  record->effectName = effectName;
  record->widget = widget->GetHandle();
  record->click = std::move(click);
  record->completion = std::move(completion);
  widgets_.push_back(std::move(record));
  // The handler may outlive the manager, so it captures the weak reference instead of this.
  std::weak_ptr<TransitionManager*> self = self_;
  widget->SetEventHandler(ui::kEventLmbRelease, [self](int32_t event, ui::UIWidget* clicked) {
    if (std::shared_ptr<TransitionManager*> manager = self.lock()) (*manager)->OnWidgetClicked(event, clicked);
  });
  return true;
}

void TransitionManager::OnWidgetClicked(int32_t event, ui::UIWidget* widget) {
  const WidgetTransition* record = FindWidgetTransition(widget);
  if (!record) return;
  // Copies: the click callback may rebind or drop the record.
  const std::string effect = record->effectName, state = record->stateName;
  // Click and completion are copied too, so a click callback that drops its own record does not
  // destroy the function being run. Start comes after it and so replaces a transition the callback
  // began.
  GameTransition::Callback completion = record->completion;
  if (WidgetCallback click = record->click) click(event, widget);
  Start(effect, state, "", std::move(completion));
}

}  // namespace gameflow
