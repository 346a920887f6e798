// GameApp: the language decision, configuration with its defaults, start-up failures and the frame tick.
#include "engine/core/app/game_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/base/frame/frame_services.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/services/input/input.h"
#include "engine/core/app/window/window_handler.h"
#include "platform/sdl/event_push.h"
#include "platform/sdl/system.h"
#include "tests/engine/core/services/input/recorder.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A stored language outranks the setting unless force is set, and "auto" is resolved through uiId.
// A choice without a table ends at the fallback, not at the next candidate: with german stored but
// its table gone, the result is english although french is configured and present.
TEST(ChooseLanguage, DecisionTable) {
  struct Case {
    const char* name;
    const char* setting;
    bool force;
    const char* stored;
    // A primary language number, as LanguageForId takes it: 7 is german, 9 english, 10 spanish, 17
    // japanese. Spanish has a name but no entry in the full table set, which makes 10 the "without
    // table" row.
    int uiId;
    std::set<std::string> tables;
    const char* expect;
  };
  const std::set<std::string> all = {"english", "german", "japanese", "french"};
  const Case cases[] = {
      {"first start follows the system", "auto", false, "", 7, all, "german"},
      {"Auto in any case", "AuTo", false, "", 17, all, "japanese"},
      {"unknown system language", "auto", false, "", 25, all, "english"},
      {"no system language", "auto", false, "", 0, all, "english"},
      {"system language without table", "auto", false, "", 10, all, "english"},
      {"configured language on first start", "french", false, "", 7, all, "french"},
      {"stored language kept", "french", false, "german", 9, all, "german"},
      {"forced language wins", "french", true, "german", 9, all, "french"},
      {"forced auto follows the system", "auto", true, "german", 17, all, "japanese"},
      {"configured language without table", "klingon", false, "", 9, all, "english"},
      {"stored language whose table went", "french", false, "german", 9, {"english", "french"}, "english"},
      {"stored language that is a path", "auto", false, "../../etc/passwd", 9, all, "english"},
      {"configured language with quotes", "eng'lish", true, "", 9, all, "english"},
      {"configured name in any case", "German", true, "", 9, all, "german"},
      {"stored name in any case", "auto", false, "Japanese", 9, all, "japanese"},
      {"configured name in any case without table", "KLINGON", true, "", 9, all, "english"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Collects each name handed to the table check, so that the test sees the lookups as well as
    // the result.
    std::vector<std::string> asked;
    const std::string got = GameApp::ChooseLanguage(
        c.setting, c.force, c.stored, c.uiId,
        [&](const std::string& l) {
          asked.push_back(l);
          return c.tables.count(l) > 0;
        },
        "english");
    EXPECT_EQ(got, c.expect);
    // The right result alone would not show that a stored path was rejected early; no name with a
    // slash may even reach the lookup, because a real check turns the name into a file name.
    for (const std::string& l : asked) EXPECT_EQ(l.find('/'), std::string::npos) << l;
  }
  {
    // A capitalised name whose table exists is no fallback: no warning.
    testing_support::LogCapture log;
    // The set lookup is case-sensitive and holds only "japanese", so the name has to be lowered
    // before the check. Asking for "Japanese" first would miss and log the warning.
    EXPECT_EQ(GameApp::ChooseLanguage(
                  "auto", false, "Japanese", 9, [&](const std::string& l) { return all.count(l) > 0; }, "english"),
              "japanese");
    EXPECT_FALSE(log.Contains("has no string table")) << log.All();
    EXPECT_EQ(GameApp::ChooseLanguage(
                  "Klingon", true, "", 9, [&](const std::string& l) { return all.count(l) > 0; }, "english"),
              "english");
    // The message carries the lowered name, although the setting was "Klingon".
    EXPECT_TRUE(log.Contains("Language 'klingon' has no string table, using english")) << log.All();
  }
  // The low 10 bits carry the primary language.
  EXPECT_EQ(GameApp::LanguageForId(0x0407), "german");
  // 0x0C0A & 0x3FF = 0x00A, so the sublanguage bits above do not matter and the result is that of
  // plain 10.
  EXPECT_EQ(GameApp::LanguageForId(0x0C0A), "spanish");
  EXPECT_EQ(GameApp::LanguageForId(0x0416), "portuguese");
  EXPECT_EQ(GameApp::LanguageForId(0x0404), "chinese");
  EXPECT_EQ(GameApp::LanguageForId(0x041D), "swedish");
  EXPECT_EQ(GameApp::LanguageForId(0x0413), "dutch");
  EXPECT_EQ(GameApp::LanguageForId(0x0412), "korean");
  EXPECT_EQ(GameApp::LanguageForId(0x040C), "french");
  EXPECT_EQ(GameApp::LanguageForId(0x0409), "english");
  // An id without a known name gives an empty string, not english; the fallback is chosen in
  // ChooseLanguage.
  EXPECT_EQ(GameApp::LanguageForId(0x0410), "");
}

// One list shared by the app, flow and audio fakes, so the order of calls across them can be
// compared. It must outlive them, since they hold references to it.
struct Calls {
  Lines log;
};

// Only the frame update and the shutdown are logged; focus and popup calls stay silent so that
// they do not disturb the expected lists.
class RecordingFlow : public GameFlowService {
 public:
  explicit RecordingFlow(Calls& c) : calls(c) {}
  void Update() override { calls.log.push_back("flow update"); }
  void OnFocusGained() override {}
  void OnFocusLost() override {}
  void SetActivationTime(float) override {}
  bool ShowQuitQuestion(std::function<void()>) override { return false; }
  void Shutdown() override { calls.log.push_back("flow shutdown"); }
  bool ShowPopup(const std::string&) override { return false; }
  bool HidePopup(const std::string&) override { return false; }
  bool ShowPrompt(const std::string&, const std::string&, const std::string&) override { return false; }
  bool GoState(const std::string&) override { return false; }
  Calls& calls;
};

class RecordingAudio : public AudioService {
 public:
  explicit RecordingAudio(Calls& c) : calls(c) {}
  void Pause() override { calls.log.push_back("audio pause"); }
  void Resume() override { calls.log.push_back("audio resume"); }
  Calls& calls;
};

// Stands for a renderer that cannot start: InitGraphics fails, which has to end the start-up.
class RefusingGraphics : public GraphicsService {
 public:
  bool InitGraphics(WindowHandler&) override { return false; }
  void OnDeviceLost() override {}
  bool ResetDevice(int, int, bool) override { return true; }
  bool RenderFrame() override { return false; }
  void Shutdown() override {}
};

// A handler whose full screen never starts, as on a system that refuses it.
class NoFullscreenHandler : public WindowHandlerSDL {
 public:
  // The base method is not called, so the handler's fullscreen flag stays false, while tried
  // proves that the app did ask for it.
  void SetFullscreen() override { tried = true; }
  bool tried = false;
};

// Replaces the start-up steps by log lines, so Init runs its real sequence without loading fonts,
// audio or game data.
class TestApp : public GameApp {
 public:
  TestApp(WindowHandler* h, Calls& c) : GameApp(h, "start.lua", "app_test.log"), calls(c) {}
  void InitFonts() override { calls.log.push_back("fonts"); }
  void InitAudioAndBoot() override { calls.log.push_back("audio and boot"); }
  void SetupConsole() override { calls.log.push_back("console"); }
  void LoadGame() override { calls.log.push_back("load game"); }
  // With the default saveFile "tamblex" this gives "velandra_tamblex.rms", the name the path
  // checks below expect.
  std::string GetSaveFileName() override { return "velandra_" + saveFile + ".rms"; }
  void MountArchive() override { calls.log.push_back("mount"); }
  Calls& calls;
};

// Each test runs in a fresh working folder (the base folder) with its own app-data folder.
class GameAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders;
    // the removal below clears what an aborted run may have left.
    root = fs::temp_directory_path() / ("velandra_app_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "base/localization");
    // Must be read before the change of folder, or TearDown could not return to it.
    oldCwd = fs::current_path();
    fs::current_path(root / "base");
    // Set before a test creates its app, because the save path and the instance lock are placed
    // below this folder.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    // Makes german the system language on any machine, so the first-start result does not depend
    // on the host.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    util::FrameTimer::SetClock([this] { return clock; });
  }
  void TearDown() override {
    // The clock function captures this fixture and would dangle in the timer singleton after the
    // test.
    util::FrameTimer::SetClock(nullptr);
    // Leave the folder before it is deleted, so the process does not stay in a removed working
    // folder.
    fs::current_path(oldCwd);
    fs::remove_all(root);
    unsetenv("LC_ALL");
  }
  void WriteFile(const fs::path& p, const std::string& text) {
    // A bare name such as "config.ini" has an empty parent path, for which there is no folder to
    // create.
    if (!p.parent_path().empty()) fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root, oldCwd;
  double clock = 1.0;
  Calls calls;
};

TEST_F(GameAppTest, FirstStartWithoutConfigStoresTheSystemLanguage) {
  // Empty files are enough: the language choice needs the tables to exist, not to hold strings.
  WriteFile("localization/german.bin", "");
  WriteFile("localization/english.bin", "");
  WindowHandlerSDL handler;
  {
    TestApp app(&handler, calls);
    app.LoadConfig("config.ini");  // missing: every key takes its default
    EXPECT_EQ(app.saveFile, "tamblex");
    ASSERT_NE(app.GetRMS(), nullptr);
    EXPECT_EQ(app.GetRMS()->GetLanguage(), "german");
    EXPECT_EQ(app.GetRMS()->GetPath(), (root / "data/Tamblex/velandra_tamblex.rms").string());
    // Asking with both defaults shows that the key is really absent: a stored value would give the
    // same answer twice.
    EXPECT_FALSE(app.GetConfigBool("UploadHighScore", false));
    EXPECT_TRUE(app.GetConfigBool("UploadHighScore", true));
    // Writes the chosen language to disk, where the next app object finds it as a later start
    // would.
    app.GetRMS()->Save();
  }
  // Later start: the stored language stays, though the configuration names another.
  WriteFile("config.ini", "Config = { SaveFile = 'tamblex', Language = 'english', UploadHighScore = true }\n");
  {
    TestApp app(&handler, calls);
    app.LoadConfig("config.ini");
    EXPECT_EQ(app.GetRMS()->GetLanguage(), "german");
    EXPECT_TRUE(app.GetConfigBool("UploadHighScore", false));
  }
  // ForceLang lets the configured english replace the stored german.
  WriteFile("config.ini", "Config = { Language = 'english', ForceLang = true }\n");
  {
    TestApp app(&handler, calls);
    app.LoadConfig("config.ini");
    EXPECT_EQ(app.GetRMS()->GetLanguage(), "english");
  }
}

// The second copy runs in a child process with a log not yet open, as a real
// second start does; the first copy is this process, holding the lock.
TEST_F(GameAppTest, RefusedSecondInstanceLeavesTheFirstInstancesLogAlone) {
  // A forked child inherits an open log, so its FileName would not be empty and exit code 3 would
  // say nothing about the refused start.
  if (!util::Log::Instance().FileName().empty()) GTEST_SKIP() << "this process's log is open already";
  platform::InstanceLock first;
  std::string error;
  ASSERT_TRUE(first.Acquire(platform::AppDataFolder() + "velandra.lock", &error)) << error;
  const std::string firstLog = "first instance: 1200 lines of a long session\n";
  WriteFile("app_test.log", firstLog);

  // The child shares the working folder and environment, so it meets the same lock file and would
  // write to the same app_test.log.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which runs no destructors or exit handlers and keeps it from
  // continuing with the remaining tests. Code 0 means that the window was refused and no log was
  // opened.
  if (child == 0) {
    WindowHandlerSDL handler;
    Calls c;
    TestApp app(&handler, c);
    const bool created = handler.Create("Velandra", "Velandra", 1024, 768);
    ::_exit(created ? 2 : util::Log::Instance().FileName().empty() ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so this is checked before the status is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the window was made anyway; 3: the log was opened";
  std::ifstream in("app_test.log", std::ios::binary);
  // The whole file is compared, so truncating it or appending to it would both show. The extra
  // parentheses keep this from being parsed as a function declaration.
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, firstLog);
}

TEST_F(GameAppTest, SaveFileNameCannotLeaveTheAppDataFolder) {
  // Used as it stands, the name would become "velandra_../../escape.rms" and lead out of the
  // folder; the default name replaces it.
  WriteFile("config.ini", "Config = { SaveFile = '../../escape' }\n");
  WindowHandlerSDL handler;
  TestApp app(&handler, calls);
  app.LoadConfig("config.ini");
  EXPECT_EQ(app.saveFile, "tamblex");
  EXPECT_EQ(app.GetRMS()->GetPath(), (root / "data/Tamblex/velandra_tamblex.rms").string());
}

TEST_F(GameAppTest, InitRunsTheStartUpInOrderAndStopsWhenGraphicsFail) {
  WindowHandlerSDL handler;
  ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  {
    TestApp app(&handler, calls);
    // No graphics service is registered here, and Init still succeeds; only a registered one that
    // refuses stops it.
    EXPECT_TRUE(app.Init());
    EXPECT_EQ(calls.log, (Lines{"mount", "audio and boot", "fonts", "console", "load game"}));
    EXPECT_EQ(handler.fullscreen, app.fullscreen);
  }
  calls.log.clear();
  RefusingGraphics graphics;
  TestApp app(&handler, calls);
  // Declared after app and therefore destroyed before it, while the services it belongs to still
  // exist.
  ServiceRegistration graphicsRegistration = app.Services().RegisterGraphics(graphics);
  EXPECT_FALSE(app.Init());
  EXPECT_EQ(calls.log, Lines{"mount"});  // nothing of the game is loaded
}

TEST_F(GameAppTest, FullscreenThatCannotStartRunsWindowedAndKeepsThePreference) {
  NoFullscreenHandler handler;
  ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  TestApp app(&handler, calls);
  // There is no config.ini in the fresh folder, so defaults apply; the call is needed for the
  // profile store used on the next line.
  app.LoadConfig("config.ini");
  app.GetRMS()->SetUseFullscreenEnabled(true);
  EXPECT_TRUE(app.Initialize());
  EXPECT_TRUE(handler.tried);
  EXPECT_FALSE(app.fullscreen);
  EXPECT_FALSE(handler.fullscreen);
  // The failed attempt changes this run only. Clearing the stored wish would keep later starts
  // windowed even where full screen works.
  EXPECT_TRUE(app.GetRMS()->IsUseFullscreenEnabled());
}

TEST_F(GameAppTest, TickRunsFramesUntilQuitAndNoUpdateAfterIt) {
  WindowHandlerSDL handler;
  // Waiting is replaced by nothing, so the ticks take no real time.
  handler.sleep = [](unsigned int) {};
  ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  RecordingFlow flow(calls);
  TestApp app(&handler, calls);
  ServiceRegistration flowRegistration = app.Services().RegisterGameFlow(flow);
  calls.log.clear();
  util::FrameTimer::Instance();  // its clock reading starts here
  // The clock moves only by hand; these 50 ms are what makes the frame time below greater than
  // zero.
  clock += 0.05;
  EXPECT_TRUE(app.Tick());
  EXPECT_EQ(calls.log, Lines{"flow update"});
  EXPECT_GT(util::FrameTimer::Instance().frameTime, 0.0f);
  platform::PushQuit();
  EXPECT_FALSE(app.Tick());  // the pump sees the quit: no update in this frame
  // Still the single line of the first tick, so the quit was handled before the flow's update was
  // reached.
  EXPECT_EQ(calls.log, Lines{"flow update"});
  EXPECT_TRUE(app.IsQuitting());
  app.Shutdown();
  EXPECT_EQ(calls.log, (Lines{"flow update", "flow shutdown"}));
}

// The application owns the services; its window calls them only while the application lives.
TEST_F(GameAppTest, TheWindowCallsTheServicesTheApplicationOwns) {
  // Declared outside the block so that it outlives the app, whose destruction has to clear the
  // handler's pointer to the services.
  WindowHandlerSDL handler;
  ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  RecordingAudio audio(calls);
  {
    TestApp app(&handler, calls);
    EXPECT_EQ(handler.Services(), &app.Services());
    ServiceRegistration audioRegistration = app.Services().RegisterAudio(audio);
    handler.OnFocusLost();
    handler.OnFocusGained();
    // Ends the registration while the app lives; the focus loss after it must no longer reach the
    // audio fake.
    audioRegistration.Reset();
    handler.OnFocusLost();
  }
  EXPECT_EQ(handler.Services(), nullptr) << "no services of a destroyed application";
  handler.OnFocusLost();
  // Three focus losses but one pause: the second came after the reset, the third after the app was
  // gone.
  EXPECT_EQ(calls.log, (Lines{"audio pause", "audio resume"}));
}

TEST_F(GameAppTest, WithoutGameFlowTheInputManagersStillGetTheirFrame) {
  WindowHandlerSDL handler;
  handler.sleep = [](unsigned int) {};
  ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  handler.active = true;
  TestApp app(&handler, calls);
  // The keyboard manager is a singleton, so keys left down by an earlier test would add lines to
  // the recording.
  input::KeyboardManager::Instance().Reset();
  input_test::Recorder r;
  platform::PushKey('Q', true);
  EXPECT_TRUE(app.Tick());
  EXPECT_TRUE(app.Tick());
  // 'Q' is 81. The key is pushed once and not released: the first tick reports the press and a
  // held line, the second just the held line.
  EXPECT_EQ(r.Take(), (Lines{"down 81 changed", "held 81", "held 81"}));
  // With no game flow to ask the player, the request is granted at once and the next tick ends the
  // run.
  EXPECT_TRUE(app.RequestQuit());
  EXPECT_FALSE(app.Tick());
}

}  // namespace

// The window closed while the boot pages play: the rest of start-up is left out, no frame
// runs, and the profile store is still saved on the way out.
TEST(GameAppBoot, AQuitDuringTheBootPagesEndsStartUpAndTheStoreIsSaved) {
  const fs::path root = fs::temp_directory_path() / ("velandra_app_boot_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "base");
  const fs::path oldCwd = fs::current_path();
  fs::current_path(root / "base");
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  struct QuittingApp : TestApp {
    using TestApp::TestApp;
    // Queues the quit and pumps it inside this step, so the app already knows of it when Init
    // decides whether to go on to the fonts.
    void InitAudioAndBoot() override {
      TestApp::InitAudioAndBoot();
      platform::PushQuit();
      handler->PumpMessages(0.0f);  // as the boot pages' loop does
    }
  };
  {
    Calls calls;
    WindowHandlerSDL handler;
    handler.sleep = [](unsigned int) {};
    ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
    QuittingApp app(&handler, calls);
    // A quit is not a failure: Init returns true, unlike with refused graphics, and the first Tick
    // then reports the end.
    EXPECT_TRUE(app.Init());
    EXPECT_EQ(calls.log, (Lines{"mount", "audio and boot"}));
    EXPECT_FALSE(app.Tick());
    // LoadConfig is not called in this test, so the store comes from Init. The path is copied
    // before Shutdown, so the check needs nothing more from the app.
    const std::string store = app.GetRMS()->GetPath();
    app.Shutdown();
    EXPECT_TRUE(fs::exists(store)) << store;
  }
  fs::current_path(oldCwd);
  fs::remove_all(root);
}
