// The cut-scene player: pages from the file, the three-stage page change, pan and zoom, the page
// text laid out into the story panel, and the scene drawn through a render target.
#include "engine/gameflow/cutscene.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/transition.h"
#include "engine/gameflow/screen_pixels.h"
#include "engine/render/font/font.h"
#include "engine/render/graphics.h"
#include "engine/render/image_cache.h"
#include "engine/render/vertex_builders.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"

namespace gameflow {
namespace {

// Plays a story page by page. GoToPage only records a request in next_ and builds the two fades;
// Update carries it out over later frames: exit fade, swap to the new page, enter fade. The pages
// are owned by pages_, while current_ and next_ are plain pointers into it. Outside the editor,
// Update also draws the scene into target_, so it has to run before Render, which shows that
// target with the running fade on top.
constexpr int32_t kTargetSize = 1024;
constexpr uint32_t kMeasureMode = 64;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Fraction of a timed change reached after t seconds; a duration of 0 or less counts as 1 s.
float Fraction(float t, float duration) { return Clamp01(t / (duration > 0.0f ? duration : 1.0f)); }

// Pan positions become screen fractions here, by the screen size at load time: on a screen 1024
// wide, a FromX of 512 is stored as 0.5.
std::unique_ptr<CutscenePage> ReadPage(const luakit::Object& t) {
  auto page = std::make_unique<CutscenePage>();
  page->Name = script::GetString(t, "Name", "");
  page->BGScene = script::GetString(t, "BGScene", "");
  page->Text = script::GetString(t, "Text", "");
  page->Title = script::GetString(t, "Title", "");
  const float w = ScreenPixels(true), h = ScreenPixels(false);
  page->FromX = script::GetFloat(t, "FromX", 0.0f) / w;
  page->FromY = script::GetFloat(t, "FromY", 0.0f) / h;
  page->ToX = script::GetFloat(t, "ToX", 0.0f) / w;
  page->ToY = script::GetFloat(t, "ToY", 0.0f) / h;
  page->EnterEffect = script::GetString(t, "EnterEffect", "none");
  page->ExitEffect = script::GetString(t, "ExitEffect", "none");
  page->PanDuration = script::GetFloat(t, "PanDuration", 1.0f);
  // A page without Next does not end the story, as only the word END does. Next() then asks for an
  // empty name, which finds nothing unless some page is unnamed.
  page->Next = script::GetString(t, "Next", "");
  page->Prev = script::GetString(t, "Prev", "");
  page->Voiceover = script::GetString(t, "Voiceover", "");
  page->ScaleDuration = script::GetFloat(t, "ScaleDuration", 0.5f);
  page->ScaleFrom = script::GetFloat(t, "ScaleFrom", 1.2f);
  page->ScaleTo = script::GetFloat(t, "ScaleTo", 1.2f);
  // 0 waits for the player, 1 advances with the controls off, and any other value advances but
  // leaves the controls on.
  page->AutoAdvance = script::GetInt(t, "AutoAdvance", 0);
  return page;
}

ui::WidgetHandle HandleOf(ui::UIWidget* widget) { return widget ? widget->GetHandle() : ui::WidgetHandle(); }

}  // namespace

// OnDone runs in the call that takes the counter below zero, and would run again on each later
// call. Cutscene drops a fade at the first true, so there it runs once.
bool CutsceneTransition::Update(float dt) {
  counter.Update(dt);
  if (IsDone()) OnDone();
  return IsDone();
}

// With 0.1 s of the 0.4 s left, p is 0.75: a fade-in gives 63 and a fade-out 191. The counter ends
// below zero, which puts p above 1, so the clamps hold the cover at its final value.
uint32_t CutsceneTransitionFade::Alpha() const {
  const float p = 1.0f - counter.remaining / counter.duration;
  float a;
  if (fadeIn) {
    a = (1.0f - Clamp01(p)) * 255.0f;
  } else {
    a = p < 0.0f ? 0.0f : std::min(p, 1.0f) * 255.0f;
  }
  const int32_t alpha = static_cast<int32_t>(a);
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255));
}

void CutsceneTransitionFade::Render() {
  ScreenVertex* scratch = GetVertexScratch();
  DrawUntextured(scratch, BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), math::Vec2(0.0f, 0.0f),
                                    math::Vec2(1.0f, 1.0f), Alpha() << 24, scratch));
}

// Null is a normal result, not an error: Update skips that stage, and with both fades null the
// page changes by a plain cut.
std::unique_ptr<CutsceneTransition> MakeCutsceneTransition(const std::string& name) {
  if (EqualsIgnoreCase(name, "fadein")) return std::make_unique<CutsceneTransitionFade>(true);
  if (EqualsIgnoreCase(name, "fadeout")) return std::make_unique<CutsceneTransitionFade>(false);
  return nullptr;
}

Cutscene::Cutscene() {
  ui::UIManager& manager = ui::GetUIMan();
  ui::UIWidget* panel = manager.GetWidget("story");
  if (!panel) panel = manager.AddPanel("ui/story.ui");
  if (!panel) return;
  panel_ = panel->GetHandle();
  container_ = HandleOf(panel->GetWidgetByName("story_text_container"));
  text_ = HandleOf(panel->GetWidgetByName("story_text"));
  title_ = HandleOf(panel->GetWidgetByName("story_title"));
  ui::UIWidget* controls = panel->GetWidgetByName("story_controls");
  controls_ = HandleOf(controls);
  if (controls) back_ = HandleOf(controls->GetWidgetByName("btn_left"));
}

// The panel is only hidden, not removed, so the next Cutscene can find it by name and reuse it.
Cutscene::~Cutscene() {
  if (ui::UIWidget* panel = StoryPanel()) panel->SetIsVisible(false);
}

void Cutscene::SetControlsActive(bool flag) {
  if (ui::UIWidget* controls = Controls()) controls->SetIsActive(flag);
}

void Cutscene::Load(const std::string& file) {
  script::StateHolder::Load(file);
  const luakit::Object list = GetGlobal("cutscene");
  if (!list.IsTable()) {
    LOG_ERROR("unable to load cutscene objects from " << file);
    return;
  }
  // Both point into pages_, so they must be dropped before the pages are destroyed.
  current_ = next_ = nullptr;
  pages_.clear();
  const int32_t count = list.GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    const luakit::Object entry = list.GetByIndex(i);
    if (entry.IsTable()) pages_.push_back(ReadPage(entry));
  }
  if (pages_.empty()) {
    LOG_ERROR("cutscene object file empty (" << file);
    return;
  }
  current_ = pages_.front().get();
  ResetScene();
  // With no fade running, this leaves next_ on the first page, so the first Update takes it
  // through the normal swap, which restarts the clock and plays the voiceover. The background is
  // the same, so the scene is not loaded twice.
  GoToPage(current_->Name);
  ShowPage(true);
  // Without this, the first page would play its own exit fade before it began.
  enterEffect_.reset();
  exitEffect_.reset();
}

void Cutscene::Enter() {
  ResetScene();
  target_.reset();
  targetWanted_ = true;
  ShowPage(true);
  SetControlsActive(true);
}

void Cutscene::ResetScene() {
  scene.UnloadImages();
  scene.Clear();
  scene.SetBackground(GetDefaultImage());
  scene.SetCameraPos(math::Vec2(0.0f, 0.0f));
  SetPageText("", "");
}

bool Cutscene::GoToPage(const std::string& pageName) {
  // The enter fade is built together with the exit fade and lives until it has played, so this
  // blocks new requests for the whole page change.
  if (enterEffect_ || exitEffect_) return true;
  const CutscenePage* page = nullptr;
  for (const auto& p : pages_) {
    if (EqualsIgnoreCase(p->Name, pageName)) {
      page = p.get();
      break;
    }
  }
  if (!page) return false;
  next_ = page;
  exitEffect_ = MakeCutsceneTransition(current_ ? current_->ExitEffect : std::string());
  enterEffect_ = MakeCutsceneTransition(page->EnterEffect);
  SetControlsActive(page->AutoAdvance != 1);
  if (ui::UIWidget* back = BackButton()) back->SetIsVisible(!page->Prev.empty());
  return true;
}

void Cutscene::Next() {
  if (current_ && !EqualsIgnoreCase(current_->Next, "END")) {
    GoToPage(current_->Next);
  } else {
    Finish();
  }
}

void Cutscene::Prev() {
  if (current_ && !current_->Prev.empty()) GoToPage(current_->Prev);
}

// A last page that advances by itself brings Update here again on every frame once its pan and
// zoom are over, so an override must tolerate repeated calls.
void Cutscene::Finish() { SetControlsActive(false); }

void Cutscene::Update(float dt) {
  pageTime_ += dt;
  if (current_) {
    // Going from 0.1 to 0.5 in 4 s, after 1 s d is 0.25 and the camera is at 0.2.
    const float d = Fraction(pageTime_, current_->PanDuration);
    scene.SetCameraPos(math::Vec2(current_->FromX + (current_->ToX - current_->FromX) * d,
                                  current_->FromY + (current_->ToY - current_->FromY) * d));
    const float o = Fraction(pageTime_, current_->ScaleDuration);
    zoom_ = current_->ScaleFrom + (current_->ScaleTo - current_->ScaleFrom) * o;
    // Once a page is requested it only waits for its exit effect: asking again would restart that
    // effect every frame and the page would never change.
    if (current_->AutoAdvance != 0 && d >= 1.0f && o >= 1.0f && !next_) Next();
  }
  scene.Update(dt);
  if (exitEffect_) {
    SetControlsActive(false);
    if (ui::UIWidget* container = TextContainer()) container->SetIsVisible(false);
    if (exitEffect_->Update(dt)) {
      // Moved out first, so the member is already null when OnTransitionDone runs, while the fade
      // itself stays alive for the length of the call.
      std::unique_ptr<CutsceneTransition> done = std::move(exitEffect_);
      OnTransitionDone(done.get());
    }
  } else if (next_) {
    // The swap has an Update to itself and does not advance the enter fade, so a fade-in still
    // stands at full cover while the new scene loads.
    pageTime_ = 0.0f;
    const CutscenePage* previous = current_;
    current_ = next_;
    ShowPage(!previous || current_->BGScene != previous->BGScene);
    if (!current_->Voiceover.empty()) {
      if (GameFlowManager* flow = GameFlowManager::Active(); flow && flow->audio)
        flow->audio->PlaySoundEvent(current_->Voiceover, 0.0f);
    }
    next_ = nullptr;
  } else if (enterEffect_) {
    if (enterEffect_->Update(dt)) {
      SetControlsActive(true);
      std::unique_ptr<CutsceneTransition> done = std::move(enterEffect_);
      OnTransitionDone(done.get());
    }
  } else {
    // A page that advances by itself with AutoAdvance 1 keeps the player's controls off.
    SetControlsActive(!current_ || current_->AutoAdvance != 1);
  }
  ui::UIWidget* panel = StoryPanel();
  if (!scene.Editor) {
    if (panel) {
      panel->SetIsVisible(true);
      panel->SetIsActive(true);
    }
    // Nothing is created before Enter has run. If creation yields no target, the next Update tries
    // again.
    if (!target_ && targetWanted_)
      if (Graphics* g = GetGraphics()) target_ = g->CreateImageCache(kTargetSize, kTargetSize, 32);
    if (target_ && target_->Begin()) {
      target_->Clear(0x00FFFFFFu);
      scene.DrawBelow(zoom_);
      scene.DrawAbove(zoom_);
      target_->End();
    }
  } else if (panel) {
    panel->SetIsVisible(false);
    panel->SetIsActive(false);
  }
}

void Cutscene::Render() {
  if (scene.Editor) {
    scene.DrawBelow(1.0f);
    scene.DrawAbove(1.0f);
  } else {
    DrawTarget(target_.get(), 0.05f, 0.05f);
  }
  // During the exit stage both fades exist, so the exit fade has to be tested first.
  if (exitEffect_) {
    exitEffect_->Render();
  } else if (enterEffect_) {
    enterEffect_->Render();
  }
}

// On a 1024 by 768 screen the texture is used from 0 to 0.75 in height. The position moves the
// quad, but its size is fixed at 0.9 of the screen each way.
void Cutscene::DrawTarget(ImageCache* target, float x, float y) {
  Graphics* g = GetGraphics();
  if (!target || !g) return;
  ScreenVertex* scratch = GetVertexScratch();
  // The target is square and as wide as the game area: the screen's height is the part of it in use.
  const int32_t n = BuildQuad(math::Vec2(x, y), math::Vec2(0.9f, 0.9f), math::Vec2(0.0f, 0.0f),
                              math::Vec2(1.0f, ScreenPixels(false) / ScreenPixels(true)), 0xFFFFFFFFu, scratch);
  target->Bind(0);
  g->DrawArray(scratch, n, kPrimTriangleList);
}

void Cutscene::ShowPage(bool reloadScene) {
  if (!current_) return;
  SetPageText(current_->Text, current_->Title);
  if (reloadScene) {
    scene.UnloadImages();
    scene.Clear();
    script::StatePtr state = script::CreateDataState();
    const std::string file = "cutscene/" + current_->BGScene + ".lua";
    if (state && script::LoadScriptFile(state.get(), file)) {
      // The scene knows its file, so that the scene editor's dialogs open where the story reads it.
      scene.LoadRan(state.get(), file);
    } else {
      scene.FileName.clear();
      // BGScene may also name a picture instead of a scene script. The probe is created only to
      // learn whether the picture loads; if not, the scene stays as Clear left it.
      ui::UISprite probe;
      if (probe.Create(current_->BGScene, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false))
        scene.SetBackground(current_->BGScene);
    }
    // The state goes here either way: one per page change would otherwise pile up.
  }
  // Update has already placed the camera for the old page when it swaps, so without this the new
  // page's first frame would be drawn at the old position.
  scene.SetCameraPos(math::Vec2(current_->FromX, current_->FromY));
}

void Cutscene::SetPageText(const std::string& textKey, const std::string& title) {
  ui::UIWidget* textWidget = TextWidget();
  if (!textWidget) return;
  std::u16string text = ReplaceParam(textKey, nullptr, 0);
  // Only the first marker is replaced, and its length is the 7 below. Without a profile it is
  // replaced by nothing.
  const size_t marker = text.find(u"%PARAM%");
  if (marker != std::u16string::npos) {
    GameFlowManager* flow = GameFlowManager::Active();
    const std::string profile = flow && flow->host ? flow->host->CurrentProfileName() : std::string();
    text.replace(marker, 7, Utf8ToWide(profile));
  }
  textWidget->SetWideText(text);
  if (ui::UIWidget* titleWidget = TitleWidget()) {
    if (title.empty()) {
      titleWidget->SetIsVisible(false);
    } else {
      titleWidget->SetText(title);
      titleWidget->SetIsVisible(true);
    }
  }
  ui::UIWidget* container = TextContainer();
  if (!container) return;
  if (textWidget->GetText().empty()) {
    container->SetIsVisible(false);
    return;
  }
  container->SetIsVisible(true);
  Font* font = textWidget->text.GetFont();
  if (!font) return;
  const math::Vec2 border = textWidget->text.border;
  const math::Vec2 box(textWidget->GetSize().x - 2.0f * border.x, 1.0f);
  math::Vec2 offset(0.0f, 0.0f), size(0.0f, 0.0f);
  int32_t lines = 0;
  font->MeasureW(text, box, offset, size, kMeasureMode, &lines);
  // Taken before either widget is resized, since it is the container's extra height around the
  // text. With a container of 0.30 and a text of 0.20 it is 0.10; a measured 0.24 with borders of
  // 0.01 then gives a text of 0.26 and a container of 0.36.
  const float margin = container->GetSize().y - textWidget->GetSize().y;
  const float height = size.y + 2.0f * border.y;
  textWidget->SetSize(math::Vec2(textWidget->GetSize().x, height));
  container->SetSize(math::Vec2(container->GetSize().x, height + margin));
  textWidget->SetWideText(text);
}

}  // namespace gameflow
