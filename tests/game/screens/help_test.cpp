// Help tips: when a tip may show, delayed requests, clicks while a tip is up, and the script class.
#include <gtest/gtest.h>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/services/input/input.h"
#include "game/screens/help.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// Drives the object returned by GetHelp() through direct calls and scripts, and checks what it
// leaves behind: stored seen flags, a queue of waiting triggers and a popup. SetUp turns hints on
// and adds the widget that the tips point at, so a test that wants hints off stores 0 itself. A
// request with no delay opens its popup inside the call unless a mouse button is held; delayed
// ones wait until Update has counted them down. Two clocks are involved: the time passed to Update
// runs delays and the opening, while FrameTimer's total time decides how old a popup is when
// clicked.
class HelpTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Store().SetInt(kHintsOnValue, 1);
    target = Add(nullptr, "target", math::Vec2(0.2f, 0.2f), math::Vec2(0.1f, 0.1f));
  }
  bool Seen(TipId tip) { return Store().GetInt(kTipSeenBase + tip) >= 1; }
  ui::UIWidget* target = nullptr;
};

TEST_F(HelpTest, ShouldShowHintFollowsTheSwitchesAndTheSeenFlags) {
  VDAHelp& help = GetHelp();
  struct Case {
    const char* what;
    int32_t hintsOn, advertising, upgrades;
    bool ingredientsSeen;
    TipId tip;
    bool shown;
  };
  // The rows separate the conditions: the production warning needs the ingredients tip to have
  // been seen, advertising needs its own switch, and upgrades need both a switch and the
  // ingredients tip.
  const Case cases[] = {
      {"hints off", 0, 1, 1, true, kTipUpgradeBuilding, false},
      {"plain tip", 1, 0, 0, false, kTipUpgradeBuilding, true},
      {"warning before ingredients", 1, 0, 0, false, kTipProductionWarning, false},
      {"warning after ingredients", 1, 0, 0, true, kTipProductionWarning, true},
      {"advertising not enabled", 1, 0, 0, true, kTipAdvertising, false},
      {"advertising enabled", 1, 1, 0, false, kTipAdvertising, true},
      {"upgrades not enabled", 1, 1, 0, true, kTipUpgrades, false},
      {"upgrades before ingredients", 1, 0, 1, false, kTipUpgrades, false},
      {"upgrades enabled, ingredients seen", 1, 0, 1, true, kTipUpgrades, true},
      {"out of range", 1, 1, 1, true, kTipCount, false},
      {"none", 1, 1, 1, true, kTipNone, false},
  };
  for (const Case& c : cases) {
    // The rows share one store. Without this reset the ingredients flag set by the first row would
    // still be there for "warning before ingredients" and turn its answer to true.
    for (TipId t = 0; t < kTipCount; ++t) Store().SetInt(kTipSeenBase + t, 0);
    Store().SetInt(kHintsOnValue, c.hintsOn);
    Store().SetInt(kAdvertisingTipValue, c.advertising);
    Store().SetInt(kUpgradesTipValue, c.upgrades);
    if (c.ingredientsSeen) help.SetTipSeen(kTipProductionIngredients);
    EXPECT_EQ(help.ShouldShowHint(c.tip), c.shown) << c.what;
    // Once seen, never again.
    if (c.shown) {
      help.SetTipSeen(c.tip);
      EXPECT_FALSE(help.ShouldShowHint(c.tip)) << c.what;
    }
  }
  // The lookup ignores case, and a name it does not know gives kTipNone instead of an error.
  EXPECT_EQ(VDAHelp::MapStringToTip("tip_build_bridge"), kTipBuildBridge);
  EXPECT_EQ(VDAHelp::MapStringToTip("TIP_NOTHING"), kTipNone);
  EXPECT_EQ(VDAHelp::GetTipName(kTipUpgrades), "TIP_UPGRADES");
  EXPECT_EQ(VDAHelp::GetTipName(11), "");
}

TEST_F(HelpTest, ATipShowsOnceAndKeysClosingItLeaveItSeen) {
  VDAHelp& help = GetHelp();
  // A zero delay opens the popup within the call, with no Update in between. The seen flag is
  // already set at this point, so it does not depend on how the tip is closed.
  help.TriggerHelpWidget("TIP_DESTROY_BUILDING", target, 0.0f);
  EXPECT_TRUE(help.IsPopupOpen());
  EXPECT_TRUE(Seen(kTipDestroyBuilding));
  EXPECT_EQ(help.GetPopup()->textKey, "TIP_DESTROY_BUILDING");
  EXPECT_EQ(sound.Count("hint_up"), 1);
  help.RemoveCurrent();
  EXPECT_FALSE(help.IsPopupOpen());
  help.TriggerHelpWidget("TIP_DESTROY_BUILDING", target, 0.0f);
  EXPECT_FALSE(help.IsPopupOpen()) << "seen tips do not come back";
  Store().SetInt(kHintsOnValue, 0);
  help.TriggerHelpWidget("TIP_UPGRADE_BUILDING", target, 0.0f);
  EXPECT_FALSE(help.IsPopupOpen());
  // With hints off the request is refused, not queued, so it cannot pop up later when hints are
  // switched on again.
  EXPECT_TRUE(help.Triggers().empty());
}

TEST_F(HelpTest, TriggersWaitTheirDelayAndExclusiveOnesHoldBackOthers) {
  VDAHelp& help = GetHelp();
  help.TriggerHelpWidget("TIP_REPAIR_BUILDING", target, 2.0f);  // not exclusive
  help.TriggerHelpWidget("TIP_BUILD_BRIDGE", target, 2.0f);     // not exclusive, waits 0.5 s instead
  help.TriggerHelpWidget("TIP_DESTROY_BUILDING", target, 5.0f); // exclusive, waits 0.5 s
  help.TriggerHelpWidget("TIP_DISMISS_CRITTER", target, 0.0f);  // dropped: an exclusive one waits
  // Newer requests stand in front, so the exclusive one, asked for last of the three, is at index
  // 0 with its 5 s replaced by 0.5 s. The bridge follows at index 1 and the repair tip is last.
  ASSERT_EQ(help.Triggers().size(), 3u);
  EXPECT_EQ(help.Triggers()[0].tip, kTipDestroyBuilding);
  EXPECT_FLOAT_EQ(help.Triggers()[0].delay, 0.5f);
  EXPECT_FLOAT_EQ(help.Triggers()[1].delay, 0.5f);
  // 0.6 s is past both 0.5 s delays but not the repair tip's 2 s. Two triggers are due, one fires,
  // and two remain.
  help.Update(0.6f);  // one fires per frame: the oldest of the due ones, the bridge
  EXPECT_EQ(help.GetPopup()->textKey, "TIP_BUILD_BRIDGE");
  EXPECT_EQ(help.Triggers().size(), 2u);
  // This empties the queue as well as closing the popup; a leftover trigger could otherwise fire
  // during the button check below.
  help.RemoveAll();
  EXPECT_TRUE(help.Triggers().empty());
  EXPECT_FALSE(help.IsPopupOpen());

  // Asked for with the button held: it waits for the first frame after the release.
  input::MouseManager::Instance().buttons[0].down = true;
  help.TriggerHelpWidget("TIP_DISCARD_HARVEST", target, 0.0f);
  EXPECT_FALSE(help.IsPopupOpen());
  help.Update(0.1f);
  EXPECT_FALSE(help.IsPopupOpen());
  input::MouseManager::Instance().buttons[0].down = false;
  // A step of zero is enough, because the delay has already run out and only the release was being
  // waited for.
  help.Update(0.0f);
  EXPECT_TRUE(help.IsPopupOpen());
}

TEST_F(HelpTest, AClickSoonAfterATipOpensIsUsedUpAndALaterOneClosesIt) {
  VDAHelp& help = GetHelp();
  // The return value tells the caller whether the tip used up the click; false lets it through to
  // whatever lies below.
  EXPECT_FALSE(help.OnClick(0, math::Vec2(0.5f, 0.5f))) << "no tip: the click goes on";
  help.TriggerHelpWidget("TIP_RESEARCH_AND_PRODUCE", target, 0.0f);
  help.Update(0.35f);  // opened
  ASSERT_EQ(help.GetPopup()->GetState(), well::AbstractHelp::kOpen);
  // The clock is moved by hand: the popup is 0.2 s old at the first click, and 0.2 + 0.4 = 0.6 s
  // old at the second, which is past the 0.45 s limit.
  util::FrameTimer::Instance().totalTime += 0.2;
  EXPECT_TRUE(help.OnClick(0, math::Vec2(0.5f, 0.5f)));
  EXPECT_EQ(help.GetPopup()->GetState(), well::AbstractHelp::kOpen) << "still up within 0.45 s";
  util::FrameTimer::Instance().totalTime += 0.4;
  help.OnClick(0, math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(help.GetPopup()->GetState(), well::AbstractHelp::kClosing);
  EXPECT_EQ(sound.Count("hint_close"), 1);
}

TEST_F(HelpTest, ScriptsReachTheTipsThroughGetHelp) {
  // The order matters: the advertising tip is refused until its switch is on, and ShouldShowHint
  // has to be asked before the trigger, which marks the tip as seen and would turn the answer to
  // false.
  Run("h = GetHelp() h:EnableAdvertisingTip() h:EnableUpgradesTip() "
      "id = h:MapStringToTip('TIP_ADVERTISING') allowed = h:ShouldShowHint(id) "
      "h:TriggerHelpWidget('TIP_ADVERTISING', GetUIMan():GetWidget('target'), 0) h:RemoveCurrent()");
  EXPECT_EQ(Number("id"), kTipAdvertising);
  EXPECT_TRUE(console->GetState()->GetGlobal("allowed").GetBoolean());
  EXPECT_EQ(Store().GetInt(kAdvertisingTipValue), 1);
  EXPECT_EQ(Store().GetInt(kUpgradesTipValue), 1);
  EXPECT_TRUE(Seen(kTipAdvertising));
  EXPECT_FALSE(GetHelp().IsPopupOpen());
  // A widget that has gone by the time of the call: logged, nothing shown.
  Run("w = GetUIMan():GetWidget('target')");
  // The script variable w still refers to the widget after the manager has dropped it, which is
  // the situation the next call must survive.
  ui::GetUIMan().Clear();
  Run("GetHelp():TriggerHelpWidget('TIP_UPGRADE_BUILDING', w, 0)");
  EXPECT_FALSE(Seen(kTipUpgradeBuilding));
}

}  // namespace
}  // namespace screens_test
