// The credits screen: the lines file's formats, the roll's order and timing, the first line on
// screen at the start, and a missing file.
#include <gtest/gtest.h>

#include <vector>

#include "engine/script/scripthelper.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/screens/credits_state.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/uneven_frames.h"

namespace screens_test {
namespace {

std::string CreditsPanel(int lines) {
  std::string children;
  for (int i = 0; i < lines; ++i)
    children += "{ Name = 'Credits" + std::to_string(i) + "', Pos = {0.1, 1}, Size = {0.8, 0.05}, Text = 'kept' },\n";
  return "Panel = { Name = 'Credits', Pos = {0,0}, Size = {1,1}, Children = {\n" + children + "} }";
}

class CreditsTest : public ScreensTest {
 protected:
  VDACreditsState* Make(const std::string& lines) {
    Write("ui/credits.ui", CreditsPanel(VDACreditsState::kSlots));
    if (!lines.empty()) Write("scripts/credits.lua", lines);
    return static_cast<VDACreditsState*>(flow->AddState(
        "credits", std::make_unique<VDACreditsState>(&camera, "ui/credits.ui", "OnEnterCredits()", "OnExitCredits()")));
  }
  ui::UIWidget* Line(int i) { return ui::GetUIMan().GetPanel("Credits")->GetWidgetByNameF("Credits%i", i); }
};

TEST_F(CreditsTest, EachEntryGivesALineWithItsFont) {
  script::StatePtr state = script::CreateDataState();
  ASSERT_EQ(state->RunString("t = { '#Big', '*Medium', 'Small', '', 42, true, '#', '**twice' }", nullptr),
            luakit::RunResult::Ok);
  const luakit::Object t = state->GetGlobal("t");
  const struct {
    const char* text;
    int32_t size;
    const char* font;
  } cases[] = {{"Big", 2, "BigFont"},       {"Medium", 1, "MediumFont"}, {"Small", 0, "SmallFont"},
               {"", 0, "SmallFont"},        {"", 0, "SmallFont"},        {"", 0, "SmallFont"},
               {"", 2, "BigFont"},          {"*twice", 1, "MediumFont"}};
  for (int i = 0; i < 8; ++i) {
    const VDACreditLine line = ParseCreditLine(t.GetByIndex(i + 1));
    EXPECT_EQ(line.text, cases[i].text) << i;
    EXPECT_EQ(line.size, cases[i].size) << i;
    EXPECT_STREQ(CreditFont(line.size), cases[i].font) << i;
  }
}

// Three lines over fifteen slots repeat 1, 2, 3, 1 ...; the first line stands on screen at the
// start; each slot wraps to the bottom with the next line as it leaves the top.
TEST_F(CreditsTest, ThreeLinesRollRoundTheFifteenSlotsStartingOnScreen) {
  VDACreditsState* credits = Make("CREDITS = { '#One', '*Two', 'Three' }");
  ASSERT_EQ(credits->Lines().size(), 3u);
  Go("credits");
  const char* const texts[] = {"One", "Two", "Three"};
  for (int i = 0; i < VDACreditsState::kSlots; ++i) {
    EXPECT_EQ(Line(i)->GetRawText(), texts[i % 3]) << i;
    EXPECT_EQ(Line(i)->GetFont(), CreditFont(2 - i % 3)) << i;
    EXPECT_NEAR(Line(i)->GetRelativePosition().x, 0.1f, 1e-6f) << "x is kept";
  }
  EXPECT_GE(Line(0)->GetPosition().y, 0.0f) << "the first line is on screen";
  EXPECT_LT(Line(0)->GetPosition().y, 0.1f);
  for (int i = 1; i < VDACreditsState::kSlots - 1; ++i)
    EXPECT_NEAR(Line(i)->GetPosition().y - Line(i - 1)->GetPosition().y, 1.1f / 15.0f, 1e-3f) << i;
  // 1/16 s frames: the first slot leaves after 2 x 7/15 s and comes back at the bottom with line 16.
  const float frame = 0.0625f;
  float t = 0.0f;
  while (t < 2.0f * 7.0f / 15.0f) {
    credits->Update(frame);
    t += frame;
  }
  EXPECT_EQ(Line(0)->GetRawText(), "One") << "line 16 of a list of three";
  EXPECT_NEAR(Line(0)->GetPosition().y, 1.0f - 1.1f * (t - 14.0f / 15.0f) / 7.0f, 1e-3f);
  EXPECT_EQ(credits->NextLine(), 1);
  // Every slot still moves up by 1.1 / 7 of the screen per second.
  const float before = Line(5)->GetPosition().y;
  credits->Update(frame);
  EXPECT_NEAR(before - Line(5)->GetPosition().y, 1.1f / 7.0f * frame, 1e-4f);
}

// However long the frames are, and however unevenly they come, the lines keep the spacing they
// started with: 1.1 / 15 of the screen apart, as the slots are a fifteenth of a line's time apart.
TEST_F(CreditsTest, TheLinesKeepTheirSpacingOverUnevenFrames) {
  VDACreditsState* credits = Make("CREDITS = { 'One', 'Two', 'Three' }");
  AddJournalState("menu");
  for (const testing_support::FramePattern& pattern : testing_support::FramePatterns()) {
    Go("credits");
    testing_support::PlayFrames(pattern, 180.0f, [&](float dt) { credits->Update(dt); });
    std::vector<float> heights;
    for (int i = 0; i < VDACreditsState::kSlots; ++i) heights.push_back(Line(i)->GetPosition().y);
    testing_support::ExpectEvenlySpaced(heights, 1.1f / 15.0f, 0.005f, pattern);
    Go("menu");
  }
}

TEST_F(CreditsTest, AMissingFileIsLoggedAndTheLinesKeepThePanelsTextAndRoll) {
  VDACreditsState* credits = Make("");
  EXPECT_TRUE(log->Contains("Unable to load Credits !"));
  EXPECT_TRUE(credits->Lines().empty());
  Go("credits");
  EXPECT_EQ(Line(3)->GetRawText(), "kept");
  const float before = Line(3)->GetPosition().y;
  credits->Update(0.5f);
  EXPECT_LT(Line(3)->GetPosition().y, before);
}

TEST_F(CreditsTest, AFileWithoutLinesOrThatCannotRunLeavesTheListEmpty) {
  for (const char* text : {"CREDITS = {}", "CREDITS = 'one line'", "CREDITS = {", "os.exit(1)"}) {
    Write("scripts/credits.lua", text);
    VDACreditsState credits(&camera, "ui/credits.ui", "", "");
    EXPECT_TRUE(credits.Lines().empty()) << text;
  }
  EXPECT_TRUE(log->Contains("Unable to load Credits !"));
}

// Leaving and entering again starts the list from its first line.
TEST_F(CreditsTest, ComingBackStartsFromTheFirstLine) {
  VDACreditsState* credits = Make("CREDITS = { 'a', 'b', 'c', 'd' }");
  AddJournalState("menu");
  Go("credits");
  for (int i = 0; i < 100; ++i) credits->Update(0.1f);
  Go("menu");
  EXPECT_EQ(credits->NextLine(), 0);
  Go("credits");
  EXPECT_EQ(Line(0)->GetRawText(), "a");
  EXPECT_EQ(Line(1)->GetRawText(), "b");
}

}  // namespace
}  // namespace screens_test
