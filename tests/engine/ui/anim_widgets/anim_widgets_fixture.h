// The particle and biped widget tests: the widget fixture plus the game's sample effects copied into
// "effects/", the islander animations in the animation library, the images they name, a seeded
// random generator, and the particle cache emptied while the renderer is still up.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_cache.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/ui/widgets/ui_biped.h"
#include "engine/ui/widgets/ui_particle.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace anim_widgets_test {

namespace fs = std::filesystem;

inline std::string SourcePath(const std::string& relative) { return std::string(VELANDRA_SOURCE_DIR) + "/" + relative; }

inline std::string ReadSource(const std::string& relative) {
  std::ifstream in(SourcePath(relative), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One particle group of a test file: still particles that live long, drawn with "dot.png".
struct GroupSpec {
  float genRate = 0.1f;
  int maxC = 100;
  bool secondary = false;
  float life = 100.0f;
};

inline std::string ParticleFile(const std::vector<GroupSpec>& groups) {
  std::ostringstream out;
  out << "Part2D = {\n";
  for (const GroupSpec& g : groups)
    out << "  { Image = \"dot.png\", MaxC = " << g.maxC << ", GenRate = " << g.genRate
        << ", IsSecondary = " << (g.secondary ? 1 : 0) << ", FuzzyBirth = { 0, 0 }, MinSpeed = { 0, 0 },"
        << " MaxSpeed = { 0, 0 }, MinSpeedMag = -1, Lifespan = { " << g.life << ", " << g.life << " },"
        << " SizeFromMin = { 0.01, 0.01 }, SizeFromMax = { 0.01, 0.01 }, LockSize = 1 },\n";
  out << "}\n";
  return out.str();
}

class AnimWidgetsTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    fs::create_directories("effects");
    for (const char* name : {"smoke.p2d", "splash.p2d"})
      std::ofstream(std::string("effects/") + name, std::ios::binary)
          << ReadSource(std::string("content/game/effects/") + name);
    vfs::FileSystem::Instance().ForgetDiskListings();
    graphics.AddImageFile("effects/puff.png", 32, 32);
    graphics.AddImageFile("dot.png", 8, 8);
    graphics.AddImageFile("anim/img/islander_arm.png", 12, 40);
    graphics.AddImageFile("anim/img/islander_leg.png", 14, 60);
    graphics.AddImageFile("anim/img/islander_head.png", 30, 30);
    graphics.AddImageFile("anim/img/islander_torso.png", 30, 50);
    bones::BipedAnimationSet& library = bones::GetBipedAnimations();
    for (const char* name : {"islander_walk", "islander_idle"})
      if (!library.Find(name)) library.LoadScript(SourcePath(std::string("content/game/anim/") + name + ".sbp"));
    num::Random::Instance().Seed(4321);
    ui::GetUIMan().renderParticleWidgets = 1;
    log->Clear();
  }
  void TearDown() override {
    ui::GetUIMan().renderParticleWidgets = 0;
    UITest::TearDown();
    // The cached effects hold images of this test's renderer.
    part2d::Part2DCache::GetInstance().Clear();
  }
  void WriteParticles(const std::string& name, const std::vector<GroupSpec>& groups) {
    WriteFile(name, ParticleFile(groups));
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  // A particle widget on a new panel "P" (or under parent), not yet given a file.
  ui::UIPart2DWidget* AddParticles(const std::string& name, const math::Vec2& pos, const math::Vec2& size,
                                   ui::UIWidget* parent = nullptr) {
    if (!parent) parent = Add(nullptr, "P", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    auto w = std::make_unique<ui::UIPart2DWidget>(parent, name);
    w->Create(name, pos, size);
    ui::UIPart2DWidget* raw = w.get();
    EXPECT_TRUE(parent->AddChild(std::move(w)));
    return raw;
  }
  ui::UIBipedWidget* AddBiped(const std::string& name, const math::Vec2& pos, const math::Vec2& size) {
    ui::UIWidget* panel = Add(nullptr, "P" + name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    auto w = std::make_unique<ui::UIBipedWidget>(panel, name);
    w->Create(name, pos, size);
    ui::UIBipedWidget* raw = w.get();
    EXPECT_TRUE(panel->AddChild(std::move(w)));
    return raw;
  }
  static int32_t Live(const part2d::Part2D* system) {
    int32_t n = 0;
    if (system)
      for (const auto& g : system->Groups()) n += g->GetLiveCount();
    return n;
  }
};

}  // namespace anim_widgets_test
