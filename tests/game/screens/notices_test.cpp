// Notices: kinds and lifetimes, the pool of five widgets and the sliding stack, clicks that post
// notices or load a level from their script, texts with a parameter, and a panel that is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "game/screens/notices.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

class SpeedHost : public NoticeHost {
 public:
  int32_t GameSpeed() const override { return speed; }
  void SetGameSpeed(int32_t s) override { speed = s; }
  int32_t speed = 2;
};

std::string NoticePanel() {
  std::string children;
  for (int n = 1; n <= 5; ++n)
    children += "{ Name = 'event_" + std::to_string(n) +
                "', Pos = {0.4,0.75}, Size = {0.2,0.05}, Children = { { Name = 'text', Pos = {0,0}, Size = {0.2,0.05} },"
                " { Name = 'icon_base', Pos = {0,0}, Size = {0.02,0.02} },"
                " { Name = 'icon_overlay', Pos = {0,0}, Size = {0.02,0.02} } } },";
  return "Panel = { Name = 'events', Pos = {0,0}, Size = {0,0}, Children = { " + children + " } }";
}

std::u16string FakeTexts(std::string_view key) {
  if (key == "NEW_DAY_P") return u"Day %PARAM% begins";
  return u"";
}

class NoticesTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Panel("events.ui", NoticePanel());
    SetLocalisedTextLookup(&FakeTexts);
    notices = std::make_unique<VDAEventManager>(&host);
  }
  void TearDown() override {
    notices.reset();
    SetLocalisedTextLookup(nullptr);
    ScreensTest::TearDown();
  }
  VDAEvent* Post(int32_t kind, const std::string& script = "", const std::string& text = "INFO") {
    return notices->AddNotice(kind, script, text, "icon", "");
  }
  size_t Shown() {
    size_t n = 0;
    for (size_t i = 0; i < notices->NoticeCount(); ++i) n += notices->WidgetOf(i) ? 1 : 0;
    return n;
  }

  SpeedHost host;
  std::unique_ptr<VDAEventManager> notices;
};

TEST_F(NoticesTest, KindNamesIgnoreCaseAndUnknownOnesPostNothing) {
  const std::pair<const char*, int32_t> names[] = {{"info", 0},    {"SALES", 1}, {"Goal", 2},
                                                   {"warning", 3}, {"", 5},      {"warn", 5}};
  for (const auto& [name, kind] : names) EXPECT_EQ(NoticeKindFromString(name), kind) << name;
  EXPECT_EQ(NoticeKindToString(2), "goal");
  EXPECT_EQ(NoticeKindToString(5), "invalid");
  EXPECT_EQ(Post(kNoticeUnknown), nullptr);
  EXPECT_EQ(notices->NoticeCount(), 0u);
}

TEST_F(NoticesTest, EachKindLivesItsOwnTime) {
  const struct {
    int32_t kind;
    float gone;  // seconds after which the notice has left; 0 for never
  } cases[] = {{kNoticeInfo, 5.0f}, {kNoticeSales, 60.0f}, {kNoticeWarning, 5.0f}, {kNoticeGoal, 0.0f}};
  for (const auto& c : cases) {
    notices->Clear();
    Post(c.kind);
    const float until = c.gone > 0.0f ? c.gone : 600.0f;
    for (float t = 0.0f; t < until - 0.25f; t += 0.5f) notices->Update(0.5f);
    EXPECT_EQ(notices->NoticeCount(), 1u) << NoticeKindToString(c.kind) << " still there just before its time";
    notices->Update(0.5f);
    notices->Update(0.5f);
    EXPECT_EQ(notices->NoticeCount(), c.gone > 0.0f ? 0u : 1u) << NoticeKindToString(c.kind);
  }
}

TEST_F(NoticesTest, FiveShowTheSixthWaitsAndTheNewestSitsLowest) {
  for (int i = 0; i < 6; ++i) Post(kNoticeInfo, "", "N" + std::to_string(i));
  EXPECT_EQ(Shown(), 5u);
  EXPECT_EQ(notices->WidgetOf(5), nullptr);
  for (int i = 0; i < 40; ++i) notices->Update(0.1f);  // 4 s: everything has slid into place
  const math::Vec2 origin = notices->Origin();
  const float height = 0.05f;
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(notices->WidgetOf(i)->GetPosition().y, origin.y - static_cast<float>(5 - i) * height, 1e-4f) << i;
  notices->Update(1.05f);  // the five shown expire and free their widgets
  ASSERT_EQ(notices->NoticeCount(), 1u);
  EXPECT_EQ(notices->WidgetOf(0), nullptr);
  notices->Update(0.0f);  // the sixth takes one, hidden at the origin for this frame
  ASSERT_NE(notices->WidgetOf(0), nullptr);
  EXPECT_EQ(notices->WidgetOf(0)->GetWidgetByName("text")->GetRawText(), "N5");
  EXPECT_NEAR(notices->WidgetOf(0)->GetPosition().y, origin.y, 1e-4f);
  EXPECT_FALSE(notices->WidgetOf(0)->GetIsVisible());
  notices->Update(0.1f);
  EXPECT_NEAR(notices->WidgetOf(0)->GetPosition().y, origin.y - 0.025f, 1e-4f) << "rises 0.25 a second";
  EXPECT_TRUE(notices->WidgetOf(0)->GetIsVisible());
}

TEST_F(NoticesTest, ClickRemovesTheNoticeBeforeItsScriptWhichMayPostNoticesOrLoadALevel) {
  VDAGameState* game = AddGame();
  game->LoadLevel("a");
  for (int i = 0; i < 5; ++i) Post(kNoticeInfo);
  VDAEvent* first = notices->NoticeAt(0);
  first->clickScript =
      "clicked = true GetGame():LoadLevel('b')";
  // The script posts more notices through the manager, as the island's script method would.
  Run("clicked = false");
  const math::Vec2 at = notices->WidgetOf(0)->GetPosition() + math::Vec2(0.01f, 0.01f);
  Post(kNoticeInfo);  // a sixth, waiting
  EXPECT_TRUE(notices->Click(at));
  EXPECT_TRUE(console->GetState()->GetGlobal("clicked").GetBoolean());
  EXPECT_EQ(notices->NoticeCount(), 5u);
  EXPECT_EQ(notices->RemovedCount(), 1u);
  EXPECT_TRUE(game->HasPendingRequests()) << "the level changes between frames, not under the click";
  game->Update(0.0f);
  EXPECT_EQ(islands.size(), 2u);
  // Dismissing never runs the script.
  notices->Update(0.0f);
  VDAEvent* next = notices->NoticeAt(0);
  next->clickScript = "dismissed = true";
  EXPECT_TRUE(notices->Dismiss(notices->WidgetOf(0)->GetPosition() + math::Vec2(0.01f, 0.01f)));
  EXPECT_TRUE(IsNil("dismissed"));
  EXPECT_FALSE(notices->Click(math::Vec2(0.0f, 0.0f)));
  // Removed notices are deleted at the purge, at most 10 s later while notices are listed.
  Post(kNoticeGoal);
  for (int i = 0; i < 21; ++i) notices->Update(0.5f);
  EXPECT_EQ(notices->RemovedCount(), 0u);
}

TEST_F(NoticesTest, ATextWithAParameterAndTheOverlayIcon) {
  Post(kNoticeInfo, "", "NEW_DAY_P%7");
  notices->NoticeAt(0)->Show(notices->WidgetOf(0));
  EXPECT_EQ(notices->WidgetOf(0)->GetWidgetByName("text")->GetRawText(), "Day 7 begins");
  EXPECT_FALSE(notices->WidgetOf(0)->GetWidgetByName("icon_overlay")->GetIsVisible());
  notices->AddNotice(kNoticeInfo, "", "PLAIN_KEY", "icon", "lock");
  EXPECT_EQ(notices->WidgetOf(1)->GetWidgetByName("text")->GetRawText(), "PLAIN_KEY");
  EXPECT_TRUE(notices->WidgetOf(1)->GetWidgetByName("icon_overlay")->GetIsVisible());
}

TEST_F(NoticesTest, AWarningBringsAFastGameBackToNormalSpeed) {
  const std::pair<int32_t, int32_t> speeds[] = {{4, 2}, {3, 2}, {2, 2}, {1, 1}};
  for (const auto& [before, after] : speeds) {
    host.speed = before;
    Post(kNoticeWarning);
    EXPECT_EQ(host.speed, after) << before;
    notices->Clear();
  }
  host.speed = 4;
  Post(kNoticeInfo);
  EXPECT_EQ(host.speed, 4);
}

TEST_F(NoticesTest, TheOriginFollowsTheScreenWidth) {
  const int32_t old = g_screenWidth;
  g_screenWidth = 1024;
  EXPECT_NEAR(notices->Origin().x, 0.5078f, 1e-4f);
  g_screenWidth = 1300;
  EXPECT_NEAR(notices->Origin().x, 0.4f, 1e-4f);
  g_screenWidth = old;
}

TEST_F(NoticesTest, WithoutThePanelNoticesWaitUntilCleared) {
  notices.reset();
  ui::GetUIMan().Clear();
  notices = std::make_unique<VDAEventManager>(&host);
  EXPECT_TRUE(log->Contains("No panel events"));
  Post(kNoticeInfo);
  notices->Update(10.0f);
  EXPECT_EQ(notices->NoticeCount(), 1u) << "never shown, so never expired";
  EXPECT_FALSE(notices->Click(math::Vec2(0.5f, 0.75f)));
  notices->Clear();
  EXPECT_EQ(notices->NoticeCount(), 0u);
}

TEST_F(NoticesTest, NoticeWidgetsWithMissingOrOddChildrenShowWhatTheyHave) {
  notices.reset();
  ui::GetUIMan().Clear();
  std::ifstream in(VELANDRA_SOURCE_DIR "/fuzz/ui_panel/corpus/events_missing_children");
  Panel("events.ui", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  notices = std::make_unique<VDAEventManager>(&host);
  EXPECT_EQ(notices->FreeWidgetCount(), 4u) << "event_3 is missing";
  for (int i = 0; i < 5; ++i) notices->AddNotice(kNoticeInfo, "", "NEW_DAY_P%3", "icon", "lock");
  EXPECT_EQ(Shown(), 4u);
  for (int i = 0; i < 10; ++i) notices->Update(0.1f);
  EXPECT_TRUE(notices->Click(notices->WidgetOf(0)->GetPosition() + math::Vec2(0.01f, 0.01f)));
}

}  // namespace
}  // namespace screens_test
