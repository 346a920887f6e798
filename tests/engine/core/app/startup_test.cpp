// GameApp's start-up of the engine services, the loading frames, the shutdown order, and the
// settings panel of the sample content.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/base/vfs/own_file.h"
#include "engine/audio/bass_audio.h"
#include "engine/core/app/game_app.h"
#include "engine/core/app/game_script.h"
#include "engine/core/app/camera/camera.h"
#include "engine/core/services/console/console.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/core/base/frame/load_progress.h"
#include "engine/core/base/strings/string_table.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/render/font/font_manager.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/sprite_set.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_progress.h"
#include "engine/ui/widgets/ui_slider.h"
#include "tests/support/content_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The console settings record the start-up functions the engine calls, in order.
const char* const kConsole = R"(
Console = {}
calls = {}
function OnStartUp() table.insert(calls, "OnStartUp") end
function SetupLanguage(language) table.insert(calls, "SetupLanguage " .. language) end
function ReloadGame() table.insert(calls, "ReloadGame") end
)";

const char* const kLoadingPanel = R"(
Panel = { Name = "Loading", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "LoadingProgress", Type = "progress", Pos = { 0, 0.5 }, Size = { 1, 0.1 }, ProgressType = "horz",
    ProgressEmpty = "ui_img/frame.png", ProgressFull = "ui_img/bar.png" } } }
)";

// Renderer service whose device is the recording Graphics the fixture installs.
class FakeRenderer : public GraphicsService {
 public:
  explicit FakeRenderer(Lines& calls) : calls_(calls) {}
  bool InitGraphics(WindowHandler&) override { return true; }
  void OnDeviceLost() override {}
  bool ResetDevice(int, int, bool) override { return true; }
  bool RenderFrame() override { return false; }
  void Shutdown() override { calls_.push_back("graphics shutdown"); }

 private:
  Lines& calls_;
};

// Flow service that asks for a loading frame from inside its own frame, and records its shutdown.
class FakeFlow : public GameFlowService {
 public:
  explicit FakeFlow(Lines& calls) : calls_(calls) {}
  void Update() override { loadingStepInFrame = GameApp::Get()->LoadingStep(1); }
  void OnFocusGained() override {}
  void OnFocusLost() override {}
  void SetActivationTime(float) override {}
  bool ShowQuitQuestion(std::function<void()>) override { return false; }
  void Shutdown() override { calls_.push_back("flow shutdown"); }
  bool ShowPrompt(const std::string& title, const std::string& text, const std::string& button) override {
    calls_.push_back("prompt " + title + " " + text + " " + button);
    return true;
  }
  bool HidePopup(const std::string& name) override {
    calls_.push_back("hide " + name);
    return true;
  }
  bool ShowPopup(const std::string& name) override {
    calls_.push_back("show " + name);
    return true;
  }
  bool GoState(const std::string& name) override {
    calls_.push_back("go " + name);
    return true;
  }
  bool loadingStepInFrame = true;

 private:
  Lines& calls_;
};

// The game's part: its loaders report items while it loads, then it reaches for the bar itself.
class LoadingApp : public GameApp {
 public:
  using GameApp::GameApp;
  void InitFonts() override {}
  void InitAudioAndBoot() override {}
  void SetupConsole() override {}
  void LoadGame() override {
    for (int i = 0; i < 3; ++i) LoadProgress::Step();
    LoadingStep(497);
    barDuringLoad = GetProgressWidget() ? GetProgressWidget()->GetProgress() : -1.0f;
    visibleDuringLoad = GetLoadingPanel() && GetLoadingPanel()->visible;
  }
  std::string GetSaveFileName() override { return "velandra_startup.rms"; }
  void MountArchive() override {}
  float barDuringLoad = -1.0f;
  bool visibleDuringLoad = true;
};

class StartupTest : public testing_support::ContentTest {
 protected:
  StartupTest() : ContentTest("startup", 1024, 768) {}
  void SetUp() override {
    // The console takes the log's hook when it is made; the capture must come after it.
    console::Console::Instance();
    ContentTest::SetUp();
    setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
    WriteFile("scripts/console.lua", kConsole);
    WriteFile("ui/loading.ui", kLoadingPanel);
    WriteFile("ui_img/loadingsprites.lua",
              "Sprites = { { Name = 'loading_bar', ImageFile = 'ui_img/bar.png', SpriteC = 1, Force = true } }\n");
    gfx().AddImageFile("ui_img/bar.png", 64, 8);
    gfx().AddImageFile("ui_img/frame.png", 64, 8);
    handler.sleep = [](unsigned int) {};
    ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  }
  void TearDown() override {
    ui::GetUIMan().Clear();
    ui::SpriteSet::Get().Clear();
    console::Console::Instance().Shutdown();
    audio::BassAudio::Instance().Shutdown();
    ContentTest::TearDown();
  }
  // Index of the first log line holding the text, after the line at `from`.
  int LineOf(const std::string& text, int from = -1) { return log().Find(text, from + 1); }

  WindowHandlerSDL handler;
  Lines calls;
};

TEST_F(StartupTest, InitStartsTheServicesInOrderAndTheBarFollowsTheLoadersUntilLoadingEnds) {
  LoadingApp app(&handler, "start.lua", "startup.log");
  FakeRenderer renderer(calls);
  const ServiceRegistration graphics = app.Services().RegisterGraphics(renderer);
  ASSERT_TRUE(app.Init());

  // The engine's start-up lines come in the order the services start.
  int at = -1;
  for (const char* line : {"Input initializes", "LUA Script loaded from scripts/console.lua", "Console initialized",
                           "ui_img/loadingsprites.lua", "UI panel Loading loaded from file ui/loading.ui",
                           "Camera created", "Game loaded, 500 of 1000 loading units"}) {
    const int next = LineOf(line, at);
    ASSERT_GT(next, at) << line << "\n" << log().All();
    at = next;
  }
  luakit::State* state = console::Console::Instance().GetState();
  ASSERT_NE(state, nullptr);
  const luakit::Object recorded = script::GetGlobal(state, "calls");
  Lines scripted;
  for (int i = 1; i <= recorded.GetCount(); ++i) scripted.push_back(recorded.GetByIndex(i).GetString());
  EXPECT_EQ(scripted, (Lines{"OnStartUp", "SetupLanguage english", "ReloadGame"}));
  EXPECT_TRUE(script::GetGlobal(state, "GetUIMan").IsFunction()) << "the engine's interface brings the UI's";

  // Three loader items and the game's own 497 units: half of the bar, drawn in loading frames
  // while the panel itself stays out of the UI's own drawing.
  EXPECT_FLOAT_EQ(app.barDuringLoad, 0.5f);
  EXPECT_FALSE(app.visibleDuringLoad);
  EXPECT_EQ(app.progress, 500);
  ASSERT_NE(ui::SpriteSet::Get().GetSprite("loading_bar"), nullptr);

  // Loading has ended: loaders no longer move or draw the bar, and the panel stays hidden.
  gfx().ClearRecords();
  LoadProgress::Step();
  ui::GetUIMan().AddPanel("ui/loading.ui");
  EXPECT_EQ(app.progress, 500);
  EXPECT_TRUE(gfx().draws.empty());
  ASSERT_NE(app.GetLoadingPanel(), nullptr);
  EXPECT_FALSE(app.GetLoadingPanel()->visible);

  camera::FbCamera* camera = app.GetCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->clearColor, 0xFF19194Cu);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 30.0f);
  EXPECT_FLOAT_EQ(camera->aspect, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(camera->nearPlane, 5.0f);
  EXPECT_FLOAT_EQ(camera->farPlane, 4000.0f);
  EXPECT_FLOAT_EQ(camera->eye.y, 20.0f);
  EXPECT_FLOAT_EQ(camera->eye.z, -20.0f);
  app.Shutdown();
}

TEST_F(StartupTest, ALoadingFrameDrawsTheBarAndNeverRunsInactiveOrInsideAFrame) {
  LoadingApp app(&handler, "start.lua", "startup.log");
  FakeRenderer renderer(calls);
  FakeFlow flow(calls);
  const ServiceRegistration graphics = app.Services().RegisterGraphics(renderer);
  ASSERT_TRUE(app.Init());
  ui::UIProgress* bar = app.GetProgressWidget();
  ASSERT_NE(bar, nullptr);

  // The full image covers the left half of the bar's 1024 pixels.
  gfx().ClearRecords();
  ASSERT_TRUE(app.LoadingStep(0));
  float widest = 0.0f;
  for (const testing_support::RecordedDraw& d : gfx().draws) {
    float l, t, r, b;
    d.Bounds(l, t, r, b);
    if (t >= 380.0f && b <= 470.0f && r - l < 1000.0f) widest = std::max(widest, r - l);
  }
  EXPECT_NEAR(widest, 512.0f, 2.0f);

  handler.active = false;
  EXPECT_FALSE(app.LoadingStep(100));
  EXPECT_EQ(app.progress, 500) << "an inactive window counts nothing";
  handler.active = true;

  const ServiceRegistration flowRegistration = app.Services().RegisterGameFlow(flow);
  EXPECT_TRUE(app.Tick());
  EXPECT_FALSE(flow.loadingStepInFrame) << "no frame inside a frame";
  EXPECT_EQ(app.progress, 500);
  app.Shutdown();
}

// Loader items come far faster than a display shows frames: each is counted, and a loading
// frame is drawn only once the interval since the last one has passed.
TEST_F(StartupTest, LoaderItemsCountEveryItemButDrawAFrameOnlyPerInterval) {
  LoadingApp app(&handler, "start.lua", "startup.log");
  FakeRenderer renderer(calls);
  const ServiceRegistration graphics = app.Services().RegisterGraphics(renderer);
  ASSERT_TRUE(app.Init());
  const int start = app.progress;

  app.loadingFrameIntervalMs = 3600 * 1000;
  gfx().ClearRecords();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(app.LoadingItem());
  EXPECT_EQ(app.progress, start + 5);
  EXPECT_TRUE(gfx().draws.empty()) << "no frame within the interval";

  app.loadingFrameIntervalMs = 0;
  EXPECT_TRUE(app.LoadingItem());
  EXPECT_EQ(app.progress, start + 6);
  EXPECT_FALSE(gfx().draws.empty()) << "the interval passed: the bar is drawn";

  handler.active = false;
  EXPECT_FALSE(app.LoadingItem());
  EXPECT_EQ(app.progress, start + 6) << "an inactive window counts nothing";
  handler.active = true;
  app.Shutdown();
}

// Items loaded after the bar was set full (the game's screens) count no further: neither the
// counter nor the bar passes the total, by steps or by single items.
TEST_F(StartupTest, UnitsPastTheTotalAreNotCounted) {
  LoadingApp app(&handler, "start.lua", "startup.log");
  FakeRenderer renderer(calls);
  const ServiceRegistration graphics = app.Services().RegisterGraphics(renderer);
  ASSERT_TRUE(app.Init());
  app.loadingFrameIntervalMs = 0;
  app.progress = app.progressTotal - 2;
  EXPECT_TRUE(app.LoadingStep(5));
  EXPECT_EQ(app.progress, app.progressTotal);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(app.LoadingItem());
  EXPECT_EQ(app.progress, app.progressTotal);
  ASSERT_NE(app.GetProgressWidget(), nullptr);
  EXPECT_FLOAT_EQ(app.GetProgressWidget()->GetProgress(), 1.0f);
  app.Shutdown();
}

TEST_F(StartupTest, ShutdownStopsTheServicesInOrderAndSavesTheStore) {
  std::string store;
  {
    LoadingApp app(&handler, "start.lua", "startup.log");
    FakeRenderer renderer(calls);
    FakeFlow flow(calls);
    const ServiceRegistration graphics = app.Services().RegisterGraphics(renderer);
    const ServiceRegistration flowRegistration = app.Services().RegisterGameFlow(flow);
    ASSERT_TRUE(app.Init());
    FontManager::Instance().CreateFont("Body", "Verdana", 0, 12, 400, 1);
    store = app.GetRMS()->GetPath();
    fs::remove(store);
    log().Clear();
    EXPECT_TRUE(app.Shutdown());
    EXPECT_EQ(calls, (Lines{"flow shutdown", "graphics shutdown"}));
    EXPECT_EQ(app.GetRMS(), nullptr);
    EXPECT_EQ(app.GetCamera(), nullptr);
  }
  int at = -1;
  for (const char* line : {"Server connection shutdown", "Gameflow manager shutdown", "Audio shutdown",
                           "Font manager shutdown", "Console shutdown", "UI shutdown", "Graphics shutdown"}) {
    const int next = LineOf(line, at);
    ASSERT_GT(next, at) << line << "\n" << log().All();
    at = next;
  }
  EXPECT_EQ(ui::GetUIMan().PanelCount(), 0u);
  EXPECT_EQ(ui::SpriteSet::Get().GetSprite("loading_bar"), nullptr);
  EXPECT_EQ(console::Console::Instance().GetState(), nullptr);
  EXPECT_EQ(FontManager::Instance().Find("Body"), nullptr);
  EXPECT_TRUE(fs::exists(store));
}

// A damaged store set aside at start is told to the player once, in the game's prompt, in
// both languages' words.
TEST_F(StartupTest, ADamagedStoreSetAsideIsToldOnce) {
  LoadingApp app(&handler, "start.lua", "startup.log");
  FakeFlow flow(calls);
  const ServiceRegistration flowRegistration = app.Services().RegisterGameFlow(flow);
  ASSERT_TRUE(app.Init());
  GameRMS* rms = app.GetRMS();
  ASSERT_NE(rms, nullptr);
  calls.clear();
  EXPECT_FALSE(app.TellOfSetAsideStore()) << "a fresh store has nothing to tell";
  {
    std::ofstream(rms->GetPath(), std::ios::binary | std::ios::trunc) << "not a store";
  }
  rms->Load();
  EXPECT_TRUE(app.TellOfSetAsideStore());
  EXPECT_FALSE(app.TellOfSetAsideStore());
  EXPECT_EQ(calls, Lines{"prompt PROFILE_DAMAGED PROFILE_DAMAGED_TXT OK"});
  EXPECT_TRUE(fs::exists(rms->GetPath() + ".bad"));
  // Another file of the app-data folder set aside (a developer's switches that were no plain
  // file) has its own words, also once.
  calls.clear();
  vfs::NoteSetAside("dev/dev.lua.bad");
  EXPECT_TRUE(app.TellOfSetAsideStore());
  EXPECT_FALSE(app.TellOfSetAsideStore());
  EXPECT_EQ(calls, Lines{"prompt FILE_SET_ASIDE FILE_SET_ASIDE_TXT OK"});
  // Nobody playing, as deleting the player who plays leaves it: nothing to tell, and nobody plays.
  calls.clear();
  rms->Reset();
  ASSERT_TRUE(rms->AddProfile("Ann", "english", "Home"));
  ASSERT_TRUE(rms->AddProfile("Bob", "english", "Away"));
  rms->SetProfile(0);
  rms->DeleteProfile(0);  // the player who played: nobody plays now
  ASSERT_FALSE(rms->ProfileValid());
  ASSERT_TRUE(rms->Save());
  rms->Load();
  EXPECT_FALSE(app.TellOfSetAsideStore());
  EXPECT_EQ(calls, Lines{});
  EXPECT_FALSE(rms->ProfileValid());
  // A store naming a player it does not hold: the first plays, and is told so.
  {
    std::string bytes;
    {
      std::ifstream in(rms->GetPath(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(bytes.size(), rms::kImageSize);
    const uint32_t named = 5;
    for (int i = 0; i < 4; ++i) bytes[276 + i] = static_cast<char>((named >> (8 * i)) & 0xFF);
    std::ofstream(rms->GetPath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  rms->Load();
  EXPECT_TRUE(app.TellOfSetAsideStore());
  EXPECT_FALSE(app.TellOfSetAsideStore());
  EXPECT_EQ(calls, Lines{"prompt PROFILE_CHOSEN PROFILE_CHOSEN_TXT OK"});
  EXPECT_EQ(rms->GetName(), "Bob");
  for (const char* table : {"/content/strings/english.lua", "/content/strings/japanese.lua"}) {
    const std::string text = ReadSource((std::string(VELANDRA_SOURCE_DIR) + table).c_str());
    for (const char* key : {"PROFILE_DAMAGED", "PROFILE_DAMAGED_TXT", "FILE_SET_ASIDE", "FILE_SET_ASIDE_TXT", "OK",
                            "PROFILE_KEPT_IN_PLACE_TXT", "PROFILE_CHOSEN", "PROFILE_CHOSEN_TXT", "SAVE_FAILED",
                            "SAVE_FAILED_TXT", "PROFILE_REPAIRED", "PROFILE_REPAIRED_TXT", "PROFILE_NOT_SAVED",
                            "PROFILE_NOT_SAVED_TXT"})
      EXPECT_NE(text.find(std::string("\t") + key + " = "), std::string::npos) << table << " " << key;
  }
  EXPECT_TRUE(app.Shutdown());
}

// The sample content's settings popup: its switches and sliders show the store, change what is
// heard and what is stored, and the store keeps them for the next start.
TEST_F(StartupTest, TheSampleSettingsPanelChangesAndKeepsTheSettings) {
  WriteFile("ui/settings.ui", ReadSource(VELANDRA_SOURCE_DIR "/content/game/ui/settings.ui"));
  std::string store;
  {
    LoadingApp app(&handler, "start.lua", "startup.log");
    app.LoadConfig("config.ini");
    GameRMS& rms = *app.GetRMS();
    rms.SetUseFullscreenEnabled(false);
    rms.SetHintsEnabled(false);
    rms.SetMusicVolume(4.0f);
    rms.SetSoundVolume(80.0f);
    audio::BassAudio::Instance().Init("");
    ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/settings.ui");
    ASSERT_NE(panel, nullptr);
    app.SetupSettingsPanel(panel, true);
    auto check = [panel](const char* name) {
      auto* box = dynamic_cast<ui::UICheckBox*>(panel->GetWidgetByName(name));
      return box ? box->IsChecked() : false;
    };
    auto* music = dynamic_cast<ui::UISlider*>(panel->GetWidgetByName("Music_volume2"));
    auto* sound = dynamic_cast<ui::UISlider*>(panel->GetWidgetByName("Sound_volume2"));
    ASSERT_TRUE(music && sound);
    EXPECT_FALSE(check("FULLSCREEN_ON"));
    EXPECT_FALSE(check("HintsOn"));
    EXPECT_FALSE(check("Music_volume1")) << "4 is not above 5";
    EXPECT_TRUE(check("Sound_volume1"));
    EXPECT_FLOAT_EQ(music->GetSlider(), 0.04f);
    EXPECT_FLOAT_EQ(sound->GetSlider(), 0.8f);

    auto centre = [](ui::UIWidget* w, float along) {
      return math::Vec2(w->GetPosition().x + w->GetSize().x * along, w->GetPosition().y + w->GetSize().y * 0.5f);
    };
    // A slider follows the pointer held on it for a frame.
    auto hold = [](const math::Vec2& at) {
      input::MouseManager& mouse = input::MouseManager::Instance();
      mouse.OnMove(at);
      mouse.OnButtonDown(0);
      mouse.Update(0.05f);
      mouse.OnButtonUp(0);
      mouse.Update(0.05f);
    };
    hold(centre(sound, 0.25f));
    hold(centre(music, 0.75f));
    EXPECT_NEAR(audio::BassAudio::Instance().GetSFXVolume(), 25, 1);
    EXPECT_NEAR(audio::BassAudio::Instance().GetMusicVolume(), 75, 1);
    EXPECT_NEAR(rms.GetSoundVolume(), 25.0f, 1.0f);
    EXPECT_NEAR(rms.GetMusicVolume(), 75.0f, 1.0f);

    testing_support::Click(centre(panel->GetWidgetByName("HintsOn"), 0.5f));
    testing_support::Click(centre(panel->GetWidgetByName("FULLSCREEN_ON"), 0.5f));
    EXPECT_TRUE(check("HintsOn"));
    EXPECT_TRUE(rms.IsHintsEnabled());
    EXPECT_TRUE(rms.IsUseFullscreenEnabled());
    ASSERT_TRUE(rms.Save());
    store = rms.GetPath();
    handler.SetWindowed();
  }
  GameRMS again(store);
  again.Load();
  EXPECT_TRUE(again.IsUseFullscreenEnabled());
  EXPECT_TRUE(again.IsHintsEnabled());
  EXPECT_NEAR(again.GetSoundVolume(), 25.0f, 1.0f);
  EXPECT_NEAR(again.GetMusicVolume(), 75.0f, 1.0f);
}

TEST_F(StartupTest, ANewProfileNameNeedsThreeCharacters) {
  WriteFile("ui/createprofile.ui",
            ReadSource(VELANDRA_SOURCE_DIR "/content/game/ui/createprofile.ui"));
  LoadingApp app(&handler, "start.lua", "startup.log");
  FakeFlow flow(calls);
  const ServiceRegistration flowRegistration = app.Services().RegisterGameFlow(flow);
  ui::UIWidget* popup = ui::GetUIMan().AddPanel("ui/createprofile.ui");
  ASSERT_NE(popup, nullptr);
  ui::UIWidget* name = popup->GetWidgetByName("Name");
  ASSERT_NE(name, nullptr);
  const std::pair<const char*, bool> cases[] = {{"", false}, {"Al", false}, {"\xC3\xA9\xC3\xA9", false},
                                                {"Ada", true}, {"\xC3\xA9\xC3\xA9\xC3\xA9", true}};
  for (const auto& [text, accepted] : cases) {
    calls.clear();
    name->SetText(text);
    app.OnCreateProfileOk();
    EXPECT_EQ(calls, accepted ? Lines{"hide CreateProfile"} : Lines{"prompt NAME_TOO_SHORT NAME_TOO_SHORT_TXT OK"})
        << text;
  }
}

// Switching the language from a script reaches the panels that are up: their texts, fonts and
// localised image folder.
TEST_F(StartupTest, LanguageAndFontCallsRefreshTheInterface) {
  std::string bytes, error;
  ASSERT_TRUE(lang::WriteStringTable({{u"GREETING", u"Bonjour"}}, bytes, error)) << error;
  WriteFile("localization/french.bin", bytes);
  WriteFile("ui/hello.ui", "Panel = { Name = 'Hello', Text = 'GREETING', Font = 'Body' }\n");
  WriteFile("fonts.lua", "FONTS = { default = { { Name = 'Body', Bitmap = 'fonts/body.lua' } } }\n");
  LoadingApp app(&handler, "start.lua", "startup.log");
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/hello.ui");
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->GetText(), "Bonjour");
  console::Console& console = console::Console::Instance();
  console.LoadSettings("scripts/console.lua");
  GameScript::RegisterScript(console.GetState());
  console.Do("ok = LoadLanguage('french') SetLocale('french') ResetFonts('fonts.lua', '')");
  EXPECT_TRUE(script::GetGlobal(console.GetState(), "ok").GetBoolean());
  EXPECT_EQ(panel->GetText(), "Bonjour");
  EXPECT_EQ(ui::GetUIMan().languageFolder, "");  // ResetFonts sets the language it was given
  console.Do("SetLocale('french')");
  EXPECT_EQ(ui::GetUIMan().languageFolder, "french");
  EXPECT_EQ(panel->text.GetFont(), FontManager::Instance().Find("Body"));
  FontManager::Instance().UnregisterTTFs();
  GameScript::SetLocale("");
}

}  // namespace
