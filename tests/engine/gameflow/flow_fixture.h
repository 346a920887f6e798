// The game-flow tests' fixture: the UI fixture (scratch game folder, recording renderer, console
// with the UI's script classes) plus a fresh flow manager, popup manager and popup animations, the
// flow's script globals, a recording host, a sound recorder and render targets that record.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_popup.h"
#include "engine/render/image_cache.h"
#include "platform/lua/script_kit.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace gameflow_test {

// A render target that notes what is done to it.
class RecordingTarget : public ImageCache {
 public:
  explicit RecordingTarget(std::vector<std::string>* events) : events_(events) {}
  void Create(int32_t w, int32_t h, int32_t b) override {
    width = w;
    height = h;
    bits = b;
  }
  void Clear(uint32_t color) override { events_->push_back("clear " + std::to_string(color)); }
  bool Begin() override {
    events_->push_back("begin");
    return true;
  }
  void End() override { events_->push_back("end"); }
  void ReleaseDeviceObjects() override {}
  void RecreateDeviceObjects() override {}
  void Bind(int32_t stage) override { events_->push_back("bind " + std::to_string(stage)); }

 private:
  std::vector<std::string>* events_;
};

// The UI fixture's renderer, with render targets that record and frame brackets noted.
class FlowGraphics : public testing_support::RecordingGraphics {
 public:
  using RecordingGraphics::RecordingGraphics;
  std::unique_ptr<ImageCache> CreateImageCache(int32_t w, int32_t h, int32_t b) override {
    auto target = std::make_unique<RecordingTarget>(&targetEvents);
    target->Create(w, h, b);
    return target;
  }
  bool BeginFrame() override {
    ++frames;
    return beginSucceeds;
  }
  bool Present() override {
    ++presents;
    return presentSucceeds;
  }
  std::vector<std::string> targetEvents;
  int frames = 0;
  int presents = 0;
  bool beginSucceeds = true;
  bool presentSucceeds = true;
};

class RecordingHost : public gameflow::FlowHost {
 public:
  bool IsInactive() const override { return inactive; }
  bool IsFullscreen() const override { return fullscreen; }
  bool IsActiveWindow() const override { return activeWindow; }
  bool IsAltDown() const override { return altDown; }
  void ResetDevice() override { ++resets; }
  void Sleep(int32_t ms) override { slept += ms; }
  void DrawDebugShapes() override { ++debugDraws; }
  std::string CurrentProfileName() const override { return profile; }
  void UseScreenCamera(gameflow::ScreenCamera* camera) override { screenCameras.push_back(camera); }

  std::vector<gameflow::ScreenCamera*> screenCameras;
  bool inactive = false, fullscreen = false, activeWindow = true, altDown = false;
  int resets = 0, slept = 0, debugDraws = 0;
  std::string profile;
};

// A state that writes what happens to it into a shared journal ("enter A", "update A", ...).
class JournalState : public gameflow::GameState {
 public:
  explicit JournalState(std::vector<std::string>* journal) : journal_(journal) {}
  bool Enter() override {
    GameState::Enter();
    journal_->push_back("enter " + name);
    return true;
  }
  bool Exit() override {
    GameState::Exit();
    journal_->push_back("exit " + name);
    if (onExit) onExit();
    return true;
  }
  bool Update(float dt) override {
    GameState::Update(dt);
    journal_->push_back("update " + name);
    if (onUpdate) onUpdate();
    return true;
  }
  bool UpdateDuringTransition(float) override {
    journal_->push_back("covered " + name);
    return true;
  }
  bool Render() override {
    journal_->push_back("render " + name);
    return renders;
  }
  std::function<void()> onUpdate;
  std::function<void()> onExit;
  bool renders = true;

 private:
  std::vector<std::string>* journal_;
};

class FlowTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    gfx = std::make_unique<FlowGraphics>(800, 600);
    util::FrameTimer::SetClock([this] { return clock; });
    flow = std::make_unique<gameflow::GameFlowManager>();
    flow->audio = &sound;
    popups = std::make_unique<gameflow::UIPopupManager>();
    gameflow::RegisterGameFlowScript(console->GetState()->GetCState());
  }
  void TearDown() override {
    popups.reset();
    flow.reset();
    anims.reset();
    util::FrameTimer::SetClock(nullptr);
    gfx.reset();
    UITest::TearDown();
  }
  // Writes a content file, making its folders; the file system sees it at once.
  void Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::current_path() / name;
    std::filesystem::create_directories(path.parent_path());
    WriteFile(name, text);
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  // Loads the popup animations from what the test wrote (or their absence).
  void LoadAnimations() { anims = std::make_unique<gameflow::PopupAnimSet>(); }
  JournalState* AddJournalState(const std::string& name) {
    return static_cast<JournalState*>(flow->AddState(name, std::make_unique<JournalState>(&journal)));
  }
  // n frames of dt each through the flow.
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) flow->Update(dt);
  }

  double clock = 100.0;
  std::unique_ptr<FlowGraphics> gfx;
  std::unique_ptr<gameflow::GameFlowManager> flow;
  std::unique_ptr<gameflow::UIPopupManager> popups;
  std::unique_ptr<gameflow::PopupAnimSet> anims;
  RecordingHost host;
  std::vector<std::string> journal;
};

}  // namespace gameflow_test
