// The SDL window handler headless: pushed SDL events reach the input managers and the services as the window procedure
// says.
#include "engine/core/app/window/window_handler.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/base/frame/frame_services.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/services/input/input.h"
#include "engine/core/base/log/log.h"
#include "platform/gl/gl_device.h"
#include "platform/sdl/event_push.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/window.h"
#include "tests/engine/core/services/input/recorder.h"
#include "tools/cursorgen/cursor_builder.h"

namespace {

namespace fs = std::filesystem;
using input_test::Recorder;
using Lines = std::vector<std::string>;

struct Calls {
  std::vector<std::string> log;
};

class FakeFlow : public GameFlowService {
 public:
  explicit FakeFlow(Calls& c) : calls(c) {}
  void Update() override { calls.log.push_back("flow update"); }
  void OnFocusGained() override { calls.log.push_back("state focus gained"); }
  void OnFocusLost() override { calls.log.push_back("state focus lost"); }
  void SetActivationTime(float t) override { calls.log.push_back("activation " + std::to_string(int(t))); }
  bool ShowQuitQuestion(std::function<void()> onYes) override {
    calls.log.push_back("quit question");
    yes = std::move(onYes);
    return canShow;
  }
  void Shutdown() override {}
  bool ShowPopup(const std::string&) override { return false; }
  bool HidePopup(const std::string&) override { return false; }
  bool ShowPrompt(const std::string&, const std::string&, const std::string&) override { return false; }
  bool GoState(const std::string&) override { return false; }
  Calls& calls;
  bool canShow = true;
  std::function<void()> yes;
};

class FakeAudio : public AudioService {
 public:
  explicit FakeAudio(Calls& c) : calls(c) {}
  void Pause() override { calls.log.push_back("audio pause"); }
  void Resume() override { calls.log.push_back("audio resume"); }
  Calls& calls;
};

class FakeGraphics : public GraphicsService {
 public:
  explicit FakeGraphics(Calls& c) : calls(c) {}
  bool InitGraphics(WindowHandler& h) override {
    calls.log.push_back(h.GetNativeWindow() ? "init on window" : "init without window");
    return initOk;
  }
  void OnDeviceLost() override { calls.log.push_back("graphics lost"); }
  bool ResetDevice(int w, int h, bool windowed) override {
    calls.log.push_back("reset " + std::to_string(w) + "x" + std::to_string(h) + (windowed ? " windowed" : " full"));
    return resetOk;
  }
  bool RenderFrame() override { return false; }
  void Shutdown() override {}
  Calls& calls;
  bool initOk = true;
  bool resetOk = true;
};

class FakeDeviceObjects : public DeviceObjectListener {
 public:
  FakeDeviceObjects(Calls& c, std::string n) : calls(c), name(std::move(n)) {}
  void OnDeviceLost() override { calls.log.push_back(name + " release"); }
  void OnDeviceReset() override { calls.log.push_back(name + " recreate"); }
  Calls& calls;
  std::string name;
};

class WindowHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("velandra_window_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    input::KeyboardManager::Instance().Reset();
    input::MouseManager::Instance().Reset();
    handler = std::make_unique<WindowHandlerSDL>();
    handler->SetServices(&services);
    handler->sleep = [](unsigned int) {};
    ASSERT_TRUE(handler->Create("Velandra", "Velandra", 1024, 768));
    handler->Show();
    handler->PumpMessages(0.0f);
    handler->active = true;  // focus is what the test says it is
  }
  void TearDown() override {
    handler.reset();
    fs::remove_all(root);
  }
  void Pump() { handler->PumpMessages(0.0f); }

  fs::path root;
  FrameServices services;
  std::unique_ptr<WindowHandlerSDL> handler;
  Calls calls;
};

TEST_F(WindowHandlerTest, CreatesTheGameWindowAndNamesTheAppDataFolder) {
  EXPECT_EQ(WindowHandler::Get(), handler.get());
  EXPECT_NE(handler->GetNativeWindow(), nullptr);
  EXPECT_EQ(handler->GetGameWidth(), 1024);
  EXPECT_EQ(handler->GetGameHeight(), 768);
  EXPECT_EQ(handler->backBufferWidth, 1024);
  EXPECT_EQ(handler->title, "Velandra");
  EXPECT_EQ(handler->GetAppDataFolder(), root.string() + "/Tamblex/");
  EXPECT_FALSE(handler->quitRequested);
}

// GL takes the framebuffer from the window when it is made: the device that attaches to the game's
// window gets 8 bits a colour and no alpha, depth or stencil buffer. (SDL's defaults would give a
// 16-bit depth buffer nothing uses, which also keeps the software rasteriser off its faster path.)
TEST_F(WindowHandlerTest, TheGameWindowHasTheFramebufferTheDeviceAsksFor) {
  platform::gl::Device device;
  std::string error;
  ASSERT_TRUE(device.Attach(handler->GetNativeWindow(), error)) << error;
  const int expected[6] = {8, 8, 8, 0, 0, 0};  // red, green, blue, alpha, depth, stencil
  for (int i = 0; i < 6; ++i) EXPECT_EQ(device.Info().framebufferBits[i], expected[i]) << "bits " << i;
  device.Detach();
}

TEST_F(WindowHandlerTest, SecondInstanceIsRefused) {
  WindowHandlerSDL second;
  EXPECT_FALSE(second.Create("Velandra", "Velandra", 1024, 768));
  EXPECT_EQ(second.GetNativeWindow(), nullptr);
}

TEST_F(WindowHandlerTest, KeysReachTheKeyboardManagerWhileActive) {
  Recorder r;
  using namespace platform;
  PushKey('A', true);
  PushKey('A', true, /*repeat=*/true);
  PushText("a");
  PushKey('A', false);
  PushKey(vk::Menu, true, false, true);     // Alt alone: the system's
  PushKey('X', true, false, /*alt=*/true);  // Alt+X: the system's
  PushKey(vk::F10, true, false, true);      // F10 is the game's even with Alt
  PushKey(0x73, false, false, true);        // a release always passes (F4 was never down)
  Pump();
  EXPECT_EQ(r.Take(), (Lines{"down 65 changed", "char 97", "up 65 changed", "down 121 changed"}));

  handler->active = false;
  PushKey('B', true);
  PushText("b");
  Pump();
  EXPECT_TRUE(r.Take().empty());
}

TEST_F(WindowHandlerTest, InactiveWindowReleasesEveryKeyAtTheNextUpdate) {
  Recorder r;
  platform::PushKey('W', true);
  Pump();
  input::KeyboardManager::Instance().Update();
  handler->active = false;
  handler->IdleSleep();  // not active: the handler becomes inactive
  EXPECT_TRUE(handler->inactive);
  input::KeyboardManager::Instance().Update();
  EXPECT_FALSE(input::KeyboardManager::Instance().IsDown('W'));
  EXPECT_EQ(r.Take(), (Lines{"down 87 changed", "held 87"}));
}

TEST_F(WindowHandlerTest, GameRectAndNormalisedPositions) {
  struct Case {
    int windowW, windowH;
    int x, y;
    float fx, fy;
  };
  const Case cases[] = {
      {1024, 768, 0, 0, 0.0f, 0.0f},       {1024, 768, 512, 384, 0.5f, 0.5f},
      {1024, 768, 1024, 768, 1.0f, 1.0f},  {1920, 1080, 240, 0, 0.0f, 0.0f},  // pillarbox: 1440 wide from 240
      {1920, 1080, 960, 540, 0.5f, 0.5f},  {1920, 1080, 120, 540, -0.0833333f, 0.5f},
      {1280, 1024, 640, 32, 0.5f, 0.0f},  // letterbox: 960 high from 32
      {2048, 1536, 1024, 768, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    const WindowHandler::Rect r = WindowHandler::FitGameRect(c.windowW, c.windowH, 1024, 768);
    const math::Vec2 p = WindowHandler::Normalise(c.x, c.y, r);
    EXPECT_NEAR(p.x, c.fx, 1e-5) << c.windowW << "x" << c.windowH << " @" << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.fy, 1e-5) << c.windowW << "x" << c.windowH << " @" << c.x << "," << c.y;
  }
  // A window without area (minimised) never divides by zero.
  const math::Vec2 p = WindowHandler::Normalise(10, 10, WindowHandler::FitGameRect(0, 0, 1024, 768));
  EXPECT_FLOAT_EQ(p.x, 0.5f);
}

TEST_F(WindowHandlerTest, MouseMovesAreNormalisedClampedAndTracked) {
  Recorder r;
  platform::PushMouseMove(256, 192);
  platform::PushMouseMove(-20, 900);  // outside: clamped, and a leave
  platform::PushMouseMove(512, 384);  // back: an enter
  platform::PushMouseButton(0, true, 512, 384);
  platform::PushMouseButton(0, false, 512, 384);
  platform::PushWheel(1);
  platform::PushWindowEvent(0, platform::WindowEventKind::Leave);
  platform::PushWindowEvent(0, platform::WindowEventKind::Leave);  // already outside: no second leave
  Pump();
  EXPECT_EQ(r.Take(), (Lines{"move 0.0000,0.0000 0.2500,0.2500", "move 0.2500,0.2500 0.0000,1.0000", "leave",
                             "move 0.0000,1.0000 0.5000,0.5000", "enter", "bdown 0 changed 0.5000,0.5000",
                             "bup 0 changed 0.5000,0.5000", "wheel 1", "leave"}));
  EXPECT_FALSE(handler->mouseInside);
  EXPECT_EQ(handler->mouseRawX, 512);
  EXPECT_FLOAT_EQ(handler->mouseX, 0.5f);
}

// A drag taken out of the window whose button goes up while another window holds the focus: the
// game never sees that release. Once the focus or the pointer is back, the button the mouse no
// longer holds (the offscreen driver's mouse holds none: the press was only pushed) ends the drag
// where it was last seen, so that the next click is a click of its own and not the old drag's
// drop at the click's place.
TEST_F(WindowHandlerTest, AButtonReleasedUnseenEndsItsDragOnTheWayBack) {
  const platform::WindowEventKind returns[] = {platform::WindowEventKind::FocusGained,
                                               platform::WindowEventKind::Enter};
  for (const platform::WindowEventKind back : returns) {
    SCOPED_TRACE(back == platform::WindowEventKind::Enter ? "the pointer enters" : "the focus comes back");
    Recorder r;
    platform::PushMouseMove(256, 192);
    platform::PushMouseButton(0, true, 256, 192);
    platform::PushMouseMove(768, 192);
    platform::PushMouseMove(1100, 192);  // out of the window, still pressed
    platform::PushWindowEvent(0, platform::WindowEventKind::FocusLost);
    Pump();
    r.Take();
    ASSERT_TRUE(input::MouseManager::Instance().buttons[0].down);
    if (back == platform::WindowEventKind::Enter) handler->active = true;
    platform::PushWindowEvent(0, back);
    Pump();
    EXPECT_EQ(r.Take(), (Lines{"bup 0 changed 1.0000,0.2500", "drop 0.2500,0.2500 1.0000,0.2500"}));
    EXPECT_FALSE(input::MouseManager::Instance().buttons[0].down);
    // The next click is one of its own.
    platform::PushMouseMove(512, 576);
    platform::PushMouseButton(0, true, 512, 576);
    platform::PushMouseButton(0, false, 512, 576);
    Pump();
    EXPECT_EQ(r.Take(), (Lines{"move 1.0000,0.2500 0.5000,0.7500", "enter", "bdown 0 changed 0.5000,0.7500",
                               "bup 0 changed 0.5000,0.7500"}));
    platform::PushWindowEvent(0, platform::WindowEventKind::FocusGained);
    Pump();
    input::MouseManager::Instance().Reset();
  }
}

TEST_F(WindowHandlerTest, CloseAsksTheQuitQuestionOrQuitsAtOnce) {
  FakeFlow flow(calls);
  ServiceRegistration flowRegistration = services.RegisterGameFlow(flow);
  platform::PushWindowEvent(0, platform::WindowEventKind::Close);
  Pump();
  EXPECT_EQ(calls.log, Lines{"quit question"});
  EXPECT_FALSE(handler->quitRequested);  // the window is never closed by closing
  ASSERT_TRUE(flow.yes);
  flow.yes();
  EXPECT_TRUE(handler->quitRequested);
  EXPECT_TRUE(handler->inactive);
  EXPECT_EQ(WindowHandler::Get(), nullptr);

  handler->quitRequested = false;
  flow.canShow = false;  // no popup: quit at once
  platform::PushWindowEvent(0, platform::WindowEventKind::Close);
  Pump();
  EXPECT_TRUE(handler->quitRequested);

  handler->quitRequested = false;
  flowRegistration.Reset();  // no game flow yet: quit at once
  platform::PushWindowEvent(0, platform::WindowEventKind::Close);
  Pump();
  EXPECT_TRUE(handler->quitRequested);

  handler->quitRequested = false;
  platform::PushQuit();  // the system ends the program
  Pump();
  EXPECT_TRUE(handler->quitRequested);
}

TEST_F(WindowHandlerTest, FocusChangesPauseAudioTellTheStateAndSetActivation) {
  FakeFlow flow(calls);
  FakeAudio audio(calls);
  ServiceRegistration flowRegistration = services.RegisterGameFlow(flow);
  ServiceRegistration audioRegistration = services.RegisterAudio(audio);
  util::FrameTimer::Instance().totalTime = 42.0f;
  platform::PushWindowEvent(0, platform::WindowEventKind::FocusLost);
  Pump();
  EXPECT_FALSE(handler->active);
  platform::PushWindowEvent(0, platform::WindowEventKind::FocusGained);
  Pump();
  EXPECT_TRUE(handler->active);
  EXPECT_EQ(calls.log,
            (Lines{"audio pause", "state focus lost", "audio resume", "state focus gained", "activation 42"}));
}

TEST_F(WindowHandlerTest, ModeSwitchResetsTheDeviceInOrder) {
  FakeGraphics graphics(calls);
  FakeDeviceObjects fonts(calls, "fonts"), ui(calls, "ui");
  ServiceRegistration graphicsRegistration = services.RegisterGraphics(graphics);
  handler->AddDeviceListener(&fonts);
  handler->AddDeviceListener(&ui);
  handler->AddDeviceListener(&fonts);  // once only
  EXPECT_TRUE(handler->InitGraphics());
  handler->SetFullscreen();
  EXPECT_TRUE(handler->fullscreen);
  EXPECT_EQ(handler->backBufferWidth, 1024);  // the renderer scales; the back buffer keeps the game size
  handler->SetWindowed();
  EXPECT_FALSE(handler->fullscreen);
  graphics.resetOk = false;  // a failed reset recreates nothing yet
  handler->ResetDevice();
  EXPECT_EQ(calls.log, (Lines{"init on window", "fonts release", "ui release", "graphics lost", "reset 1024x768 full",
                              "ui recreate", "fonts recreate", "fonts release", "ui release", "graphics lost",
                              "reset 1024x768 windowed", "ui recreate", "fonts recreate", "fonts release", "ui release",
                              "graphics lost", "reset 1024x768 windowed"}));
  graphics.initOk = false;
  EXPECT_FALSE(handler->InitGraphics());  // headless: the message box goes to the log
  handler->RemoveDeviceListener(&fonts);
  handler->RemoveDeviceListener(&ui);
}

// A handler that goes with the process (the game's, as main ends) leaves its full-screen window
// and SDL's video to the process's end: closing them first had SDL take the window out of full
// screen and wait a tenth of a second for a window manager on X. Any other handler closes both.
TEST_F(WindowHandlerTest, TheProcessEndLeavesTheWindowToTheDisplayServer) {
  FakeGraphics graphics(calls);
  ServiceRegistration graphicsRegistration = services.RegisterGraphics(graphics);
  handler->SetFullscreen();
  const uint32_t id = platform::WindowIdOf(handler->GetNativeWindow());
  ASSERT_NE(id, 0u);
  handler->EndWithProcess();
  handler.reset();
  EXPECT_TRUE(platform::WindowOpen(id));
  EXPECT_TRUE(platform::VideoRunning());
  // What the process's end would drop, so that the next test starts as every other does.
  platform::CloseWindow(id);
  platform::QuitVideo();

  handler = std::make_unique<WindowHandlerSDL>();
  ASSERT_TRUE(handler->Create("Velandra", "Velandra", 1024, 768));
  const uint32_t second = platform::WindowIdOf(handler->GetNativeWindow());
  ASSERT_NE(second, 0u);
  handler.reset();
  EXPECT_FALSE(platform::WindowOpen(second));
}

// Maximising is not tested here: the offscreen driver never maximises or
// restores a window, so no check could see the handler refuse it.
TEST_F(WindowHandlerTest, IdleSleepFollowsFocus) {
  static std::vector<unsigned int> slept;
  slept.clear();
  handler->sleep = [](unsigned int ms) { slept.push_back(ms); };
  handler->active = true;
  handler->IdleSleep();
  EXPECT_FALSE(handler->inactive);
  handler->active = false;
  handler->IdleSleep();
  EXPECT_TRUE(handler->inactive);
  EXPECT_EQ(slept, (std::vector<unsigned int>{1, 100}));
}

TEST_F(WindowHandlerTest, MessageBoxesGoToTheLogWhenHeadless) {
  static std::vector<std::string> lines;
  lines.clear();
  util::Log& log = util::Log::Instance();
  const util::Log::Hook oldHook = log.hook;
  const uint32_t oldMask = log.LevelMask(util::kLogError);
  log.hook = [](const char* text) { lines.push_back(text); };
  log.SetLevelMask(util::kLogError, oldMask | util::kLogSinkHook);
  EXPECT_FALSE(handler->ShowMessage("Unable to init", "No graphics device"));  // returns at once
  log.hook = oldHook;
  log.SetLevelMask(util::kLogError, oldMask);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Unable to init: No graphics device"), std::string::npos);
}

TEST_F(WindowHandlerTest, ClipboardCarriesWideTextAsUtf8) {
  input::SetClipboardText(u"Gr\u00fc\u00dfe \u20ac \U0001F600");
  std::string text;
  ASSERT_TRUE(input::GetClipboardText(text));
  EXPECT_EQ(text,
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC \xF0\x9F\x98\x80");
  input::SetClipboardText(u"");
  EXPECT_FALSE(input::GetClipboardText(text));
  EXPECT_EQ(text, "");
}

TEST_F(WindowHandlerTest, WideScreenDetection) {
  struct Case {
    int w, h;
    bool wide;
  };
  const Case cases[] = {{1280, 1024, false}, {1440, 900, true},  {800, 480, false},   {1920, 1080, true},
                        {1024, 768, false},  {1600, 1066, true}, {1500, 1000, false}, {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(WindowHandler::IsWideScreen(c.w, c.h), c.wide) << c.w << "x" << c.h;
}

TEST_F(WindowHandlerTest, CursorFilesAreLoadedOnceByName) {
  const fs::path file = root / "pointer.ani";
  const cursor_test::Bytes bytes = cursor_test::Ani(cursor_test::AniLayout());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_TRUE(handler->SetCursorFile(file.string()));
  EXPECT_TRUE(handler->SetCursorFile(file.string()));
  EXPECT_EQ(handler->CachedCursorCount(), 1u);
  fs::remove(file);
  EXPECT_TRUE(handler->SetCursorFile(file.string()));  // cached: the file is not read again
  EXPECT_EQ(handler->CachedCursorCount(), 1u);
  EXPECT_TRUE(handler->SetCursorFile((root / "missing.ani").string()));  // logged, remembered
  EXPECT_TRUE(handler->SetCursorFile((root / "missing.ani").string()));
  EXPECT_EQ(handler->CachedCursorCount(), 2u);
}

TEST_F(WindowHandlerTest, DroppedFilesAndDesktopMode) {
  struct Dropper : WindowHandlerSDL {
    bool OnFileDropped(const std::string& name) override {
      dropped.push_back(name);
      return true;
    }
    std::vector<std::string> dropped;
  };
  handler.reset();
  Dropper d;
  ASSERT_TRUE(d.Create("Velandra", "Velandra", 640, 480));
  const std::string longName = "/tmp/" + std::string(600, 'x') + ".lua";
  platform::PushDropFile("/tmp/level one.lua");
  platform::PushDropFile(longName);
  d.PumpMessages(0.0f);
  EXPECT_EQ(d.dropped, (std::vector<std::string>{"/tmp/level one.lua", longName}));
  int w = 0, h = 0, bits = 0;
  EXPECT_TRUE(d.GetDesktopMode(w, h, bits));
  EXPECT_GT(w, 0);
  EXPECT_TRUE(d.SetDesktopResolution(w, h, bits));  // the current mode needs no change
  EXPECT_FALSE(d.SetDesktopResolution(w + 1, h, bits));
  EXPECT_FALSE(d.resolutionChanged);
}

TEST_F(WindowHandlerTest, CreateAsksForTheIconsAndRefusesMalformedOnes) {
  struct IconHandler : WindowHandlerSDL {
    Icon GetIcon() override {
      ++asked;
      return large;
    }
    Icon GetSmallIcon() override {
      ++askedSmall;
      return small;
    }
    Icon large, small;
    int asked = 0, askedSmall = 0;
  };
  handler.reset();
  const WindowHandler::Icon good{2, 2, {0xFF102030u, 0xFF405060u, 0x00000000u, 0x80FFFFFFu}};
  const WindowHandler::Icon tooFewPixels{16, 16, {0xFFFFFFFFu}};
  struct Case {
    WindowHandler::Icon large, small;
    int askedSmall;
    bool warned;
  };
  const Case cases[] = {
      {WindowHandler::Icon(), WindowHandler::Icon(), 1, false},  // the system's default
      {good, WindowHandler::Icon(), 0, false},
      {WindowHandler::Icon(), good, 1, false},
      {tooFewPixels, WindowHandler::Icon(), 0, true},  // never read past its pixels
  };
  static std::vector<std::string> lines;
  util::Log& log = util::Log::Instance();
  const util::Log::Hook oldHook = log.hook;
  const uint32_t oldMask = log.LevelMask(util::kLogWarning);
  log.hook = [](const char* text) { lines.push_back(text); };
  log.SetLevelMask(util::kLogWarning, oldMask | util::kLogSinkHook);
  for (const Case& c : cases) {
    lines.clear();
    IconHandler h;
    h.large = c.large;
    h.small = c.small;
    ASSERT_TRUE(h.Create("Velandra", "Velandra", 640, 480));
    EXPECT_EQ(h.asked, 1);
    EXPECT_EQ(h.askedSmall, c.askedSmall);
    bool warned = false;
    for (const std::string& line : lines) warned = warned || line.find("Window icon") != std::string::npos;
    EXPECT_EQ(warned, c.warned);
    // Asked again, as when content that holds the icon arrives after the window.
    h.RefreshIcon();
    EXPECT_EQ(h.asked, 2);
  }
  log.hook = oldHook;
  log.SetLevelMask(util::kLogWarning, oldMask);
}

}  // namespace
