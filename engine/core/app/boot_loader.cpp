// BootLoader: reading the page list, the fade timeline, skipping, and drawing a page.
#include "engine/core/app/boot_loader.h"

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/app/window/frame_pacer.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/render/avi.h"
#include "engine/render/graphics.h"
#include "engine/render/vertex_builders.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

BootLoader::BootLoader(bool skippable, WindowHandler* handler, audio::Audio* audio, FramePacer* pacer)
    : skippable_(skippable), handler_(handler), audio_(audio), pacer_(pacer) {}

BootLoader::~BootLoader() {
  Graphics* g = GetGraphics();
  for (const std::unique_ptr<Page>& page : pages_) {
    if (page->video && g) g->DestroyAVI(page->video);
    page->video = nullptr;
    if (page->sound && audio_) audio_->StopSound(page->sound);
    page->picture.Release();
  }
}

void BootLoader::Load(const std::string& file) {
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), file)) {
    LOG_ERROR("Unable to load bootloader files from file " << file << "!");
    return;
  }
  const luakit::Object list = script::GetGlobal(state.get(), "Pages");
  if (!list.IsTable()) return;
  const int count = list.GetLength();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = list.GetByIndex(i);
    if (!entry.IsTable()) continue;
    const std::string image = script::GetString(entry, "Image", "");
    const std::string video = script::GetString(entry, "Video", "");
    if (image.empty() && video.empty()) continue;
    auto page = std::make_unique<Page>();
    page->imageName = image;
    page->stayTime = script::GetFloat(entry, "StayTime", 3.0f);
    page->fadeIn = script::GetFloat(entry, "FadeIn", 1.0f);
    page->fadeOut = script::GetFloat(entry, "FadeOut", 1.0f);
    page->allowSkip = script::GetBool(entry, "AllowSkip", true);
    if (!video.empty()) page->soundName = script::GetString(entry, "Sound", "");
    AddPage(std::move(page), video);
  }
}

void BootLoader::AddPage(std::unique_ptr<Page> page, const std::string& videoName) {
  Graphics* g = GetGraphics();
  if (!g) return;
  if (!videoName.empty()) {
    page->video = g->CreateAVI(videoName);
    if (!page->video) return;
    page->video->looping = false;  // the page ends with the clip; its last frame holds
    page->stayTime =
        static_cast<float>(page->video->FrameCount()) * static_cast<float>(page->video->FrameDuration()) * 0.001f;
  } else if (!page->picture.Create(page->imageName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false)) {
    return;
  }
  pages_.push_back(std::move(page));
}

void BootLoader::StartPage(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(pages_.size())) {
    done_ = true;
    return;
  }
  current_ = index;
  const Page& page = *pages_[static_cast<size_t>(index)];
  fadeInTimer_ = math::Counter(page.fadeIn);
  stayTimer_ = math::Counter(page.stayTime);
  fadeOutTimer_ = math::Counter(page.fadeOut);
  skipping_ = false;
}

const BootLoader::Page* BootLoader::CurrentPage() const {
  if (current_ < 0 || current_ >= static_cast<int32_t>(pages_.size())) return nullptr;
  return pages_[static_cast<size_t>(current_)].get();
}

void BootLoader::Update() {
  util::FrameTimer& timer = util::FrameTimer::Instance();
  timer.Update();
  const float dt = timer.frameTime;
  if (current_ < 0 && !done_) StartPage(0);
  if (!done_) {
    Page& page = *pages_[static_cast<size_t>(current_)];
    if (!fadeInTimer_.IsDone()) {
      fadeInTimer_.Update(dt);
      if (fadeInTimer_.IsDone() && !page.soundName.empty() && audio_ && !skipping_) {
        page.sound = audio_->PlaySample(audio_->LoadSample(page.soundName, false), 1.0f);
      }
    } else if (!stayTimer_.IsDone()) {
      stayTimer_.Update(dt);
    } else {
      fadeOutTimer_.Update(dt);
      if (fadeOutTimer_.IsDone()) StartPage(current_ + 1);
    }
    if (!done_) {
      Page& shown = *pages_[static_cast<size_t>(current_)];
      shown.picture.Animate(dt);
      if (shown.video && fadeInTimer_.IsDone() && !stayTimer_.IsDone()) {
        shown.video->Update(dt);
        // The page's stay was taken from the frames the clip's header states, which a few seconds
        // of pictures can put at years: a frame that does not decode ends the clip (it stays
        // paused on the last one shown), and with it the page.
        if (shown.video->paused) {
          LOG_WARNING("Boot page clip " << shown.video->name << " stopped at frame " << shown.video->frameIndex
                                        << " of the " << shown.video->FrameCount()
                                        << " its header states; the page ends");
          stayTimer_.remaining = -0.00001f;
        }
      }
    }
  }
  if (handler_) {
    handler_->IdleSleep();
    // Every event goes through the window's own handling, so focus, close and quit are
    // not lost; releases reach this loader as a keyboard and mouse listener.
    if (pumpMessages) handler_->PumpMessages(dt);
    if (handler_->quitRequested) done_ = true;
  }
}

void BootLoader::Run() {
  while (!done_) {
    Update();
    Render();
    // Where the swap does not wait for the display, the pages would otherwise be drawn as fast as
    // the machine allows, taking the cores from the sound and the clip they play.
    if (pacer_) pacer_->Wait();
  }
}

void BootLoader::Skip() {
  const Page* page = CurrentPage();
  if (done_ || !page || skipping_ || !skippable_ || !page->allowSkip) return;
  if (!fadeInTimer_.IsDone()) {
    // Fade out from the opacity reached: the remaining fade-out is the part already faded in.
    fadeOutTimer_.remaining = fadeInTimer_.GetProgress() * page->fadeOut;
  }
  fadeInTimer_.remaining = -0.00001f;
  stayTimer_.remaining = -0.00001f;
  skipping_ = true;
}

void BootLoader::OnKeyUp(const input::KeyInfo&) { Skip(); }
void BootLoader::OnButtonUp(const input::MouseButton&, const math::Vec2&) { Skip(); }

float BootLoader::Alpha() const {
  if (!fadeInTimer_.IsDone()) return fadeInTimer_.GetProgress();
  if (stayTimer_.IsDone()) return 1.0f - fadeOutTimer_.GetProgress();
  return 1.0f;
}

void BootLoader::Render() {
  const Page* page = CurrentPage();
  Graphics* g = GetGraphics();
  if (done_ || !page || !g || fadeOutTimer_.IsDone()) return;
  const bool filtering = g->IsFiltering();
  g->SetFiltering(true);
  g->SetDefaultStates();
  if (g->BeginFrame()) {
    g->Clear(0xFF000000u, 1.0f, 0, 1);
    RenderPage(*page, Alpha());
    dd::DebugDraw::Instance().DrawScreen();
    g->EndFrame();
    g->Present();
  }
  g->SetFiltering(filtering);
}

void BootLoader::RenderPage(const Page& page, float alpha) {
  Graphics* g = GetGraphics();
  const uint32_t colour = PackColor(1.0f, 1.0f, 1.0f, alpha);
  if (page.video) {
    if (page.video->width <= 0 || page.video->height <= 0 || g->ScreenWidth() == 0) return;
    // As high as the screen, as wide as the clip's aspect needs, centred.
    const float width = static_cast<float>(page.video->width) / static_cast<float>(page.video->height) *
                        static_cast<float>(g->ScreenHeight()) / static_cast<float>(g->ScreenWidth());
    ScreenVertex* v = GetVertexScratch();
    // The clip's texture holds its bottom row first.
    const int32_t n = BuildQuad(math::Vec2((1.0f - width) * 0.5f, 0.0f), math::Vec2(width, 1.0f),
                                math::Vec2(0.0f, 1.0f), math::Vec2(1.0f, 0.0f), colour, v);
    g->SetTexture(0, page.video);
    g->DrawArray(v, n, kPrimTriangleList);
    return;
  }
  ui::UISprite picture = page.picture;
  picture.SetRect(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), 0.0f, 1.0f, colour);
  picture.Render();
}
