// Scene tests on a recording Graphics of 1024 by 768 (the size scene files are written
// for), in a temporary folder, with fake particle and biped links and a recording editor.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/anim/scenes/scene_links.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "engine/sprites/sprite_set.h"
#include "tests/support/content_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace scene_test {

namespace fs = std::filesystem;

// A particle system of the fake link: what the element asked of it.
struct FakeSystem {
  std::string file;
  int updates = 0;
  int generates = 0;
  int clears = 0;
  int renders = 0;
  math::Vec2 position, corner, size;
};

class FakeParticles : public background::ParticleLink {
 public:
  // Stands in for loading: an empty name and "missing.p2d" give null, as a failed load would. Any
  // other name gets a new record, even when the same file is asked for twice, so two elements
  // never share their counters.
  part2d::Part2D* GetSystem(const std::string& file) override {
    if (file.empty() || file == "missing.p2d") return nullptr;
    systems.push_back(std::make_unique<FakeSystem>());
    systems.back()->file = file;
    ++live;
    // The handle is really a FakeSystem and may be read only through Of(). The record sits behind
    // its own unique_ptr, so the address stays good when the vector grows.
    return reinterpret_cast<part2d::Part2D*>(systems.back().get());
  }
  // Only the balance drops here. The record stays in systems until the link itself goes, so a test
  // can still read the counters of a released system.
  void ReleaseSystem(part2d::Part2D*) override { --live; }
  void Update(part2d::Part2D* s, float) override { Of(s)->updates++; }
  void SetPosition(part2d::Part2D* s, const math::Vec2& p) override { Of(s)->position = p; }
  // The counter adds up over calls, while corner and size keep only the values of the latest call.
  void Generate(part2d::Part2D* s, float, const math::Vec2& corner, const math::Vec2& size) override {
    Of(s)->generates++;
    Of(s)->corner = corner;
    Of(s)->size = size;
  }
  void Render(part2d::Part2D* s, const math::Vec2&, float, const math::Vec2&, const math::Vec2&) override {
    Of(s)->renders++;
  }
  void ClearAllParticles(part2d::Part2D* s) override { Of(s)->clears++; }
  static FakeSystem* Of(part2d::Part2D* s) { return reinterpret_cast<FakeSystem*>(s); }

  std::vector<std::unique_ptr<FakeSystem>> systems;
  int live = 0;
};

struct FakeInstance {
  std::string animation;
  bool mirrored = false;
  float time = 0.0f;
};

class FakeBipeds : public background::BipedLink {
 public:
  // Unlike the particle records, each instance is owned through the handle alone: one Create must
  // be met by one Destroy, or the instance leaks and live stays above zero.
  bones::BipedInstance* Create(const std::string& animation) override {
    if (animation == "missing") return nullptr;
    ++live;
    auto* instance = new FakeInstance{animation};
    return reinterpret_cast<bones::BipedInstance*>(instance);
  }
  void Destroy(bones::BipedInstance* i) override {
    --live;
    delete Of(i);
  }
  // The same box for every instance, 0.2 wide and 0.3 high. It is not centred on the origin
  // vertically: it reaches 0.2 to one side and 0.1 to the other.
  void GetAnimationBox(bones::BipedInstance*, math::Vec2* lo, math::Vec2* hi) override {
    *lo = math::Vec2(-0.1f, -0.2f);
    *hi = math::Vec2(0.1f, 0.1f);
  }
  void SetMirrored(bones::BipedInstance* i, bool m) override { Of(i)->mirrored = m; }
  bool IsMirrored(bones::BipedInstance* i) override { return Of(i)->mirrored; }
  void Update(bones::BipedInstance* i, float dt) override { Of(i)->time += dt; }
  // Counted for the link as a whole, not for each instance, so with several bipeds the number is
  // the sum of their draws.
  void Render(bones::BipedInstance*, const math::Vec2&, float) override { ++renders; }
  void Restart(bones::BipedInstance* i) override { Of(i)->time = 0.0f; }
  void UnloadImages(bones::BipedInstance*) override {}
  static FakeInstance* Of(bones::BipedInstance* i) { return reinterpret_cast<FakeInstance*>(i); }

  int live = 0;
  int renders = 0;
};

// Records what the scene asks of its editor.
class RecordingEditor : public background::BGEditor {
 public:
  // The list belongs to the test and must outlive the editor, because the destructor still writes
  // to it. Tests therefore declare it before the scene that owns the editor.
  explicit RecordingEditor(std::vector<std::string>* calls) : calls_(calls) {}
  ~RecordingEditor() override { calls_->push_back("deleted"); }
  void Update(float) override { calls_->push_back("update"); }
  void Draw(const math::Vec2&, float) override { calls_->push_back("draw"); }
  void KeyDown(const input::KeyInfo& k) override { calls_->push_back("key " + std::to_string(k.code)); }
  void KeyHeld(const input::KeyInfo&) override { calls_->push_back("held"); }
  void MouseMove(const math::Vec2&, const math::Vec2&) override { calls_->push_back("move"); }
  void ButtonDown(int b, const math::Vec2&) override { calls_->push_back("down " + std::to_string(b)); }
  void ButtonUp(int b, const math::Vec2&) override { calls_->push_back("up " + std::to_string(b)); }
  void Wheel(int, int) override { calls_->push_back("wheel"); }
  // This and IsSidePanelVisible answer from one flag, so a panel that exists but is hidden cannot
  // be set up with this class.
  bool HasSidePanel() const override { return sidePanel; }
  bool IsSidePanelVisible() const override { return sidePanel; }
  bool IsEditing() const override { return editing; }
  // The entry holds the name and then the key, as in "brush Crab 67". The factory is dropped, so
  // no brush is ever made through it.
  void RegisterBrush(const std::string& name, int key, const editor::BrushFactory&) override {
    calls_->push_back("brush " + name + " " + std::to_string(key));
  }
  void SetBrush(editor::Brush*) override { calls_->push_back("setbrush"); }

  bool sidePanel = false;
  bool editing = false;

 private:
  std::vector<std::string>* calls_;
};

class SceneTest : public testing_support::ContentTest {
 protected:
  SceneTest() : ContentTest("scenes", 1024, 768) {}
  void SetUp() override {
    ContentTest::SetUp();
    // The screen size is global to the process, so it has to be read before SetScreenGlobals
    // overwrites it; TearDown puts it back for the tests that follow.
    oldW_ = g_screenWidth;
    oldH_ = g_screenHeight;
    SetScreenGlobals(1024, 768);
    ui::SpriteSet::Get().Clear();
    // A fixed seed gives each test the same run of random numbers, whatever ran before it.
    num::Random::Instance().Seed(1234);
    // The hooks now point into this fixture, so a scene made by a test must be gone before the
    // fixture is.
    background::Hooks().particles = &particles_;
    background::Hooks().bipeds = &bipeds_;
  }
  void TearDown() override {
    // Replacing the whole struct drops the pointers to this fixture's links and also any
    // createEditor or isOverPanel lambda a test has set, some of which capture the test's locals
    // by reference.
    background::Hooks() = background::SceneHooks();
    background::CustomComponentFactory::Instance().Clear();
    ui::SpriteSet::Get().Clear();
    SetScreenGlobals(oldW_, oldH_);
    ContentTest::TearDown();
  }
  // A scene loaded from the text of a scene file.
  std::unique_ptr<background::BGScene> LoadText(const std::string& text) {
    // Each call writes over the same scene.lua. A failed load is recorded without stopping the
    // test, and the scene is returned all the same, so callers never get null.
    WriteFile("scene.lua", text);
    auto scene = std::make_unique<background::BGScene>();
    EXPECT_TRUE(scene->Load("scene.lua")) << log().All();
    return scene;
  }

  FakeParticles particles_;
  FakeBipeds bipeds_;

 private:
  int32_t oldW_ = 0, oldH_ = 0;
};

}  // namespace scene_test
