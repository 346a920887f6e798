// The SDL window headless: creation with an OpenGL surface, and pushed SDL events read back as ours.
#include "platform/sdl/window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/cursor.h"
#include "platform/sdl/event_push.h"
#include "platform/sdl/keymap.h"
#include "tools/cursorgen/cursor_builder.h"

namespace {

using namespace platform;

class SdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(InitVideo(&error)) << error;
    ASSERT_TRUE(window.Create("Velandra test", 1024, 768, &error)) << error;
    window.Show();
    Drain();
  }
  void TearDown() override {
    window.Destroy();
    QuitVideo();
  }
  void Drain() {
    Event e;
    while (PollEvent(e)) {
    }
  }
  std::vector<Event> Poll() {
    std::vector<Event> out;
    Event e;
    while (PollEvent(e)) out.push_back(e);
    return out;
  }
  Window window;
};

// Opens a GL window the way the game does, with the software rasteriser's thread setting as
// given (null: none), and reports on stderr how many rasteriser threads the driver started
// ("none" for a driver that is not Mesa's software one); exits 0 at once, without the leak
// check at exit: the driver's own allocations are not what this process is for.
[[noreturn]] void ReportRasteriserThreads(const char* preset, int cores = 0) {
  if (cores > 0) {
    // The first `cores` of the usable cores, as a machine of that many would have.
    cpu_set_t usable, kept;
    CPU_ZERO(&usable);
    CPU_ZERO(&kept);
    sched_getaffinity(0, sizeof usable, &usable);
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < cores; ++cpu)
      if (CPU_ISSET(cpu, &usable)) {
        CPU_SET(cpu, &kept);
        ++n;
      }
    sched_setaffinity(0, sizeof kept, &kept);
  }
  if (preset)
    setenv("LP_NUM_THREADS", preset, 1);
  else
    unsetenv("LP_NUM_THREADS");
  std::string error;
  Window window;
  if (!InitVideo(&error) || !window.Create("Velandra test", 64, 48, &error)) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    std::_Exit(1);
  }
  const char* setting = std::getenv("LP_NUM_THREADS");
  SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window.NativeHandle()));
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* renderer = context && getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
  // Each rasteriser thread names itself once it runs, which on a loaded machine can be a while
  // after the context is made: the count is taken again until it reaches the setting (or 5 s).
  const auto count = [] {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::string name;
      std::getline(std::ifstream(task.path() / "comm"), name);
      if (name.rfind("llvmpipe-", 0) == 0) ++n;
    }
    return n;
  };
  const bool llvmpipe = renderer && std::string(renderer).find("llvmpipe") != std::string::npos;
  const int wanted = llvmpipe && setting ? std::atoi(setting) : 0;
  int threads = count();
  for (int i = 0; i < 500 && threads < wanted; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    threads = count();
  }
  if (llvmpipe)
    std::fprintf(stderr, "setting %s, rasteriser threads: %d\n", setting ? setting : "none", threads);
  else
    std::fprintf(stderr, "setting %s, rasteriser threads: none\n", setting ? setting : "none");
  std::_Exit(0);
}

// Mesa's software rasteriser draws a presented frame on one thread per core while the game's
// thread runs the next update; on a machine of four cores or more the game leaves one core to
// itself, from eight two (its own thread and the GL driver's). The driver reads the setting when its first window is
// made, so each case starts a process of its own. A setting of the user's stands.
TEST(SoftwareRasteriser, LeavesCoresToTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  cpu_set_t usable;
  CPU_ZERO(&usable);
  const int cores = sched_getaffinity(0, sizeof usable, &usable) == 0
                        ? CPU_COUNT(&usable)
                        : static_cast<int>(std::thread::hardware_concurrency());
  // Machines of as many cores as this one has, at most: fewer than four keep the driver's own
  // count, four to seven leave one core, eight or more leave two.
  const struct {
    int cores;
    const char* setting;
  } kCases[] = {{2, nullptr}, {3, nullptr}, {4, "3"}, {7, "6"}, {8, "6"}, {12, "10"}};
  for (const auto& c : kCases) {
    if (c.cores > cores) continue;
    SCOPED_TRACE(c.cores);
    if (c.setting) {
      const std::string left = c.setting;
      EXPECT_EXIT(ReportRasteriserThreads(nullptr, c.cores), ::testing::ExitedWithCode(0),
                  "setting " + left + ", rasteriser threads: (" + left + "|none)\n");
    } else {
      EXPECT_EXIT(ReportRasteriserThreads(nullptr, c.cores), ::testing::ExitedWithCode(0), "setting none, ");
    }
  }
  EXPECT_EXIT(ReportRasteriserThreads("2"), ::testing::ExitedWithCode(0),
              "setting 2, rasteriser threads: (2|none)\n");
}

TEST_F(SdlWindow, CreatedForOpenGlWithTheGivenSize) {
  ASSERT_NE(window.NativeHandle(), nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(static_cast<SDL_Window*>(window.NativeHandle())) & SDL_WINDOW_OPENGL);
  int w = 0, h = 0;
  window.GetSize(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  DisplayMode mode;
  EXPECT_TRUE(GetDesktopMode(mode));
  EXPECT_GT(mode.width, 0);
  EXPECT_GT(mode.bitsPerPixel, 0);
}

TEST_F(SdlWindow, KeyAndTextEventsTranslate) {
  ASSERT_TRUE(PushKey('A', true));
  ASSERT_TRUE(PushKey('A', true, /*repeat=*/true));
  ASSERT_TRUE(PushKey(0x79, true, false, /*alt=*/true));           // F10 with Alt held
  ASSERT_TRUE(PushKey(0x60, false));                               // keypad 0, Num Lock on
  ASSERT_TRUE(PushText("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));  // a, é, €, an emoji
  ASSERT_TRUE(PushText("\xC3"));                                   // cut-off sequence
  const std::vector<Event> ev = Poll();
  ASSERT_EQ(ev.size(), 9u);
  EXPECT_EQ(ev[0].type, EventType::KeyDown);
  EXPECT_EQ(ev[0].vk, 'A');
  EXPECT_FALSE(ev[0].repeat);
  EXPECT_TRUE(ev[1].repeat);
  EXPECT_EQ(ev[2].vk, 0x79);
  EXPECT_TRUE(ev[2].alt);
  EXPECT_EQ(ev[3].type, EventType::KeyUp);
  EXPECT_EQ(ev[3].vk, 0x60);
  const uint32_t expected[] = {'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ev[4 + i].type, EventType::Char);
    EXPECT_EQ(ev[4 + i].codepoint, expected[i]);
  }
}

TEST_F(SdlWindow, MouseWheelDropAndWindowEventsTranslate) {
  ASSERT_TRUE(PushMouseMove(100, 200));
  ASSERT_TRUE(PushMouseButton(1, true, 100, 200));
  ASSERT_TRUE(PushMouseButton(2, false, 100, 200));
  ASSERT_TRUE(PushWheel(1));
  ASSERT_TRUE(PushWheel(-2));
  ASSERT_TRUE(PushDropFile("/tmp/some file.lua"));
  ASSERT_TRUE(PushWindowEvent(window.Id(), WindowEventKind::FocusLost));
  ASSERT_TRUE(PushWindowEvent(window.Id(), WindowEventKind::FocusGained));
  ASSERT_TRUE(PushWindowEvent(window.Id(), WindowEventKind::Leave));
  ASSERT_TRUE(PushWindowEvent(window.Id(), WindowEventKind::Enter));
  ASSERT_TRUE(PushWindowEvent(window.Id(), WindowEventKind::Close));
  ASSERT_TRUE(PushQuit());
  const std::vector<Event> ev = Poll();
  const EventType types[] = {EventType::MouseMove,  EventType::MouseDown,  EventType::MouseUp,   EventType::Wheel,
                             EventType::Wheel,      EventType::DropFile,   EventType::FocusLost, EventType::FocusGained,
                             EventType::MouseLeave, EventType::MouseEnter, EventType::Close,     EventType::Quit};
  ASSERT_EQ(ev.size(), std::size(types));
  for (size_t i = 0; i < ev.size(); ++i) EXPECT_EQ(ev[i].type, types[i]) << i;
  EXPECT_EQ(ev[0].x, 100);
  EXPECT_EQ(ev[0].y, 200);
  EXPECT_EQ(ev[1].button, 1);
  EXPECT_EQ(ev[2].button, 2);
  EXPECT_EQ(ev[3].wheel, 120);
  EXPECT_EQ(ev[4].wheel, -240);
  EXPECT_EQ(ev[5].text, "/tmp/some file.lua");
  EXPECT_FALSE(PushMouseButton(3, true, 0, 0));
}

TEST_F(SdlWindow, FullscreenDesktopAndBack) {
  std::string error;
  ASSERT_TRUE(window.SetFullscreenDesktop(true, &error)) << error;
  EXPECT_TRUE(window.IsFullscreen());
  ASSERT_TRUE(window.SetFullscreenDesktop(false, &error)) << error;
  EXPECT_FALSE(window.IsFullscreen());
  int w = 0, h = 0;
  window.GetSize(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST(CursorTimeline, StepsCycleByTheirRates) {
  platform::CursorTimeline t;
  ASSERT_TRUE(t.Set({1, 0, 1}, {6, 12, 6}, 2));  // 100 ms, 200 ms, 100 ms
  EXPECT_TRUE(t.Animated());
  const struct {
    unsigned int ms;
    int step;
  } cases[] = {{0, 0}, {99, 0}, {100, 1}, {299, 1}, {300, 2}, {399, 2}, {400, 0}, {4000000100u, 1}};
  for (const auto& c : cases) EXPECT_EQ(t.StepAt(c.ms), c.step) << c.ms;
  EXPECT_EQ(t.FrameAt(150), 0);
  EXPECT_EQ(t.FrameAt(50), 1);

  EXPECT_TRUE(t.Set({0}, {0}, 1));  // a static cursor never steps
  EXPECT_FALSE(t.Animated());
  EXPECT_EQ(t.StepAt(12345), 0);
  EXPECT_TRUE(t.Set({0, 0}, {0, 0}, 1));  // all-zero durations must not divide by zero
  EXPECT_EQ(t.StepAt(77), 0);
  EXPECT_FALSE(t.Set({0, 2}, {1, 1}, 2));
  EXPECT_FALSE(t.Set({0}, {1, 1}, 2));
  EXPECT_FALSE(t.Set({}, {}, 2));
}

TEST_F(SdlWindow, CursorFromFileBuildsOrExplains) {
  const cursor_test::Bytes bytes = cursor_test::Ani(cursor_test::AniLayout());
  Cursor cursor;
  std::string error;
  // A real display makes one cursor per frame; without one (offscreen) the frames are kept and
  // showing them does nothing.
  if (cursor.CreateFromFile(bytes.data(), bytes.size(), &error)) {
    EXPECT_EQ(cursor.FrameCount(), 2);
    cursor.Apply(1000);
    cursor.Animate(1150);
  } else {
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(cursor.FrameCount(), 0);
  }
  const cursor_test::Bytes broken = {'R', 'I', 'F', 'F'};
  Cursor bad;
  EXPECT_FALSE(bad.CreateFromFile(broken.data(), broken.size(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(bad.FrameCount(), 0);
}

}  // namespace
