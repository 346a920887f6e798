// The sample game's own flow content: its screens move into each other through transitions from
// their buttons, the credits roll, the popups and the story load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/gameflow/credit_state.h"
#include "engine/gameflow/cutscene.h"
#include "engine/gameflow/ui_state.h"
#include "tests/engine/gameflow/flow_fixture.h"
#include "tests/support/synthetic_input.h"

namespace gameflow_test {
namespace {

class ContentFlowTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(VELANDRA_SOURCE_DIR "/content/game");
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    FlowTest::TearDown();
  }
  // Frames until the named state is current, at most n.
  bool RunUntil(const std::string& state, int n) {
    for (int i = 0; i < n; ++i) {
      flow->Update(0.05f);
      if (flow->GetCurrentStateName() == state && !flow->transitions.IsActive()) return true;
    }
    return false;
  }

  gameflow::GraphicsCamera camera;

 private:
  std::filesystem::path old_;
};

// The application makes the main menu and the credits screen; the content adds "Options" and
// leads there and back by its buttons' transitions.
TEST_F(ContentFlowTest, TheMenuLeadsToOptionsAndCreditsThroughTransitions) {
  Run("dofile('scripts/startup.lua') OnInitUI()");
  ASSERT_NE(flow->FindState("Options"), nullptr);
  EXPECT_EQ(flow->FindState("MainMenu"), nullptr) << "the application makes the main menu";
  flow->AddState("MainMenu", std::make_unique<gameflow::UIState>(&camera, "ui/main_menu.ui", "", ""));
  flow->AddState("credits", std::make_unique<gameflow::CreditState>(&camera));
  flow->host = &host;
  flow->GoState("MainMenu", 0.0f);
  ASSERT_TRUE(RunUntil("MainMenu", 2));
  testing_support::Click(math::Vec2(0.5f, 0.45f));  // "Options"
  ASSERT_TRUE(flow->transitions.IsActive());
  ASSERT_TRUE(RunUntil("Options", 60));
  testing_support::Click(math::Vec2(0.5f, 0.31f));  // "Credits"
  ASSERT_TRUE(RunUntil("credits", 60));
  // The game replaces this screen with its own, whose lines file has its own format: only the way
  // there and back is the content's here.
  auto* credits = static_cast<gameflow::CreditState*>(flow->GetCurrentState());
  EXPECT_NE(credits->GetWidget("ReturnWidget"), nullptr);
  flow->GoState("Options", 0.0f);
  ASSERT_TRUE(RunUntil("Options", 2));
  testing_support::Click(math::Vec2(0.5f, 0.38f));  // "Back"
  EXPECT_TRUE(RunUntil("MainMenu", 60));
  EXPECT_FALSE(log->Contains("Couldn't find transition"));
}

TEST_F(ContentFlowTest, PopupsAndTheStoryLoad) {
  LoadAnimations();
  EXPECT_EQ(anims->startAnimations.size(), 2u);
  EXPECT_EQ(anims->endAnimations.size(), 1u);
  popups->AddPopup("ui/yesno.ui", "");
  popups->AddPopup("ui/prompt.ui", "");
  bool no = false;
  ASSERT_TRUE(popups->ShowYesNo("QUIT_YESNO", nullptr, [&](int32_t, ui::UIWidget*) { no = true; }));
  EXPECT_TRUE(popups->ShowPrompt("Name", "Message", "OK", nullptr));
  gameflow::Cutscene story;
  story.Load("info/cutscene.lua");
  ASSERT_EQ(story.Pages().size(), 3u);
  EXPECT_NE(story.TextWidget(), nullptr);
  EXPECT_NE(story.BackButton(), nullptr);
  story.Enter();
  story.Update(0.0f);
  EXPECT_EQ(story.CurrentPage()->Name, "arrival");
  EXPECT_TRUE(story.scene.HasGrid());
  EXPECT_FALSE(log->Contains("unable to load cutscene"));
}

// Enter's scripts answer the prompt box and accept a new profile's name, each only while its popup
// is up.
TEST_F(ContentFlowTest, EnterAnswersThePromptAndTheNewProfilePopupWhenTheyAreUp) {
  Run("dofile('scripts/shell.lua')");
  popups->AddPopup("ui/prompt.ui", "btn_ok");
  gameflow::UIPopup* create = popups->AddPopup("ui/createprofile.ui", "btn_ok");
  ASSERT_NE(create, nullptr);
  int created = 0, answered = 0;
  create->SetWidgetCallback("OKWidget", ui::kEventLmbRelease, [&created](int32_t, ui::UIWidget*) { ++created; });
  Run("ShutdownPrompt() CreateProfileEnter()");
  EXPECT_EQ(created, 0) << "no popup up";
  ASSERT_TRUE(popups->ShowPrompt("Name", "Message", "OK", [&answered](int32_t, ui::UIWidget*) { ++answered; }));
  Run("CreateProfileEnter()");
  EXPECT_EQ(created, 0) << "the new-profile popup is not up";
  Run("ShutdownPrompt()");
  EXPECT_EQ(answered, 1);
  popups->ShowPopup("ui/createprofile.ui");
  Run("CreateProfileEnter()");
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(log->Contains("attempt to"));
}

// F3 and F4 take screenshots under numbers not yet used, so that a screenshot of an earlier run
// stays.
TEST_F(FlowTest, ScreenshotsTakeTheNextFreeNumber) {
  std::ifstream in(VELANDRA_SOURCE_DIR "/content/game/scripts/shell.lua");
  Write("scripts/shell.lua", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  Write("screenshot_1.bmp", "an earlier run's");
  Write("screenshot_3.bmp", "an earlier run's");
  Run("dofile('scripts/shell.lua')\n"
      "taken = ''\n"
      "function TakeScreenshot(name, half) taken = taken .. name .. (half and '/2' or '') .. ' ' end\n"
      "CaptureAutoScreenshot() CaptureMiniScreenshot() CaptureAutoScreenshot()");
  EXPECT_EQ(String("taken"), "screenshot_2 mini_3/2 screenshot_4 ");
}

}  // namespace
}  // namespace gameflow_test
