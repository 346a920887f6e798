// BootLoader: the page timeline with its sounds, skipping, what the page file may leave out,
// and the window's quit during the pages; on fixed frame times, a recording renderer and fake audio.
#include "engine/core/app/boot_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>

#include "engine/core/services/input/input.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/app/window/frame_pacer.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/render/avi.h"
#include "platform/sdl/event_push.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"
#include "tests/support/synthetic_input.h"

namespace {

namespace fs = std::filesystem;
constexpr float kStep = 0.0625f;  // exact in binary: timers reach their ends on whole frames

class FakeVideo : public AVI {
 public:
  FakeVideo(int32_t frames, int32_t msPerFrame) {
    frameCount_ = frames;
    frameDuration_ = msPerFrame;
    width = 160;
    height = 120;
  }
  bool Bind(int32_t) override { return true; }
  bool Update(float) override {
    ++advances;
    // A file that ends before its header's count: the next frame does not decode.
    if (decodableFrames >= 0 && advances > decodableFrames) {
      paused = true;
      return false;
    }
    if (decodableFrames >= 0) frameIndex = advances;
    return false;
  }
  int decodableFrames = -1;  // -1: every frame the header states
  void CopyFrame() override {}
  bool CreateTexture() override { return true; }
  bool ReleaseTexture() override { return true; }
  int advances = 0;
};

class BootGraphics : public testing_support::RecordingGraphics {
 public:
  BootGraphics() : RecordingGraphics(800, 600) {}
  AVI* CreateAVI(const std::string& name) override {
    auto it = clips.find(name);
    if (it == clips.end()) return nullptr;
    auto* video = new FakeVideo(it->second.first, it->second.second);
    made.push_back(video);
    return video;
  }
  void DestroyAVI(AVI* video) override {
    ++destroyed;
    delete video;
  }
  std::map<std::string, std::pair<int32_t, int32_t>> clips;  // name -> frames, ms per frame
  std::vector<FakeVideo*> made;
  int destroyed = 0;
};

class FakeAudio : public audio::Audio {
 public:
  audio::Handle LoadSample(const std::string& name, bool loop) override {
    loaded.push_back(name);
    looped = looped || loop;
    return 77;
  }
  audio::Handle PlaySample(audio::Handle sample, float) override {
    played.push_back(sample);
    return 5;
  }
  void StopSound(audio::Handle channel) override { stopped.push_back(channel); }
  void Shutdown() override {}
  audio::Handle PlayMusic(const std::string&, float, bool) override { return 0; }
  audio::Handle PlayMusicSample(audio::Handle, float) override { return 0; }
  audio::Handle LoadSampleData(const util::FileData&, bool) override { return 0; }
  bool IsChannelActive(audio::Handle) override { return false; }
  void StopMusic() override {}
  void Pause() override {}
  void Resume() override {}
  uint32_t GetSampleLength(audio::Handle) override { return 0; }
  std::vector<std::string> loaded;
  std::vector<audio::Handle> played, stopped;
  bool looped = false;
};

class BootLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velandra_boot_" + std::to_string(getpid()));
    fs::create_directories(dir);
    util::FrameTimer::SetClock([this] { return clock; });
    util::FrameTimer& timer = util::FrameTimer::Instance();
    timer.lastTime = clock;
    timer.frameTime = kStep;  // with the clock stepping by kStep, smoothing keeps it there
    graphics.AddImageFile("distro/one.png", 64, 64);
    graphics.AddImageFile("distro/two.png", 64, 64);
    graphics.clips["videos/clip.avi"] = {4, 125};
    input::KeyboardManager::Instance().Reset();
  }
  void TearDown() override {
    util::FrameTimer::SetClock(nullptr);
    fs::remove_all(dir);
  }
  std::string PageFile(const std::string& text) {
    const fs::path p = dir / "distro.lua";
    std::ofstream(p) << text;
    return p.string();
  }
  void Step(BootLoader& boot) {
    clock += kStep;
    boot.Update();
    boot.Render();
  }
  // The alpha of the last draw's first vertex (0..1).
  float DrawnAlpha() const {
    return graphics.draws.empty() ? -1.0f : static_cast<float>(graphics.draws.back().vertices[0].color >> 24) / 255.0f;
  }

  fs::path dir;
  double clock = 10.0;
  BootGraphics graphics;
  FakeAudio audio;
};

TEST_F(BootLoaderTest, PagesFadeInHoldAndFadeOutInOrderWithTheirSounds) {
  BootLoader boot(true, nullptr, &audio, nullptr);
  boot.Load(PageFile(R"(Pages = {
    { Image = "distro/one.png", FadeIn = 0.25, StayTime = 0.5, FadeOut = 0.25, Sound = "ignored.wav" },
    { Video = "videos/clip.avi", FadeIn = 0.125, StayTime = 99, FadeOut = 0.125, Sound = "boom.wav" },
  })"));
  ASSERT_EQ(boot.Pages().size(), 2u);
  EXPECT_TRUE(boot.Pages()[0]->soundName.empty());   // a picture page's sound is not read
  EXPECT_FLOAT_EQ(boot.Pages()[1]->stayTime, 0.5f);  // 4 frames of 125 ms, whatever StayTime says

  struct Expect {
    int frame;
    int page;
    float alpha;
    size_t soundsPlayed;
  };
  // A timer ends on the update after it reaches zero. Page 0: fade-in 1-4 (ends on 5), stay
  // 6-13 (ends on 14), fade-out 15-18 (ends on 19, where page 1 starts); page 1's fade-in ends
  // on 22, which starts its sound.
  const Expect timeline[] = {
      {1, 0, 0.25f, 0},  {2, 0, 0.5f, 0},   {4, 0, 1.0f, 0},  {5, 0, 1.0f, 0},  {13, 0, 1.0f, 0},
      {15, 0, 0.75f, 0}, {17, 0, 0.25f, 0}, {18, 0, 0.0f, 0}, {19, 1, 0.0f, 0}, {20, 1, 0.5f, 0},
      {21, 1, 1.0f, 0},  {22, 1, 1.0f, 1},  {30, 1, 1.0f, 1}, {32, 1, 0.5f, 1},
  };
  int frame = 0;
  for (const Expect& e : timeline) {
    while (frame < e.frame) {
      graphics.ClearRecords();
      Step(boot);
      ++frame;
    }
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(boot.CurrentIndex(), e.page);
    if (e.alpha >= 0) {
      EXPECT_NEAR(DrawnAlpha(), e.alpha, 0.01f);
    }
    EXPECT_EQ(audio.played.size(), e.soundsPlayed);
  }
  EXPECT_EQ(audio.loaded, std::vector<std::string>{"boom.wav"});
  EXPECT_FALSE(audio.looped);
  ASSERT_EQ(graphics.made.size(), 1u);
  EXPECT_EQ(graphics.draws.back().texture, graphics.made[0]);
  // The clip advances only while fully shown: from the end of its fade-in through its stay.
  EXPECT_EQ(graphics.made[0]->advances, 9);
  // As high as the screen, 4:3 on an 800 x 600 screen: the whole width.
  float l, t, r, b;
  graphics.draws.back().Bounds(l, t, r, b);
  EXPECT_NEAR(r - l, 800.0f, 1.0f);
  EXPECT_NEAR(b - t, 600.0f, 1.0f);
  while (!boot.IsDone() && frame < 100) {
    Step(boot);
    ++frame;
  }
  EXPECT_TRUE(boot.IsDone());
  graphics.ClearRecords();
  boot.Render();
  EXPECT_TRUE(graphics.draws.empty());
}

TEST_F(BootLoaderTest, AReleaseDuringTheFadeInFadesOutFromTheOpacityReached) {
  BootLoader boot(true, nullptr, &audio, nullptr);
  boot.Load(PageFile(R"(Pages = {
    { Image = "distro/one.png", FadeIn = 0.625, StayTime = 5, FadeOut = 1.0 },
    { Video = "videos/clip.avi", FadeIn = 0.125, FadeOut = 0.125, Sound = "boom.wav" },
  })"));
  for (int i = 0; i < 4; ++i) Step(boot);  // 0.25 of 0.625 s: 40 %
  EXPECT_NEAR(DrawnAlpha(), 0.4f, 0.01f);
  testing_support::PressKey(32);
  EXPECT_TRUE(boot.IsSkipping());
  EXPECT_NEAR(boot.FadeOutTimer().remaining, 0.4f, 1e-5f);
  EXPECT_NEAR(boot.Alpha(), 0.4f, 1e-5f);
  graphics.ClearRecords();
  Step(boot);
  EXPECT_NEAR(DrawnAlpha(), 0.3375f, 0.01f);
  // A second release while the skip runs changes nothing.
  testing_support::Click(math::Vec2(0.5f, 0.5f));
  EXPECT_NEAR(boot.FadeOutTimer().remaining, 0.3375f, 1e-5f);
  for (int i = 0; i < 6; ++i) Step(boot);
  EXPECT_EQ(boot.CurrentIndex(), 1);
  EXPECT_FALSE(boot.IsSkipping());
  // A page skipped before its fade-in ends never starts its sound.
  testing_support::Click(math::Vec2(0.5f, 0.5f), 1);
  for (int i = 0; i < 4; ++i) Step(boot);
  EXPECT_TRUE(audio.played.empty());
  EXPECT_TRUE(boot.IsDone());
}

TEST_F(BootLoaderTest, ReleasesAreIgnoredWhereSkippingIsNotAllowed) {
  struct Case {
    const char* name;
    bool skippable;
    const char* allowSkip;
  };
  const Case cases[] = {{"page forbids it", true, "false"}, {"loader forbids it", false, "true"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootLoader boot(c.skippable, nullptr, &audio, nullptr);
    boot.Load(PageFile(std::string("Pages = { { Image = 'distro/one.png', FadeIn = 0.25, StayTime = 1, "
                                   "FadeOut = 0.25, AllowSkip = ") +
                       c.allowSkip + " } }"));
    Step(boot);
    testing_support::PressKey(13);
    testing_support::Click(math::Vec2(0.2f, 0.2f), 2);
    EXPECT_FALSE(boot.IsSkipping());
    int frames = 1;
    while (!boot.IsDone() && frames < 100) {
      Step(boot);
      ++frames;
    }
    EXPECT_EQ(frames, 27);  // the whole page: 4 + 16 + 4 frames, and each timer's ending frame
  }
}

TEST_F(BootLoaderTest, UnusableFilesAndEntriesShortenTheSequence) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    size_t pages;
  };
  const Case cases[] = {
      {"no page file", nullptr, 0},
      {"broken script", "Pages = {", 0},
      {"no Pages", "Other = {}", 0},
      {"entries without Image or Video, and not tables", "Pages = { {}, 'x', 5, { StayTime = 1 } }", 0},
      {"missing picture and clip dropped",
       "Pages = { { Image = 'distro/gone.png' }, { Video = 'videos/gone.avi' }, { Image = 'distro/two.png' } }", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::LogCapture log;
    BootLoader boot(true, nullptr, &audio, nullptr);
    const std::string file = c.text ? PageFile(c.text) : (dir / "absent.lua").string();
    if (!c.text) fs::remove(file);
    boot.Load(file);
    EXPECT_EQ(boot.Pages().size(), c.pages);
    if (!c.text) {
      EXPECT_TRUE(log.Contains("Unable to load bootloader files from file " + file + "!"));
    }
    if (c.pages == 0) {
      Step(boot);
      EXPECT_TRUE(boot.IsDone());  // done on the first update
    }
  }
}

// A clip whose header states two billion frames of 40 ms (its page would stay for 2.7 years) but
// whose file holds ten: the page ends once the next frame does not decode, with a line.
TEST_F(BootLoaderTest, AClipEndingBeforeItsHeaderSaysEndsItsPage) {
  graphics.clips["videos/long.avi"] = {2147483647, 40};
  testing_support::LogCapture log;
  BootLoader boot(true, nullptr, &audio, nullptr);
  boot.Load(
      PageFile("Pages = { { Video = 'videos/long.avi', FadeIn = 0.25, FadeOut = 0.25 }, "
               "{ Image = 'distro/one.png', FadeIn = 0, StayTime = 0.125, FadeOut = 0 } }"));
  ASSERT_EQ(graphics.made.size(), 1u);
  graphics.made[0]->name = "videos/long.avi";
  graphics.made[0]->decodableFrames = 10;
  int steps = 0;
  while (!boot.IsDone() && steps < 1000) {
    Step(boot);
    ++steps;
  }
  EXPECT_TRUE(boot.IsDone());
  // Fade in (4 steps), ten frames and the one that fails, fade out (4), then the picture's page:
  // some two dozen steps.
  EXPECT_LT(steps, 30);
  EXPECT_EQ(graphics.made[0]->advances, 11);
  EXPECT_TRUE(
      log.Contains("Boot page clip videos/long.avi stopped at frame 10 of the 2147483647 its header states; "
                   "the page ends"));
}

TEST_F(BootLoaderTest, AZeroFadeShowsThePageAtOnceWithoutNaN) {
  BootLoader boot(true, nullptr, &audio, nullptr);
  boot.Load(PageFile("Pages = { { Image = 'distro/one.png', FadeIn = 0, StayTime = 0.125, FadeOut = 0 } }"));
  Step(boot);
  EXPECT_NEAR(DrawnAlpha(), 1.0f, 0.01f);
  for (int i = 0; i < 5 && !boot.IsDone(); ++i) {
    Step(boot);
    EXPECT_FALSE(std::isnan(boot.Alpha()));
  }
  EXPECT_TRUE(boot.IsDone());
}

TEST_F(BootLoaderTest, TheLoaderReleasesItsVideosAndSounds) {
  {
    BootLoader boot(true, nullptr, &audio, nullptr);
    boot.Load(PageFile("Pages = { { Video = 'videos/clip.avi', FadeIn = 0.0625, Sound = 'boom.wav' } }"));
    for (int i = 0; i < 3; ++i) Step(boot);
    ASSERT_EQ(audio.played.size(), 1u);
  }
  EXPECT_EQ(graphics.destroyed, 1);
  EXPECT_EQ(audio.stopped, std::vector<audio::Handle>{5});
}

// Through the window's real event queue: a key release skips, and a quit ends the pages.
TEST_F(BootLoaderTest, TheWindowsEventsReachTheLoaderAndAQuitEndsIt) {
  WindowHandlerSDL handler;
  handler.sleep = [](unsigned int) {};
  ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  BootLoader boot(true, &handler, &audio, nullptr);
  boot.Load(PageFile(R"(Pages = {
    { Image = "distro/one.png", FadeIn = 0.25, StayTime = 10, FadeOut = 0.25 },
    { Image = "distro/two.png", FadeIn = 0.25, StayTime = 10, FadeOut = 0.25 },
  })"));
  Step(boot);  // the window's own start-up events are taken here
  handler.active = true;
  ASSERT_TRUE(platform::PushKey(32, true));
  ASSERT_TRUE(platform::PushKey(32, false));
  Step(boot);
  EXPECT_TRUE(boot.IsSkipping());
  for (int i = 0; i < 6; ++i) Step(boot);
  EXPECT_EQ(boot.CurrentIndex(), 1);
  ASSERT_TRUE(platform::PushQuit());
  Step(boot);
  EXPECT_TRUE(boot.IsDone());
  EXPECT_TRUE(handler.quitRequested);
  boot.Run();  // returns at once
}

// One clock in microseconds for the frame timer and the pacer: each frame's work takes a
// millisecond of it, and the pacer's sleeps move it on as a real sleep would.
int64_t g_microseconds = 0;

// Where the swap does not wait for the display (the off-screen surface), only the pacer keeps the
// pages from being drawn as fast as the machine allows: a page of a second takes about as many
// frames as the display shows in a second (the ceiling sits a twentieth above its rate), not the
// thousand that frames of a millisecond's work would make.
TEST_F(BootLoaderTest, RunHoldsThePagesToTheDisplaysPace) {
  g_microseconds = 10000000;
  util::FrameTimer::SetClock([] {
    g_microseconds += 1000;
    return static_cast<double>(g_microseconds) * 1e-6;
  });
  FramePacer pacer;
  pacer.SetRefreshRate(60);
  pacer.clock = [] { return g_microseconds; };
  pacer.sleep = [](unsigned int ms) { g_microseconds += static_cast<int64_t>(ms) * 1000; };
  util::FrameTimer& timer = util::FrameTimer::Instance();
  timer.lastTime = static_cast<double>(g_microseconds) * 1e-6;
  timer.frameTime = 1.0f / 60.0f;
  BootLoader boot(true, nullptr, &audio, &pacer);
  boot.Load(PageFile("Pages = { { Image = 'distro/one.png', FadeIn = 0.25, StayTime = 0.5, FadeOut = 0.25 } }"));
  const int32_t before = timer.frameCount;
  boot.Run();
  EXPECT_TRUE(boot.IsDone());
  EXPECT_NEAR(timer.frameCount - before, 63, 5);
}

}  // namespace
