// GameApp's standard interface on the sample content: the popups, the main menu and the credits
// screen, driven by clicks through the game flow, and the text keys the sample panels use.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <regex>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/bass_audio.h"
#include "engine/core/app/app_flow_host.h"
#include "engine/core/app/game_app.h"
#include "engine/core/app/camera/camera.h"
#include "engine/core/app/game_script.h"
#include "engine/core/services/console/console.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/gameflow/credit_state.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_popup.h"
#include "engine/gameflow/ui_state.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/sprite_set.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_slider.h"
#include "tests/support/content_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/synthetic_input.h"

namespace {

namespace fs = std::filesystem;

// The sample content SetupUI reads.
const char* const kContent[] = {"ui/settings.ui",      "ui/language.ui", "ui/profile.ui",    "ui/createprofile.ui",
                                "ui/prompt.ui",        "ui/yesno.ui",    "ui/gameui.ui",     "ui/main_menu.ui",
                                "ui/main_menu.lua",    "ui/credits.lua", "infos/popup_anim.lua"};

// The engine's credits screen in its own format: the game's content rolls its credits on a screen
// of its own, with another lines format.
const char* const kCreditsPanel =
    "Panel = { Name = 'Credits', Pos = { 0, 0 }, Size = { 1, 1 }, Children = {\n"
    "  { Name = 'Credits0', Pos = { 0, 1 }, Size = { 1, 0.05 } },\n"
    "  { Name = 'Credits1', Pos = { 0, 1 }, Size = { 1, 0.05 } },\n"
    "  { Name = 'ReturnWidget', Pos = { 0.86, 0.92 }, Size = { 0.125, 0.0417 }, Text = 'BACK',\n"
    "    MouseOff = 'ui_img/button_off.png' } } }\n";
const char* const kCreditsLines = "CREDITS = { '*Velandra', 'An island resort in the making' }\n";

std::string ReadSource(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SampleApp : public GameApp {
 public:
  using GameApp::GameApp;
  void InitFonts() override {}
  void InitAudioAndBoot() override {}
  void SetupConsole() override {}
  void LoadGame() override {}
  std::string GetSaveFileName() override { return "velandra_setupui.rms"; }
  void MountArchive() override {}
};

math::Vec2 Centre(const ui::UIWidget* w, float along = 0.5f) {
  return math::Vec2(w->GetPosition().x + w->GetSize().x * along, w->GetPosition().y + w->GetSize().y * 0.5f);
}

class SetupUITest : public testing_support::ContentTest {
 protected:
  SetupUITest() : ContentTest("setupui", 1024, 768) {}
  void SetUp() override {
    console::Console::Instance();
    ContentTest::SetUp();
    setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
    for (const char* file : kContent)
      WriteFile(file, ReadSource(fs::path(VELANDRA_SOURCE_DIR "/content/game") / file));
    WriteFile("ui/credits.ui", kCreditsPanel);
    WriteFile("scripts/credits.lua", kCreditsLines);
    handler.sleep = [](unsigned int) {};
    ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
    app = std::make_unique<SampleApp>(&handler, "start.lua", "setupui.log");
    app->LoadConfig("config.ini");
    app->camera = std::make_unique<camera::FbCamera>(math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(0.0f, 0.0f, 1.0f),
                                                     math::Vec3(0.0f, 1.0f, 0.0f), 60.0f, 1.0f, 1.0f, 5000.0f);
    audio::BassAudio::Instance().Init("");
    flow = std::make_unique<gameflow::GameFlowManager>();
    popups = std::make_unique<gameflow::UIPopupManager>();
    anims = std::make_unique<gameflow::PopupAnimSet>();
    host = std::make_unique<AppFlowHost>(*app);
    flow->host = host.get();
    frame = std::make_unique<gameflow::GameFlowFrame>(*flow);
    flowService = app->Services().RegisterGameFlow(*frame);
  }
  void TearDown() override {
    flowService.Reset();
    frame.reset();
    popups.reset();
    flow.reset();
    anims.reset();
    host.reset();
    GameRMS::SetScriptInstance(nullptr);
    app.reset();
    ui::GetUIMan().camera = nullptr;
    ui::GetUIMan().Clear();
    ui::SpriteSet::Get().Clear();
    console::Console::Instance().Shutdown();
    audio::BassAudio::Instance().Shutdown();
    ContentTest::TearDown();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) flow->Update(0.05f);
  }
  // Frames until the named state is current and no transition runs, at most n.
  bool RunUntil(const std::string& state, int n) {
    for (int i = 0; i < n; ++i) {
      flow->Update(0.05f);
      if (flow->GetCurrentStateName() == state && !flow->transitions.IsActive()) return true;
    }
    return false;
  }
  ui::UIWidget* PopupPanel(const std::string& name) {
    gameflow::UIPopup* popup = popups->FindPopup(name);
    return popup ? popup->GetPanel() : nullptr;
  }
  bool Shown(const std::string& popup) {
    ui::UIWidget* panel = PopupPanel(popup);
    return panel && panel->GetIsVisible();
  }
  // Frames until the popup's opening or closing animation has ended, at most two seconds' worth.
  void Settle(const std::string& popup) {
    ui::UIWidget* panel = PopupPanel(popup);
    for (int i = 0; i < 40 && panel && panel->HasMovers(); ++i) Frames(1);
  }
  // A click on the named widget of a popup, once its animation has ended.
  void ClickIn(const std::string& popup, const std::string& widget) {
    Settle(popup);
    ui::UIWidget* panel = PopupPanel(popup);
    ASSERT_NE(panel, nullptr) << popup;
    ASSERT_FALSE(panel->HasMovers()) << popup;
    ui::UIWidget* w = panel->GetWidgetByName(widget);
    ASSERT_NE(w, nullptr) << widget;
    testing_support::Click(Centre(w));
  }
  void EnterMainMenu() {
    app->SetupUI();
    flow->GoState("MainMenu", 0.0f);
    ASSERT_TRUE(RunUntil("MainMenu", 2));
  }
  void ClickMenu(const std::string& widget) {
    auto* menu = static_cast<gameflow::UIState*>(flow->FindState("MainMenu"));
    ui::UIWidget* w = menu->GetWidget(widget);
    ASSERT_NE(w, nullptr) << widget;
    testing_support::Click(Centre(w));
  }
  // The console with the game's script classes, the named sample scripts run on it, and the
  // English string table; false when the string tables are not built.
  bool LoadSampleScripts(std::initializer_list<const char*> scripts) {
    console::Console& console = console::Console::Instance();
    console.LoadSettings("scripts/console.lua");
    GameScript::RegisterScript(console.GetState());
    for (const char* script : scripts)
      console.Do(ReadSource(fs::path(VELANDRA_SOURCE_DIR "/content/game/scripts") / script));
#ifdef VELANDRA_STRINGS_DIR
    EXPECT_TRUE(lang::StrMan::Instance().LoadLanguageData(
        ReadSource(fs::path(VELANDRA_STRINGS_DIR) / "english.bin"), "english"));
    return true;
#else
    return false;
#endif
  }
  bool IsChecked(const std::string& name) {
    auto* box = dynamic_cast<ui::UICheckBox*>(PopupPanel("Settings")->GetWidgetByName(name));
    return box && box->IsChecked();
  }

  WindowHandlerSDL handler;
  std::unique_ptr<SampleApp> app;
  std::unique_ptr<gameflow::GameFlowManager> flow;
  std::unique_ptr<gameflow::UIPopupManager> popups;
  std::unique_ptr<gameflow::PopupAnimSet> anims;
  std::unique_ptr<AppFlowHost> host;
  std::unique_ptr<gameflow::GameFlowFrame> frame;
  ServiceRegistration flowService;
};

TEST_F(SetupUITest, RegistersThePopupsTheMainMenuAndTheCredits) {
  GameRMS& rms = *app->GetRMS();
  rms.SetHintsEnabled(true);
  rms.SetUseFullscreenEnabled(false);
  rms.SetMusicVolume(30.0f);
  rms.SetSoundVolume(4.0f);
  app->SetupUI();
  for (const char* name : {"Settings", "Language", "Profile", "CreateProfile", "Prompt", "YesNo", "GameUI"}) {
    ui::UIWidget* panel = PopupPanel(name);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_FALSE(panel->GetIsVisible()) << name;
  }
  EXPECT_EQ(popups->PopupCount(), 7u);
  gameflow::GameState* menu = flow->FindState("MainMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetType(), "ui_state");
  auto* credits = dynamic_cast<gameflow::CreditState*>(flow->FindState("credits"));
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(static_cast<gameflow::UIState*>(menu)->camera, app->GetScreenCamera());
  EXPECT_EQ(credits->camera, app->GetScreenCamera());
  // The settings popup shows the store.
  EXPECT_TRUE(IsChecked("HintsOn"));
  EXPECT_FALSE(IsChecked("FULLSCREEN_ON"));
  EXPECT_TRUE(IsChecked("Music_volume1"));
  EXPECT_FALSE(IsChecked("Sound_volume1"));
  auto* music = dynamic_cast<ui::UISlider*>(PopupPanel("Settings")->GetWidgetByName("Music_volume2"));
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(music->GetSlider(), 0.3f);
  // Every widget SetupUI binds is in the sample panels.
  EXPECT_FALSE(log().Contains("No ui Widget")) << log().All();
  EXPECT_FALSE(log().Contains("unable to double-add"));
}

// The main menu's buttons open what they name; the quit button asks first, and only Yes quits.
TEST_F(SetupUITest, TheMainMenuButtonsOpenTheirPopupsAndQuitAsksFirst) {
  EnterMainMenu();
  EXPECT_EQ(ui::GetUIMan().camera, app->GetCamera()) << "the screen's camera is the UI's";
  const struct {
    const char* button;
    const char* popup;
  } cases[] = {{"SETTINGS", "Settings"}, {"HIGHSCORE", "CreateProfile"}, {"CHANGE_USER", "CreateProfile"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ClickMenu(c.button);
    EXPECT_TRUE(Shown(c.popup));
    popups->FindPopup(c.popup)->Hide();
  }
  ClickMenu("QUIT_GAME");
  ASSERT_TRUE(Shown("YesNo"));
  EXPECT_EQ(WideToUtf8(PopupPanel("YesNo")->GetWidgetByName("YesNoText")->text.sourceText), "QUIT_YESNO");
  ClickIn("YesNo", "NoWidget");
  EXPECT_FALSE(app->IsQuitting());
  Settle("YesNo");
  EXPECT_FALSE(Shown("YesNo")) << "No closes the question";
  ClickMenu("QUIT_GAME");
  ClickIn("YesNo", "YesWidget");
  EXPECT_TRUE(app->IsQuitting());
}

// The settings popup opened from the menu: its sliders and switches change what is heard and
// stored, "Language" opens the language popup, "Credits" closes it on the way to the credits, and
// the credits' way back leads to the main menu with the settings open again.
TEST_F(SetupUITest, TheSettingsPopupStoresTheSettingsAndLeadsToTheCreditsAndBack) {
  GameRMS& rms = *app->GetRMS();
  rms.SetHintsEnabled(false);
  rms.SetUseFullscreenEnabled(false);
  rms.SetSoundVolume(80.0f);
  EnterMainMenu();
  ClickMenu("SETTINGS");
  Settle("Settings");
  ui::UIWidget* settings = PopupPanel("Settings");
  ui::UIWidget* sound = settings->GetWidgetByName("Sound_volume2");
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(Centre(sound, 0.25f));
  mouse.OnButtonDown(0);
  Frames(1);
  mouse.OnButtonUp(0);
  Frames(1);
  EXPECT_NEAR(audio::BassAudio::Instance().GetSFXVolume(), 25, 1);
  EXPECT_NEAR(rms.GetSoundVolume(), 25.0f, 1.0f);
  ClickIn("Settings", "HintsOn");
  EXPECT_TRUE(rms.IsHintsEnabled());
  EXPECT_TRUE(IsChecked("HintsOn"));
  ClickIn("Settings", "FULLSCREEN_ON");
  EXPECT_TRUE(rms.IsUseFullscreenEnabled());
  ClickIn("Settings", "FULLSCREEN_ON");
  EXPECT_FALSE(rms.IsUseFullscreenEnabled());

  ClickIn("Settings", "Language");
  EXPECT_TRUE(Shown("Language"));
  ClickIn("Language", "btn_ok");
  Settle("Language");
  EXPECT_FALSE(Shown("Language"));
  EXPECT_TRUE(Shown("Settings"));

  ClickIn("Settings", "Credits");
  ASSERT_TRUE(RunUntil("credits", 60));
  Settle("Settings");
  EXPECT_FALSE(Shown("Settings"));
  EXPECT_EQ(ui::GetUIMan().camera, app->GetCamera());
  auto* credits = static_cast<gameflow::CreditState*>(flow->GetCurrentState());
  EXPECT_FALSE(credits->lines.empty());
  ui::UIWidget* back = credits->GetWidget("ReturnWidget");
  ASSERT_NE(back, nullptr);
  testing_support::Click(Centre(back));
  ASSERT_TRUE(RunUntil("MainMenu", 60));
  EXPECT_TRUE(Shown("Settings"));
  ClickIn("Settings", "Resume");
  Settle("Settings");
  EXPECT_FALSE(Shown("Settings"));
}

// From a fresh start, Settings -> Credits -> Back, over and over: the settings popup comes back
// whole each time, drawn the same (its panel behind its widgets) and taking the clicks.
TEST_F(SetupUITest, TheSettingsPopupComesBackWholeFromTheCreditsEveryTime) {
  gfx().AddImageFile("ui_img/panel_bg.png", 64, 64);
  gfx().AddImageFile("ui_img/button_off.png", 32, 16);
  EnterMainMenu();
  ClickMenu("SETTINGS");
  Settle("Settings");
  // What the screen draws with the popup settled: every draw's texture and corners.
  auto frameDraws = [&] {
    gfx().ClearRecords();
    ui::GetUIMan().Render();
    std::vector<std::string> out;
    for (const auto& d : gfx().draws) {
      float l = 0, t = 0, r = 0, b = 0;
      d.Bounds(l, t, r, b);
      out.push_back(std::to_string(reinterpret_cast<uintptr_t>(d.texture)) + " " + std::to_string(static_cast<int>(l)) +
                    "," + std::to_string(static_cast<int>(t)) + "-" + std::to_string(static_cast<int>(r)) + "," +
                    std::to_string(static_cast<int>(b)));
    }
    return out;
  };
  const std::vector<std::string> first = frameDraws();
  ASSERT_FALSE(first.empty());
  for (int trip = 1; trip <= 10; ++trip) {
    SCOPED_TRACE("round trip " + std::to_string(trip));
    ClickIn("Settings", "Credits");
    ASSERT_TRUE(RunUntil("credits", 60));
    Settle("Settings");
    ASSERT_FALSE(Shown("Settings"));
    auto* credits = static_cast<gameflow::CreditState*>(flow->GetCurrentState());
    ui::UIWidget* back = credits->GetWidget("ReturnWidget");
    ASSERT_NE(back, nullptr);
    testing_support::Click(Centre(back));
    ASSERT_TRUE(RunUntil("MainMenu", 60));
    Settle("Settings");
    ASSERT_TRUE(Shown("Settings"));
    ui::UIWidget* panel = PopupPanel("Settings");
    EXPECT_TRUE(panel->GetIsVisible());
    EXPECT_EQ(frameDraws(), first);
  }
  ClickIn("Settings", "Resume");
  Settle("Settings");
  EXPECT_FALSE(Shown("Settings"));
}

// The new-profile popup's OK refuses a short name with the prompt and closes on a good one.
TEST_F(SetupUITest, TheNewProfilePopupRefusesAShortName) {
  EnterMainMenu();
  ClickMenu("CHANGE_USER");
  ClickIn("CreateProfile", "OKWidget");
  ASSERT_TRUE(Shown("Prompt"));
  EXPECT_EQ(WideToUtf8(PopupPanel("Prompt")->GetWidgetByName("namebox")->text.sourceText), "NAME_TOO_SHORT");
  EXPECT_TRUE(Shown("CreateProfile"));
  ClickIn("Prompt", "btn_ok");
  Settle("Prompt");
  EXPECT_FALSE(Shown("Prompt"));
  PopupPanel("CreateProfile")->GetWidgetByName("Name")->SetText("Ada");
  ClickIn("CreateProfile", "OKWidget");
  Settle("CreateProfile");
  EXPECT_FALSE(Shown("CreateProfile"));
}

// Enter and Escape typed into the profile name run no console binding: Enter is the popup's OK
// there. Once the field is gone they run their bindings again.
TEST_F(SetupUITest, ConsoleBindingsWaitWhileTheProfileNameIsTyped) {
  console::Console& console = console::Console::Instance();
  console.LoadSettings("scripts/console.lua");
  console.BindKey(13, "enters = (enters or 0) + 1");
  console.BindKey(27, "escapes = (escapes or 0) + 1");
  auto count = [&console](const char* name) { return console.GetState()->GetGlobal(name).GetNumber(); };
  EnterMainMenu();
  ClickMenu("CHANGE_USER");
  ClickIn("CreateProfile", "Name");
  ASSERT_NE(ui::GetUIMan().GetEditWidget(), nullptr);
  testing_support::TypeText("Ada");
  testing_support::PressKey(13);
  testing_support::PressKey(27);
  EXPECT_EQ(count("enters"), 0.0);
  EXPECT_EQ(count("escapes"), 0.0);
  EXPECT_EQ(WideToUtf8(PopupPanel("CreateProfile")->GetWidgetByName("Name")->text.sourceText), "Ada");
  Settle("CreateProfile");
  ASSERT_FALSE(Shown("CreateProfile")) << "Enter accepted the name";
  testing_support::PressKey(13);
  testing_support::PressKey(27);
  EXPECT_EQ(count("enters"), 1.0);
  EXPECT_EQ(count("escapes"), 1.0);
}

// The sample's players' popup over the store's script interface: a typed name makes a new player
// who becomes current, with progress of their own; a name taken already or a full list is refused
// with its prompt; a row chooses its player and its delete button, once confirmed, removes it.
TEST_F(SetupUITest, PlayersAreMadeChosenAndDeletedInThePlayersPopup) {
  if (!LoadSampleScripts({"startup.lua", "shell.lua"})) GTEST_SKIP() << "the string tables are not built";
  GameRMS& store = *app->rms;
  ASSERT_EQ(store.GetProfileC(), 0);
  EnterMainMenu();
  auto row = [this](const std::string& name) { return PopupPanel("CreateProfile")->GetWidgetByName(name); };
  auto create = [&](const char* name) {
    ClickMenu("CHANGE_USER");
    Settle("CreateProfile");
    row("Name")->SetText(name);
    ClickIn("CreateProfile", "OKWidget");
    Settle("CreateProfile");
  };
  auto prompt = [this] {
    return Shown("Prompt") ? WideToUtf8(PopupPanel("Prompt")->GetWidgetByName("namebox")->text.sourceText)
                           : std::string();
  };
  auto dismiss = [&] {
    ClickIn("Prompt", "btn_ok");
    Settle("Prompt");
  };

  create("Mika");
  ASSERT_EQ(store.GetProfileC(), 1);
  EXPECT_EQ(store.GetNameFromID(0), "Mika");
  EXPECT_EQ(store.GetCurrentProfile(), 0);
  EXPECT_FALSE(Shown("CreateProfile"));
  store.SetInt(5, 42);
  create("Ann");
  ASSERT_EQ(store.GetProfileC(), 2);
  EXPECT_EQ(store.GetCurrentProfile(), 1);
  EXPECT_EQ(store.GetInt(5), 0) << "a new player starts without the other's progress";

  create("mika");
  EXPECT_EQ(prompt(), "PROFILE_NAME_TAKEN");
  EXPECT_EQ(store.GetProfileC(), 2);
  dismiss();

  // The list shows the players; a row chooses one and closes the popup.
  ClickMenu("CHANGE_USER");
  Settle("CreateProfile");
  EXPECT_TRUE(row("Player1")->GetIsVisible());
  EXPECT_EQ(row("Player1")->GetText(), "Mika");
  EXPECT_EQ(row("Player2")->GetText(), "Ann");
  EXPECT_FALSE(row("Player3")->GetIsVisible());
  EXPECT_FALSE(row("Delete3")->GetIsVisible());
  ClickIn("CreateProfile", "Player1");
  Settle("CreateProfile");
  EXPECT_EQ(store.GetCurrentProfile(), 0);
  EXPECT_EQ(store.GetInt(5), 42);
  EXPECT_FALSE(Shown("CreateProfile"));

  // Deleting asks first.
  ClickMenu("CHANGE_USER");
  ClickIn("CreateProfile", "Delete2");
  ASSERT_TRUE(Shown("YesNo"));
  ClickIn("YesNo", "YesWidget");
  Settle("YesNo");
  ASSERT_EQ(store.GetProfileC(), 1);
  EXPECT_EQ(store.GetNameFromID(0), "Mika");
  EXPECT_FALSE(row("Player2")->GetIsVisible());
  EXPECT_FALSE(Shown("Prompt")) << "Mika plays on as before: nothing to tell";
  ClickIn("CreateProfile", "btn_ok");
  Settle("CreateProfile");

  // Seven players at most.
  for (int i = store.GetProfileC(); i < store.GetMaxProfileC(); ++i)
    ASSERT_TRUE(store.AddProfile("Player " + std::to_string(i), "english", ""));
  create("Nora");
  EXPECT_EQ(prompt(), "PROFILE_LIST_FULL");
  EXPECT_EQ(store.GetProfileC(), store.GetMaxProfileC());
}

// Deleting the player who plays says who plays from now on: the player before in the list, or,
// when the first one went, nobody until one is chosen.
TEST_F(SetupUITest, DeletingThePlayerWhoPlaysSaysWhoPlaysNow) {
  if (!LoadSampleScripts({"startup.lua", "shell.lua"})) GTEST_SKIP() << "the string tables are not built";
  GameRMS& store = *app->rms;
  for (const char* name : {"Mika", "Ann", "Nora"}) ASSERT_TRUE(store.AddProfile(name, "english", ""));
  store.SetProfile(2);
  EnterMainMenu();
  auto prompt = [this](const char* widget) {
    return Shown("Prompt") ? WideToUtf8(PopupPanel("Prompt")->GetWidgetByName(widget)->text.sourceText) : std::string();
  };
  auto remove = [&](const char* deleteButton) {
    ClickMenu("CHANGE_USER");
    Settle("CreateProfile");
    ClickIn("CreateProfile", deleteButton);
    ASSERT_TRUE(Shown("YesNo"));
    ClickIn("YesNo", "YesWidget");
    Settle("YesNo");
  };
  auto dismiss = [&] {
    ClickIn("Prompt", "btn_ok");
    Settle("Prompt");
    ClickIn("CreateProfile", "btn_ok");
    Settle("CreateProfile");
  };

  remove("Delete3");
  ASSERT_EQ(store.GetProfileC(), 2);
  EXPECT_EQ(store.GetName(), "Ann");
  EXPECT_EQ(prompt("namebox"), "PROFILE_NOW_PLAYING");
  EXPECT_EQ(prompt("messagebox"), "Ann");
  dismiss();

  store.SetProfile(0);
  remove("Delete1");
  ASSERT_EQ(store.GetProfileC(), 1);
  EXPECT_FALSE(store.ProfileValid());
  EXPECT_EQ(prompt("namebox"), "PROFILE_NONE_CHOSEN");
  EXPECT_EQ(prompt("messagebox"), "PROFILE_NONE_CHOSEN_TXT");
  dismiss();
}

// The content's CreatePrompt and QueryYesNo over the script boxes: the key's box opens, the
// answer's script text runs as it was given, and a missing key or box costs one line.
TEST_F(SetupUITest, ScriptOpensThePromptAndTheYesNoBox) {
  if (!LoadSampleScripts({"startup.lua"})) GTEST_SKIP() << "the string tables are not built";
  console::Console& console = console::Console::Instance();
  auto answer = [&console] { return console.GetState()->GetGlobal("answer").GetString(); };
  EnterMainMenu();
  testing_support::LogCapture log;

  console.Do("CreatePrompt('NAME_TOO_SHORT','')");
  ASSERT_TRUE(Shown("Prompt"));
  EXPECT_EQ(WideToUtf8(PopupPanel("Prompt")->GetWidgetByName("namebox")->text.sourceText), "NAME_TOO_SHORT");
  ClickIn("Prompt", "btn_ok");
  Settle("Prompt");
  EXPECT_FALSE(Shown("Prompt"));

  // Script texts with both kinds of quotes and a line break run exactly as given.
  struct Case {
    const char* button;
    const char* expected;
  } cases[] = {{"YesWidget", "y'es\"\n"}, {"NoWidget", "n\"o') answer = ('x"}};
  for (const Case& c : cases) {
    console.Do("answer = nil");
    console.Do(R"(QueryYesNo('QUIT_YESNO', [[answer = "y'es\"\n"]], [==[answer = [[n"o') answer = ('x]]]==]))");
    ASSERT_TRUE(Shown("YesNo")) << c.button;
    EXPECT_EQ(WideToUtf8(PopupPanel("YesNo")->GetWidgetByName("YesNoText")->text.sourceText), "QUIT_YESNO");
    ClickIn("YesNo", c.button);
    EXPECT_EQ(answer(), c.expected) << c.button;
    Settle("YesNo");
    EXPECT_FALSE(Shown("YesNo")) << c.button;
  }
  EXPECT_EQ(log.Count(" box "), 0) << log.All();

  // A missing key: one line, no box. An unknown key: one line, the box shows the key itself.
  console.Do("CreatePrompt()");
  console.Do("QueryYesNo(nil, 'answer = 1', '')");
  EXPECT_EQ(log.Count("Prompt box asked for without a text key"), 1) << log.All();
  EXPECT_EQ(log.Count("Yes/No box asked for without a text key"), 1) << log.All();
  EXPECT_FALSE(Shown("Prompt"));
  EXPECT_FALSE(Shown("YesNo"));
  log.Clear();
  console.Do("CreatePrompt('NO_SUCH_KEY','')");
  EXPECT_EQ(log.Count("NO_SUCH_KEY is not in the string table"), 1) << log.All();
  EXPECT_EQ(log.Count(" box "), 1) << log.All();
  EXPECT_TRUE(Shown("Prompt"));

  // Without the boxes registered: one line each.
  {
    gameflow::UIPopupManager none;
    log.Clear();
    console.Do("QueryYesNo('QUIT_YESNO', 'answer = 1', '')");
    console.Do("CreatePrompt('NAME_TOO_SHORT', '')");
    EXPECT_EQ(log.Count("No valid yes/no box created!"), 1) << log.All();
    EXPECT_EQ(log.Count("No valid prompt box created!"), 1) << log.All();
    EXPECT_EQ(log.Count(" box "), 2) << log.All();
  }
}

// The application's camera as a screen's camera: it brackets frames while the camera exists and
// none after; the UI manager gets the view behind it, and none for another kind of camera.
TEST_F(SetupUITest, TheScreenCameraFollowsTheApplicationsCamera) {
  gameflow::ScreenCamera* screen = app->GetScreenCamera();
  ASSERT_EQ(screen, app->GetScreenCamera());
  screen->SetView(math::Vec3(0.0f, 0.0f, -20.0f), math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(0.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(app->GetCamera()->eye.z, -20.0f);
  EXPECT_TRUE(screen->Begin(true));
  screen->End();
  EXPECT_TRUE(screen->Present());
  host->UseScreenCamera(screen);
  EXPECT_EQ(ui::GetUIMan().camera, app->GetCamera());
  gameflow::GraphicsCamera plain;
  host->UseScreenCamera(&plain);
  EXPECT_EQ(ui::GetUIMan().camera, nullptr);
  host->UseScreenCamera(screen);
  app->camera.reset();
  EXPECT_FALSE(screen->Begin(true));
  EXPECT_FALSE(screen->Present());
  host->UseScreenCamera(screen);
  EXPECT_EQ(ui::GetUIMan().camera, nullptr);
}

// Every text key a sample panel shows, and the keys the engine's popups are filled with, is in
// the English and the Japanese string tables.
TEST(SampleTexts, EveryKeyThePanelsUseIsInBothTables) {
  auto isKey = [](const std::string& text) {
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'Z') return false;
    for (char c : text)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
  };
  std::set<std::string> keys = {"QUIT_YESNO", "QUIT_YES_NO", "NAME_TOO_SHORT", "NAME_TOO_SHORT_TXT", "YES", "NO", "OK"};
  // The panels' texts, read as the panel files give them ("Text" keys).
  for (const auto& entry : fs::directory_iterator(VELANDRA_SOURCE_DIR "/content/game/ui")) {
    if (entry.path().extension() != ".ui") continue;
    const std::string source = ReadSource(entry.path());
    const std::string marker = "Text = \"";
    for (size_t at = source.find(marker); at != std::string::npos; at = source.find(marker, at + 1)) {
      const size_t start = at + marker.size();
      const std::string text = source.substr(start, source.find('"', start) - start);
      if (isKey(text)) keys.insert(text);
    }
  }
  EXPECT_TRUE(keys.count("GAME_MENU") && keys.count("CHANGE_USER")) << "the sample panels were read";
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    const std::string bytes = ReadSource(fs::path(VELANDRA_STRINGS_DIR) / (std::string(language) + ".bin"));
    lang::StrMan table;
    ASSERT_TRUE(table.LoadLanguageData(bytes, language));
    for (const std::string& key : keys) EXPECT_FALSE(table.GetText(key).empty()) << key;
  }
}

#ifdef VELANDRA_BITMAP_FONT_DIR
// The keys of a language's string table, as its source lists them.
std::vector<std::string> TableKeys(const std::string& language) {
  std::vector<std::string> keys;
  script::StatePtr state = script::CreateState();
  std::string error;
  const std::string source = ReadSource(fs::path(VELANDRA_SOURCE_DIR "/content/strings") / (language + ".lua"));
  if (state->RunString(source, &error) != luakit::RunResult::Ok) {
    ADD_FAILURE() << language << ": " << error;
    return keys;
  }
  script::GetGlobal(state.get(), "Strings").ForEach([&](const luakit::Object& key, const luakit::Object&) {
    if (key.IsString()) keys.push_back(key.GetString());
    return true;
  });
  return keys;
}

// The bitmap font file (its name without folder and extension) that the font definition file gives a
// language's font of that name, following the language's MapTo; empty when it gives none.
std::string FontFile(const luakit::Object& fonts, const std::string& language, const std::string& font) {
  luakit::Object set = script::GetField(fonts, language);
  const std::string mapTo = script::GetString(set, "MapTo", "");
  if (!mapTo.empty()) set = script::GetField(fonts, mapTo);
  for (int i = 1; i <= set.GetCount(); ++i) {
    const luakit::Object e = set.GetByIndex(i);
    if (EqualsIgnoreCase(script::GetString(e, "Name", ""), font))
      return fs::path(script::GetString(e, "Bitmap", "")).stem().string();
  }
  return std::string();
}

// One bitmap font as the content build wrote it: each character's box on the sheet, and the
// sheet's coverage (alpha) read from its TGA.
struct SheetFont {
  std::map<uint32_t, std::array<int, 4>> boxes;
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;

  bool Load(const std::string& name, std::string& why) {
    const fs::path dir = VELANDRA_BITMAP_FONT_DIR;
    script::StatePtr state = script::CreateState();
    std::string error;
    if (state->RunString(ReadSource(dir / (name + ".lua")), &error) != luakit::RunResult::Ok) {
      why = name + ": " + error;
      return false;
    }
    const luakit::Object glyphs = script::GetGlobal(state.get(), "Font");
    for (int i = 1; i <= glyphs.GetCount(); ++i) {
      const luakit::Object g = glyphs.GetByIndex(i);
      const std::string ch = script::GetString(g, "Glyph", "");
      const uint32_t code = ch.empty() ? static_cast<uint32_t>(script::GetInt(g, "GlyphID", 0))
                                       : static_cast<uint8_t>(ch[0]);
      boxes[code] = {script::GetInt(g, "x", 0), script::GetInt(g, "y", 0), script::GetInt(g, "w", 0),
                     script::GetInt(g, "h", 0)};
    }
    const std::string tga = ReadSource(dir / (name + ".tga"));
    if (tga.size() < 18) {
      why = name + ".tga is missing";
      return false;
    }
    width = static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8;
    height = static_cast<uint8_t>(tga[14]) | static_cast<uint8_t>(tga[15]) << 8;
    if (tga.size() < 18 + static_cast<size_t>(width) * height * 4) {
      why = name + ".tga is short";
      return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) alpha.push_back(static_cast<uint8_t>(tga[18 + i * 4 + 3]));
    return !boxes.empty();
  }
  // The text's width in pixels as one line: each glyph's box, side by side.
  int Width(const std::u16string& text) const {
    int width = 0;
    for (char16_t c : text) {
      const auto it = boxes.find(c);
      if (it != boxes.end()) width += it->second[2];
    }
    return width;
  }
  // The height of a line: the tallest glyph box.
  int LineHeight() const {
    int height = 0;
    for (const auto& entry : boxes) height = std::max(height, entry.second[3]);
    return height;
  }
  // The character has a box on the sheet and some ink in it.
  bool Draws(uint32_t code) const {
    const auto it = boxes.find(code);
    if (it == boxes.end()) return false;
    const auto [x, y, w, h] = it->second;
    for (int py = y; py < y + h && py < height; ++py)
      for (int px = x; px < x + w && px < width; ++px)
        if (px >= 0 && py >= 0 && alpha[static_cast<size_t>(py) * width + px]) return true;
    return false;
  }
};

// The sample's font definition file and the bitmap font sheets it names for each language, each
// sheet loaded on first use.
struct SampleFonts {
  script::StatePtr defs = script::CreateState();
  luakit::Object table;
  std::map<std::string, SheetFont> sheets;

  bool Load(std::string& why) {
    if (defs->RunString(ReadSource(VELANDRA_SOURCE_DIR "/content/game/fonts/fonts.lua"), &why) != luakit::RunResult::Ok)
      return false;
    table = script::GetGlobal(defs.get(), "FONTS");
    return true;
  }
  // The sheet of a language's font; null (and a failure) when there is none.
  const SheetFont* Sheet(const std::string& language, const std::string& font) {
    const std::string file = FontFile(table, language, font);
    if (file.empty()) {
      ADD_FAILURE() << language << " has no font " << font;
      return nullptr;
    }
    if (!sheets.count(file)) {
      std::string why;
      if (!sheets[file].Load(file, why)) {
        ADD_FAILURE() << why;
        sheets.erase(file);
        return nullptr;
      }
    }
    return &sheets[file];
  }
};

// After a language switch the panels draw with that language's fonts (the font definition file
// names them): every character of every text key of every sample panel has an inked glyph in the
// font its widget draws with, in English and in Japanese.
TEST(SampleTexts, EveryCharacterOfThePanelsTextsHasAGlyphInItsLanguagesFont) {
  SampleFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Load(error)) << error;
  // The panels' text keys with the font each is drawn in ("smallfont" when the entry names none).
  // The sample panels give an entry's font on the line of its text.
  const std::regex entry("Text = \"([A-Z][A-Z0-9_]+)\"([^\n]*Font = \"([A-Za-z]+)\")?");
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& file : fs::directory_iterator(VELANDRA_SOURCE_DIR "/content/game/ui")) {
    if (file.path().extension() != ".ui") continue;
    const std::string source = ReadSource(file.path());
    for (std::sregex_iterator it(source.begin(), source.end(), entry), end; it != end; ++it)
      texts.emplace_back((*it)[1].str(), (*it)[3].matched ? (*it)[3].str() : "smallfont");
  }
  ASSERT_GT(texts.size(), 20u) << "the sample panels were read";
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    const std::string bytes = ReadSource(fs::path(VELANDRA_STRINGS_DIR) / (std::string(language) + ".bin"));
    lang::StrMan table;
    ASSERT_TRUE(table.LoadLanguageData(bytes, language));
    for (const auto& [key, font] : texts) {
      const SheetFont* sheet = fonts.Sheet(language, font);
      ASSERT_NE(sheet, nullptr);
      const std::u16string text = table.GetText(key);
      ASSERT_FALSE(text.empty()) << key;
      for (char16_t c : text) {
        if (c <= u' ') continue;
        EXPECT_TRUE(sheet->Draws(c)) << key << " in " << font << ": U+" << std::hex << static_cast<int>(c);
      }
    }
    // Scripts and the game draw any text of the table in any font of its language (a goal's line,
    // a notice, a building's name), and texts made while the game runs, in no table: figures,
    // prices, times, percentages and the names players type. Every character of them has its
    // glyph in each font of the language.
    const std::vector<std::string> tableKeys = TableKeys(language);
    ASSERT_GT(tableKeys.size(), 100u) << "the table's source was read";
    const std::u16string made = u"0123456789$,.:/%+-()!?'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (const char* font : {"bigfont", "mediumfont", "smallfont", "TinyFont", "gamefont"}) {
      const SheetFont* sheet = fonts.Sheet(language, font);
      ASSERT_NE(sheet, nullptr);
      std::set<char16_t> missing;
      for (const std::string& key : tableKeys)
        for (char16_t c : table.GetText(key))
          if (c > u' ' && !sheet->Draws(c)) missing.insert(c);
      for (char16_t c : made)
        if (!sheet->Draws(c)) missing.insert(c);
      for (char16_t c : missing) ADD_FAILURE() << font << " lacks U+" << std::hex << static_cast<int>(c);
    }
  }
}

// A text of a sample panel given by its key, with the font it is drawn in and the room its widget
// gives it on one line, in pixels of the 1024 x 768 game area.
struct PanelText {
  std::string where, key, font;
  float room = 0.0f, height = 0.0f;
};

void CollectPanelTexts(const luakit::Object& widget, const std::string& panel, std::vector<PanelText>& out) {
  if (!widget.IsTable()) return;
  static const std::regex key("[A-Z][A-Z0-9_]+");
  const std::string text = script::GetString(widget, "Text", "");
  const bool multiLine = script::GetBool(widget, "MultiLine", false) || script::GetInt(widget, "MultiLine", 0) != 0;
  if (!multiLine && std::regex_match(text, key)) {
    const math::Vec2 size = script::GetVec2(widget, "Size", math::Vec2(0.0f, 0.0f));
    const math::Vec2 border = script::GetVec2(widget, "BorderSize", math::Vec2(0.005f, 0.005f));
    out.push_back({panel + ":" + script::GetString(widget, "Name", "?"), text,
                   script::GetString(widget, "Font", "smallfont"), (size.x - 2.0f * border.x) * 1024.0f,
                   (size.y - 2.0f * border.y) * 768.0f});
  }
  const luakit::Object children = script::GetField(widget, "Children");
  if (children.IsTable())
    for (int i = 1; i <= children.GetCount(); ++i) CollectPanelTexts(children.GetByIndex(i), panel, out);
}

// Buttons and labels hold their text on one line in both languages: a text that wraps spills out of
// its widget over its neighbours ("Menu" and "Pause" once took two lines in Japanese). Widgets tall
// enough for two lines and texts with lines or parameters of their own are let be.
TEST(SampleTexts, EveryPanelTextFitsItsWidgetOnOneLineInBothLanguages) {
  std::vector<PanelText> texts;
  for (const auto& file : fs::directory_iterator(VELANDRA_SOURCE_DIR "/content/game/ui")) {
    if (file.path().extension() != ".ui") continue;
    script::StatePtr state = script::CreateState();
    std::string error;
    ASSERT_EQ(state->RunString(ReadSource(file.path()), &error), luakit::RunResult::Ok) << error;
    CollectPanelTexts(script::GetGlobal(state.get(), "Panel"), file.path().stem().string(), texts);
  }
  ASSERT_GT(texts.size(), 50u) << "the sample panels were read";
  SampleFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Load(error)) << error;
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    lang::StrMan table;
    ASSERT_TRUE(table.LoadLanguageData(ReadSource(fs::path(VELANDRA_STRINGS_DIR) / (std::string(language) + ".bin")),
                                       language));
    for (const PanelText& t : texts) {
      const std::u16string text = table.GetText(t.key);
      // Keys missing from a table are another test's; texts with a parameter or lines of their
      // own are laid out when filled.
      if (text.empty() || text.find(u'\n') != std::u16string::npos || text.find(u"%PARAM%") != std::u16string::npos)
        continue;
      const SheetFont* sheet = fonts.Sheet(language, t.font);
      ASSERT_NE(sheet, nullptr) << t.where;
      // A widget with room for more lines is a page of text, which wraps as it should.
      if (t.height >= 2.0f * static_cast<float>(sheet->LineHeight())) continue;
      const int width = sheet->Width(text);
      EXPECT_LE(static_cast<float>(width), t.room)
          << t.where << " holds " << t.key << " (" << width << " pixels in " << t.font << ") in " << t.room << " pixels";
    }
  }
}

// The widget of that name anywhere in a panel's tree, as a table of its file; nil when none.
luakit::Object FindPanelWidget(const luakit::Object& widget, const std::string& name) {
  if (!widget.IsTable()) return luakit::Object();
  if (script::GetString(widget, "Name", "") == name) return widget;
  const luakit::Object children = script::GetField(widget, "Children");
  if (children.IsTable())
    for (int i = 1; i <= children.GetCount(); ++i) {
      const luakit::Object found = FindPanelWidget(children.GetByIndex(i), name);
      if (found.IsTable()) return found;
    }
  return luakit::Object();
}

// Figures the game writes into a panel's widget while it runs, in no string table: each holds on
// one line in both languages' fonts (the building panel's revenue factor once wrapped "(-50%)"
// into two lines over the cost below it).
TEST(SampleTexts, FiguresTheGameWritesFitTheirWidgetOnOneLineInBothLanguages) {
  const struct {
    const char* panel;
    const char* widget;
    std::u16string text;
  } cases[] = {
      {"game_screen", "info_revenue_factor", u"(-50%)"},
      {"game_screen", "info_revenue_factor", u"(+50%)"},
  };
  SampleFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Load(error)) << error;
  for (const auto& c : cases) {
    script::StatePtr state = script::CreateState();
    ASSERT_EQ(state->RunString(ReadSource(fs::path(VELANDRA_SOURCE_DIR "/content/game/ui") / (std::string(c.panel) + ".ui")),
                               &error),
              luakit::RunResult::Ok)
        << error;
    const luakit::Object widget = FindPanelWidget(script::GetGlobal(state.get(), "Panel"), c.widget);
    ASSERT_TRUE(widget.IsTable()) << c.panel << " has no " << c.widget;
    const math::Vec2 size = script::GetVec2(widget, "Size", math::Vec2(0.0f, 0.0f));
    const math::Vec2 border = script::GetVec2(widget, "BorderSize", math::Vec2(0.005f, 0.005f));
    const float room = (size.x - 2.0f * border.x) * 1024.0f;
    const std::string font = script::GetString(widget, "Font", "smallfont");
    for (const char* language : {"english", "japanese"}) {
      const SheetFont* sheet = fonts.Sheet(language, font);
      ASSERT_NE(sheet, nullptr);
      const int width = sheet->Width(c.text);
      EXPECT_LE(static_cast<float>(width), room) << c.panel << ":" << c.widget << " holds " << WideToUtf8(c.text) << " ("
                                                 << width << " pixels in " << language << " " << font << ") in " << room
                                                 << " pixels";
    }
  }
}
#endif

}  // namespace
