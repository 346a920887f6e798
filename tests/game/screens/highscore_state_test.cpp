// The high-score screen: the row formats, the tab and buttons with uploads on and off, the online
// fetch polled frame by frame (success, failure, a reply after leaving) and server text kept literal.
#include <gtest/gtest.h>

#include "engine/core/base/strings/str_man.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/text/text_variables.h"
#include "game/economy/highscore.h"
#include "game/screens/highscore_state.h"
#include "game/screens/summary.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/log_capture.h"

namespace screens_test {
namespace {

// Runs the high-score screen against a score source held in memory, so that a test chooses the
// rows, the outcome and how many polls an online request takes. RefreshHighscore with true fills
// the table from the source at once; with false it starts a fetch that the state's Update polls,
// and the connecting panel stays up until an answer, a failure or the player leaving. Most tests
// go through scripts and flow updates; those without a console or a panel call the state directly.
// The results are read from widgets, a prompt counter kept in the script state, or the captured
// log.
class FakeScores : public VDAHighscoreSource {
 public:
  // On entry count is the room in rows, on return the number of rows written, so a longer list is
  // cut to fit.
  bool FillLocalHighScores(int mode, VDAHighscoreRow* rows, int& count) override {
    localModes.push_back(mode);
    const int n = std::min<int>(count, static_cast<int>(local.size()));
    for (int i = 0; i < n; ++i) rows[i] = local[i];
    count = n;
    return localOk;
  }
  // Resetting polls makes each fetch take its full number of frames again. A false return means
  // the request never began.
  bool StartGlobalFetch(int mode, int) override {
    ++starts;
    fetchMode = mode;
    polls = 0;
    return startOk;
  }
  Poll PollGlobalFetch(VDAHighscoreRow* rows, int& count) override {
    // With framesToAnswer at 3, the first two polls report Running and the third gives the answer.
    if (++polls < framesToAnswer) return Poll::Running;
    // A failure leaves rows and count as they were.
    if (!answerOk) return Poll::Failed;
    const int n = std::min<int>(count, static_cast<int>(online.size()));
    for (int i = 0; i < n; ++i) rows[i] = online[i];
    count = n;
    return Poll::Done;
  }
  void CancelGlobalFetch() override { ++cancels; }

  std::vector<VDAHighscoreRow> local, online;
  std::vector<int> localModes;
  bool localOk = true, startOk = true, answerOk = true;
  int framesToAnswer = 3, polls = 0, starts = 0, cancels = 0, fetchMode = -9;
};

// Builds a layout with ten rows of five cells, named like entry_1_pos, plus the tab strip and two
// buttons. The names must match what the screen looks up and what Shown() puts together.
std::string RowsPanel() {
  std::string children;
  for (int r = 1; r <= 10; ++r)
    for (const char* c : {"_pos", "_name", "_location", "_score", "_level"})
      children += "{ Name = 'entry_" + std::to_string(r) + c + "', Pos = {0,0}, Size = {0.1,0.03} },\n";
  return "Panel = { Name = 'highscore', Pos = {0,0}, Size = {1,1}, Children = {\n" + children +
         "{ Name = 'hs_tabs', Pos = {0,0}, Size = {0.5,0.05} },\n"
         "{ Name = 'btn_local', Pos = {0,0}, Size = {0.1,0.05} },\n"
         "{ Name = 'btn_global', Pos = {0,0}, Size = {0.1,0.05} } } }";
}

class HighscoreTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Write("ui/highscore.ui", RowsPanel());
    Write("ui/connecting.ui", "Panel = { Name = 'connecting', Pos = {0.3,0.4}, Size = {0.4,0.2} }");
    RegisterHighscoreState(console->GetState()->GetCState());
    // Replaces the scripts' prompt with a counter. The global stays nil until the first call,
    // which is why Prompts() checks for a number and otherwise gives 0.
    Run("function CreatePrompt(key, script) prompts = (prompts or 0) + 1 end");
    // The flow owns the state, and the pointer kept here is only borrowed. The score source is
    // passed by address and stays a member of the fixture, so tests can change its answers at any
    // time.
    state = static_cast<VDAHighscoreState*>(flow->AddState(
        "highscore", std::make_unique<VDAHighscoreState>(&camera, "ui/highscore.ui", "", "", &scores)));
    AddJournalState("menu");
  }
  void TearDown() override {
    // The upload switch is not part of the fixture, so it is put back here to keep one test from
    // affecting the next.
    SetUploadHighScore(false);
    ScreensTest::TearDown();
  }
  void Enter(bool uploads) {
    // The switch has to be set before the screen is entered, because the tab and buttons are
    // checked right after entry, with no refresh in between.
    SetUploadHighScore(uploads);
    Go("highscore");
  }
  ui::UIWidget* W(const std::string& name) { return FindInPanel(ui::GetUIMan().GetPanel("highscore"), name); }
  // Reads the text as displayed, not the raw key. Each 16-bit unit is narrowed to one char, so
  // this only suits ASCII text.
  std::string Shown(int row, const char* column) {
    const std::u16string& shown = W("entry_" + std::to_string(row) + "_" + column)->text.shownText;
    return std::string(shown.begin(), shown.end());
  }
  int Prompts() { return console->GetState()->GetGlobal("prompts").IsNumber() ? static_cast<int>(console->GetState()->GetGlobal("prompts").GetNumber()) : 0; }
  // The panel is used without a null check, so it must already be loaded; the tests call this
  // after Enter().
  bool Connecting() { return ui::GetUIMan().GetPanel("connecting")->GetIsVisible(); }

  FakeScores scores;
  VDAHighscoreState* state = nullptr;
};

TEST(HighscoreFormat, PositionsFromAHundredShowAsNinetyNinePlus) {
  // 99 is the last position shown exactly and 100 the first to become "99+".
  const struct {
    int32_t position;
    const char* text;
  } cases[] = {{1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
  for (const auto& c : cases) EXPECT_EQ(VDAHighscoreState::FormatPosition(c.position), c.text);
}

TEST_F(HighscoreTest, TheTabAndButtonsFollowTheUploadSwitch) {
  const struct {
    bool uploads;
    const char* tab;
    bool localActive, globalVisible;
  } cases[] = {{false, "hstab_0", false, false}, {true, "hstab_2", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uploads);
    Enter(c.uploads);
    EXPECT_EQ(W("hs_tabs")->images[0].fileName, c.tab);
    EXPECT_EQ(W("btn_local")->GetIsActive(), c.localActive);
    EXPECT_EQ(W("btn_global")->GetIsVisible(), c.globalVisible);
    EXPECT_FALSE(Connecting());
    // Leaving between the cases makes the next Enter() a real entry, which sets up the tab and
    // buttons again.
    Go("menu");
  }
}

TEST_F(HighscoreTest, TheLocalTableFillsItsRowsAndDashesTheRest) {
  // The second row covers the special cases: an empty location is replaced by the DEFAULT_LOCATION
  // key, and position 100 shows as "99+".
  scores.local = {{"Ann", "Harbour", "LEVEL_1_NAME", 1, 1234567}, {"Bo", "", "LEVEL_1_NAME", 100, 20}};
  Enter(false);
  Run("GetHighscoreState():RefreshHighscore('timed', true)");
  // The list holds exactly one request, so entering the screen did not read the local table by
  // itself; 'timed' reaches the source as mode 1.
  ASSERT_EQ(scores.localModes, std::vector<int>{1});
  EXPECT_EQ(Shown(1, "pos"), "1");
  EXPECT_EQ(Shown(1, "name"), "Ann");
  EXPECT_EQ(Shown(1, "location"), "Harbour");
  EXPECT_EQ(Shown(1, "score"), "1,234,567");
  EXPECT_EQ(W("entry_1_level")->GetRawText(), "LEVEL_1_NAME");
  EXPECT_EQ(Shown(2, "pos"), "99+");
  EXPECT_EQ(W("entry_2_location")->GetRawText(), "DEFAULT_LOCATION");
  for (int r = 3; r <= 10; ++r)
    for (const char* c : {"pos", "name", "location", "score", "level"}) EXPECT_EQ(Shown(r, c), "-") << r << c;
  // An unknown mode is passed on as such.
  Run("GetHighscoreState():RefreshHighscore('endless', true)");
  EXPECT_EQ(scores.localModes.back(), -1);
}

TEST_F(HighscoreTest, NamesAndPlacesFromTheServerAreShownLiterally) {
  // The name is a real string key and the location a real variable, so any lookup or substitution
  // would show up as "looked up" or "Ann".
  lang::StrMan::Instance().Add("SERVER_NAME_KEY", new lang::StrEntry{u"looked up"});
  ui::TextVariables::Instance().Set("PLAYER", "Ann");
  scores.online = {{"SERVER_NAME_KEY", "%PLAYER%", "LEVEL_1_NAME", 1, 5}};
  Enter(true);
  Run("GetHighscoreState():RefreshHighscore('normal', false)");
  // Five updates are more than the three polls the source needs before it answers.
  for (int i = 0; i < 5; ++i) flow->Update(0.02f);
  EXPECT_EQ(Shown(1, "name"), "SERVER_NAME_KEY");
  EXPECT_EQ(Shown(1, "location"), "%PLAYER%");
  // The string table is a shared instance outside the fixture, so the test takes its entry out
  // again.
  lang::StrMan::Instance().Remove("SERVER_NAME_KEY", true);
}

TEST_F(HighscoreTest, TheOnlineTableIsPolledEachFrameBehindTheConnectingPanel) {
  scores.local = {{"Ann", "Harbour", "L", 1, 10}};
  scores.online = {{"Cy", "Reef", "L", 1, 900}, {"Di", "Bay", "L", 2, 800}};
  Enter(true);
  Run("GetHighscoreState():RefreshHighscore('timed', true)");
  Run("GetHighscoreState():RefreshHighscore('timed', false)");
  // The click returns at once: the panel shows, the table is untouched until the answer.
  EXPECT_TRUE(state->IsFetching());
  EXPECT_TRUE(Connecting());
  EXPECT_EQ(W("hs_tabs")->images[0].fileName, "hstab_1");
  EXPECT_EQ(scores.fetchMode, 1);
  // These two updates make the first two polls, both still Running, so the local row stays on
  // screen. The third update below brings the answer.
  flow->Update(0.02f);
  flow->Update(0.02f);
  EXPECT_EQ(Shown(1, "name"), "Ann");
  flow->Update(0.02f);
  EXPECT_FALSE(state->IsFetching());
  EXPECT_FALSE(Connecting());
  EXPECT_EQ(Shown(1, "name"), "Cy");
  EXPECT_EQ(Shown(2, "score"), "800");
  // The answer has two rows, so the third is filled with a dash.
  EXPECT_EQ(Shown(3, "name"), "-");
  EXPECT_EQ(Prompts(), 0);
}

TEST_F(HighscoreTest, AFailedFetchKeepsTheTableAndPromptsOnce) {
  scores.local = {{"Ann", "Harbour", "L", 1, 10}};
  Enter(true);
  Run("GetHighscoreState():RefreshHighscore('normal', true)");
  scores.answerOk = false;
  Run("GetHighscoreState():RefreshHighscore('normal', false)");
  // The failure arrives at the third poll. The three further updates show that it is reported once
  // and not again on later frames.
  for (int i = 0; i < 6; ++i) flow->Update(0.02f);
  EXPECT_EQ(Prompts(), 1);
  EXPECT_EQ(Shown(1, "name"), "Ann");
  EXPECT_FALSE(Connecting());
  // A request that cannot even start fails the same way.
  scores.startOk = false;
  Run("GetHighscoreState():RefreshHighscore('normal', false)");
  // A failed start prompts inside the call itself, with no Update needed, and takes the total from
  // 1 to 2.
  EXPECT_EQ(Prompts(), 2);
  EXPECT_FALSE(Connecting());
}

// Without a console (the scripts' prompt has nowhere to run) a fetch that fails to start or to
// finish is logged, and the screen goes on.
TEST_F(HighscoreTest, WithoutAConsoleAFailedFetchIsLogged) {
  Enter(true);
  // The console goes only after the screen has been entered. From here on Run() cannot be used, so
  // the test calls the state directly.
  console.reset();
  ASSERT_EQ(console::Console::Active(), nullptr);
  testing_support::LogCapture log;
  scores.startOk = false;
  state->RefreshHighscore("normal", false);
  EXPECT_EQ(log.Count("SERVER_CONNECTION_ERROR"), 1) << log.All();
  scores.startOk = true;
  scores.answerOk = false;
  state->RefreshHighscore("normal", false);
  // The first failure was logged by the refresh call itself; this one is logged only when polling
  // reaches the third frame, which brings the count to 2.
  for (int i = 0; i < 6; ++i) state->Update(0.02f);
  EXPECT_EQ(log.Count("SERVER_CONNECTION_ERROR"), 2) << log.All();
  EXPECT_FALSE(state->IsFetching());
}

TEST_F(HighscoreTest, AReplyAfterThePlayerLeftShowsAndPromptsNothing) {
  scores.answerOk = false;
  Enter(true);
  Run("GetHighscoreState():RefreshHighscore('normal', false)");
  // The player leaves before a single poll has been made, so the fetch is still running and has to
  // be cancelled by the exit.
  Go("menu");
  EXPECT_EQ(scores.cancels, 1);
  EXPECT_FALSE(Connecting());
  // Enough frames for the failure to have arrived if the screen were still polling; a prompt would
  // then appear over the menu.
  for (int i = 0; i < 6; ++i) flow->Update(0.02f);
  EXPECT_EQ(Prompts(), 0);
  EXPECT_FALSE(state->IsFetching());
}

TEST_F(HighscoreTest, TheSamplePanelsHaveEveryRowAndTab) {
  for (const char* file : {"ui/highscore.ui", "ui/connecting.ui"}) Write(file, testing_support::SampleFile(file));
  // The panel built from the small test layout is removed first, so that the checks below look at
  // the sample layout.
  ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("highscore"));
  ui::GetUIMan().Tick(0.0f);
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/highscore.ui");
  ASSERT_NE(panel, nullptr);
  for (int r = 1; r <= 10; ++r)
    for (const char* c : {"_pos", "_name", "_location", "_score", "_level"})
      EXPECT_NE(FindInPanel(panel, "entry_" + std::to_string(r) + c), nullptr) << r << c;
  for (const char* name : {"hs_tabs", "btn_local", "btn_global"}) EXPECT_NE(FindInPanel(panel, name), nullptr) << name;
  EXPECT_NE(ui::GetUIMan().AddPanel("ui/connecting.ui"), nullptr);
}

TEST_F(HighscoreTest, WithoutItsPanelTheScreenStillWorks) {
  ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("highscore"));
  ui::GetUIMan().Tick(0.0f);
  testing_support::LogCapture log;
  // This state is built on the stack and never given to the flow, so the test makes the OnEnter
  // and Update calls that the flow would normally make.
  VDAHighscoreState bare(&camera, "ui/no_such_screen.ui", "", "", &scores);
  SetUploadHighScore(true);
  EXPECT_TRUE(bare.OnEnter());
  EXPECT_TRUE(log.Contains("no panel highscore"));
  scores.local = {{"Ann", "Harbour", "L", 1, 10}};
  bare.RefreshHighscore("normal", true);
  bare.RefreshHighscore("normal", false);
  // The fetch must run to its end even with no widgets to fill: the third of these updates gets
  // the answer and ends the fetching.
  for (int i = 0; i < 5; ++i) bare.Update(0.02f);
  EXPECT_FALSE(bare.IsFetching());
}

}  // namespace
}  // namespace screens_test
