// The island's frame: the clock, the order of the update, day ends, pause, and the camera.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/game_mode.h"
#include "game/world/critter.h"
#include "game/world/glade_living.h"
#include "game/world/trash.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"
#include "tests/game/world/quiet_advisor.h"

namespace island_test {
namespace {

// Checks what a call of the island's Update does by putting recording objects in place of the HUD,
// the advisor, the living parts, the game mode, the window and the buildings, then reading back
// who was called and when. The recorders append short texts to one static journal, which SetUp and
// Frame clear, so an expected list also fixes the order of the calls. Tests that need another
// clock write new constants first and then make the island again. The camera tests call
// UpdateCamera directly, and the last test hashes a sample level after equal runs to show that
// they end alike.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
void Note(const std::string& s) { Journal().push_back(s); }
// Scripts the island wants to run arrive here as text while this is the script sink. The prefix
// keeps them apart from the calls on the recorders.
void NoteScript(const std::string& s) { Note("script:" + s); }

// A building that only records what the island calls.
class RecBuilding : public VDABuilding {
 public:
  RecBuilding(VDAGlade* island, std::string tag) : VDABuilding(island), tag_(std::move(tag)) {}
  void Update(float) override { Note(tag_ + ".update"); }
  // The tick is also counted, so that tests over many frames can compare a number instead of
  // searching the journal. The base class's own work is not called from any of these overrides.
  void OnTimeUnit() override { Note(tag_ + ".tick"); ++ticks; }
  void OnNewDay() override { Note(tag_ + ".day"); }
  void OnPause() override { Note(tag_ + ".pause"); }
  void OnResume() override { Note(tag_ + ".resume"); }
  int ticks = 0;

 private:
  std::string tag_;
};

class RecLiving : public IslandLiving {
 public:
  void UpdateCritters(float) override { Note("critters"); }
  void UpdateTrash(float) override { Note("trash"); }
  void UpdateWildlifeBodies(float) override { Note("wildlife"); }
  void UpdateWildlifeManager(float) override { Note("wildlifeManager"); }
  void Pause() override { Note("living.pause"); }
  void Resume() override { Note("living.resume"); }
  int32_t CheckOverpopulation(int32_t) override { Note("overpopulation"); return 0; }
  void RenderWildlife(const math::Vec2&) override {}
};

// Notes the calls whose order matters and stays silent for the summary and for drawing. The public
// fields let a test open a panel or put the HUD under the pointer between two frames.
class RecHud : public IslandFrameHud {
 public:
  void SetResourceCounts(int32_t, int32_t) override { Note("hud.counts"); }
  void Update(float) override { Note("hud.update"); }
  bool IsBlocking() const override { return blocking; }
  bool IsPointerOver(const math::Vec2& point) const override {
    // Screen positions run from 0 to 1, so the default overRight of 2 covers the whole screen once
    // over is set. With 0.5 a point at x 0.25 is over the HUD and one at 0.5 is not.
    return over && point.x < overRight;
  }
  bool HasFreeEventSlot() const override { return true; }
  void ShowScrollArrows(bool, bool, bool, bool) override { Note("hud.arrows"); }
  void SetDayTransition(bool on) override { Note(on ? "hud.dayOn" : "hud.dayOff"); }
  void SetSpeedButton(const std::string& up, const std::string&, const std::string&, const std::string& click) override {
    // Only the resting picture and the click script are kept; the two names between them are
    // dropped and cannot be checked through the journal.
    Note("hud.speed:" + up + ":" + click);
  }
  void PushVictoryPopup() override { Note("hud.victory"); }
  void PushStageSummary(int32_t) override {}
  void Render() override {}
  bool blocking = false;
  bool over = false;                    // the HUD stands under the pointer left of overRight
  float overRight = 2.0f;
};

class RecAdvisor : public island_test::QuietAdvisor {
 public:
  bool IsBlocking() const override { return false; }
  void Update(float) override { Note("advisor"); }
  void FlushAndShowStageIntro(int32_t stage) override { Note("advisor.stage" + std::to_string(stage)); }
};

class RecWindow : public IslandWindow {
 public:
  bool HasFocus() const override { return focus; }
  bool IsFullScreen() const override { return false; }
  bool IsPointerInside() const override { return true; }
  bool IsHelpPopupOpen() const override { return false; }
  bool IsScoreRequestRunning() const override { return false; }
  bool focus = true;
};

class RecNotices : public NoticeSink {
 public:
  void PostNotice(const std::string& kind, const std::string& text, const std::string&, const std::string&,
                  const std::string&) override {
    Note("notice:" + kind + ":" + text);
  }
  bool TakeNoticeAt(const math::Vec2&, bool) override { return false; }
};

// Stands in for both kinds of mode: the flag given at construction is what OnDayEnd answers, so
// one class covers a mode that handles the day's end and one that leaves it alone.
class RecMode : public VDAGameMode {
 public:
  explicit RecMode(bool handlesDay) : VDAGameMode(nullptr, kModeTimeless), handles_(handlesDay) {}
  void Update(float) override { Note("mode.update"); }
  bool OnDayEnd() override {
    Note("mode.dayEnd");
    return handles_;
  }

 private:
  bool handles_;
};

class IslandFrameTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    // Cleared after the base SetUp. The journal is static and would otherwise still hold the calls
    // of the test before.
    Journal().clear();
    econ::SetScriptSink(&NoteScript);
    // The mouse manager is shared by all tests. The middle of the screen lies outside the scroll
    // margins, so frames do not move the camera unless a test asks for it.
    input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
  }
  void TearDown() override {
    // The sink goes before the island is destroyed, so nothing that happens during the teardown is
    // written to the journal.
    econ::SetScriptSink(nullptr);
    input::KeyboardManager::Instance().Reset();
    IslandTest::TearDown();
  }
  // Replaces the clock's constants and drops those already loaded. The tests that use it make the
  // island again afterwards, so that its clock runs on the new values from the start.
  void Clock(int32_t timeUnit, int32_t dayUnits) {
    WriteFile("info/constants.lua", "Constants = { { Name = 'TimeUnit', Value = " + std::to_string(timeUnit) +
                                        " }, { Name = 'DayUnits', Value = " + std::to_string(dayUnits) + " } }");
    DestroyConstants();
  }
  RecBuilding* AddRec(const std::string& tag, int32_t x) {
    auto b = std::make_unique<RecBuilding>(island.get(), tag);
    b->SetPosition(x, 30);
    // The island owns the building. The returned pointer ends with that island, so it has to be
    // taken again whenever a test makes a new one. The cast holds because AddBuilding is given a
    // RecBuilding just above.
    return static_cast<RecBuilding*>(island->AddBuilding(std::move(b)));
  }
  std::vector<std::string> Frame(float dt) {
    // Clearing first leaves exactly one frame in the result, which is a copy and survives the next
    // clearing.
    Journal().clear();
    island->Update(dt);
    return Journal();
  }
};

TEST_F(IslandFrameTest, ClockTable) {
  struct Case {
    const char* what;
    int32_t speed;
    float dt;
    int frames;
    int32_t timeUnit, dayUnits;
    int ticks, units, day;
    bool frozen;
  };
  // The frame time 0.0625 is a power of two, so the sums carry no rounding error. Speed 2 is real
  // time, 4 is four times and 1 is half: 40 frames are 2.5 s, which gives 2 ticks at speed 2 and 1
  // at speed 1. At speed 4, 20 frames make 5 s, just at the edge of a fifth unit, and the row
  // expects 4. With a day of two units those 4 ticks become 2 days and the count of units returns
  // to 0.
  const Case cases[] = {
      {"fast: a unit every 4 frames of 0.25 s", 4, 0.0625f, 20, 1, 100, 4, 4, 0, false},
      {"normal speed", 2, 0.0625f, 40, 1, 100, 2, 2, 0, false},
      {"half speed", 1, 0.0625f, 40, 1, 100, 1, 1, 0, false},
      {"speed 0 stands", 0, 0.0625f, 40, 1, 100, 0, 0, 0, false},
      {"unknown speed counts as normal", 9, 0.0625f, 40, 1, 100, 2, 2, 0, false},
      {"a huge frame is one capped frame", 4, 50.0f, 9, 1, 100, 3, 3, 0, false},
      {"a negative frame is no time", 4, -3.0f, 30, 1, 100, 0, 0, 0, false},
      {"a day of two units", 4, 0.0625f, 20, 1, 2, 4, 0, 2, false},
      {"the day ends on its tick frame", 4, 0.0625f, 10, 1, 2, 2, 0, 1, false},
      {"frozen under the editor", 4, 0.0625f, 20, 1, 100, 0, 0, 0, true},
      {"no TimeUnit: no ticks", 4, 0.0625f, 20, 0, 2, 0, 0, 0, false},
      {"no DayUnits: no day ends", 4, 0.0625f, 20, 1, 0, 4, 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clock(c.timeUnit, c.dayUnits);
    // Each row needs an island of its own, since time, units and day would otherwise carry over
    // from the row before.
    island = std::make_unique<VDAGlade>();
    RecBuilding* b = AddRec("b", 10);
    island->SetGameSpeed(c.speed);
    island->SetEditorOpen(c.frozen);
    for (int i = 0; i < c.frames; ++i) island->Update(c.dt);
    EXPECT_EQ(b->ticks, c.ticks);
    EXPECT_EQ(island->UnitsToday(), c.units);
    EXPECT_EQ(island->Day(), c.day);
    EXPECT_GE(island->GetTimeOfDay(), 0.0f);
  }
}

TEST_F(IslandFrameTest, MissingClockConstantsAreLoggedOnce) {
  Clock(0, 0);
  island = std::make_unique<VDAGlade>();
  RecNotices notices;
  island->Hooks().notices = &notices;
  for (int i = 0; i < 30; ++i) island->Update(0.05f);
  // Thirty frames meet the missing constants and still leave one entry in the log, so the warning
  // must not be repeated each frame.
  EXPECT_EQ(log().Count("the island's clock stands still"), 1);
  EXPECT_EQ(island->Day(), 0);
  // The notices are hooked to the journal, so an empty one also shows that no new day was
  // announced. The message after the check is only evaluated when it fails, and then front() has
  // something to return.
  EXPECT_TRUE(Journal().empty()) << Journal().front();
}

TEST_F(IslandFrameTest, FrameTimerDrivenFramesNeverGiveMoreThanOneTick) {
  Clock(1, 100);
  island = std::make_unique<VDAGlade>();
  RecBuilding* b = AddRec("b", 10);
  island->SetGameSpeed(4);
  // A clock that stalls for minutes, runs backwards and jumps: each frame stays within the cap.
  const double steps[] = {0.0, 0.05, 300.0, 299.0, 299.0, 1e9, 1e9 + 0.01};
  size_t at = 0;
  // Set before the timer is made, so the timer never sees the real clock. The lambda reads the
  // loop index by reference and holds the last value should the index run past the end.
  util::FrameTimer::SetClock([&] { return steps[std::min(at, std::size(steps) - 1)]; });
  util::FrameTimer timer;
  for (at = 0; at < std::size(steps); ++at) {
    timer.Update();
    const int before = b->ticks;
    island->Update(timer.frameTime);
    // At speed 4 with a unit of 1 s, a frame of 0.25 s already fills a unit. The jump from 0.05 to
    // 300 may therefore not reach the island at full length.
    EXPECT_LE(b->ticks - before, 1);
    EXPECT_GE(island->GetTimeOfDay(), 0.0f);
  }
  // The clock refers to locals of this test and must be taken out before they go.
  util::FrameTimer::SetClock(nullptr);
}

TEST_F(IslandFrameTest, UpdateRunsEveryStepInOrder) {
  Clock(1, 100);
  island = std::make_unique<VDAGlade>();
  RecLiving living;
  RecHud hud;
  RecAdvisor advisor;
  island->FrameHooks() = IslandFrameHooks{&hud, &advisor, nullptr, &living, nullptr};
  island->SetGameMode(std::make_unique<RecMode>(false));
  AddRec("b0", 10);
  AddRec("b1", 20);
  island->SetGameSpeed(4);
  // Buildings update from last to first, b1 before b0. With 0.1 s frames at speed 4 the time reads
  // 0.4, 0.8 and 1.2, so the first two frames have no tick and the third does.
  const std::vector<std::string> plain = {"hud.counts", "hud.update", "mode.update", "hud.arrows", "critters",
                                          "b1.update",  "b0.update",  "trash",       "wildlife",   "advisor",
                                          "wildlifeManager"};
  EXPECT_EQ(Frame(0.1f), plain);
  EXPECT_EQ(Frame(0.1f), plain);
  // A building's tick follows its own update directly; there is no second pass over the buildings
  // for the ticks.
  const std::vector<std::string> tick = {"hud.counts", "hud.update", "mode.update", "hud.arrows", "critters",
                                         "b1.update",  "b1.tick",    "b0.update",   "b0.tick",    "trash",
                                         "wildlife",   "advisor",    "wildlifeManager"};
  EXPECT_EQ(Frame(0.1f), tick);
  // A panel opens: the objects pause (buildings first to last), only the trash goes on.
  hud.blocking = true;
  EXPECT_EQ(Frame(0.1f), (std::vector<std::string>{"hud.counts", "hud.update", "b0.pause", "b1.pause", "living.pause",
                                                     "hud.arrows", "trash"}));
  // The second frame under the panel notes no pause, since only the change is passed on. The mode,
  // the critters, the buildings, the wildlife and the advisor stand still for as long as the panel
  // is open.
  EXPECT_EQ(Frame(0.1f), (std::vector<std::string>{"hud.counts", "hud.update", "hud.arrows", "trash"}));
  hud.blocking = false;
  const std::vector<std::string> resumed = Frame(0.1f);
  // Guards the range below, which would run past the end of a shorter list. The comparison stops
  // after the resume calls, which have to come before the mode and the objects run again.
  ASSERT_GE(resumed.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(resumed.begin(), resumed.begin() + 5),
            (std::vector<std::string>{"hud.counts", "hud.update", "b0.resume", "b1.resume", "living.resume"}));
}

// The game screen's own pause holds the island from outside, with no frames run meanwhile: its
// objects pause and resume once, whether or not a panel paused the island already. Neither pause
// lets the other resume what it still holds.
TEST_F(IslandFrameTest, AHoldFromOutsidePausesTheObjectsOnceBesideTheIslandsOwnPause) {
  // A unit of 100 s is far beyond these few frames, so no tick gets into the lists.
  Clock(100, 100);
  island = std::make_unique<VDAGlade>();
  RecLiving living;
  RecHud hud;
  island->FrameHooks() = IslandFrameHooks{&hud, nullptr, nullptr, &living, nullptr};
  AddRec("b", 10);
  const std::vector<std::string> paused = {"b.pause", "living.pause"};
  const std::vector<std::string> resumed = {"b.resume", "living.resume"};
  // Returns only what SetHeld itself caused, because no frame runs between the clearing and the
  // copy.
  auto held = [&](bool on) {
    Journal().clear();
    island->SetHeld(on);
    return Journal();
  };
  // Keeps the pause and resume calls and drops the rest of the frame, so the checks do not depend
  // on which parts update.
  auto edges = [](const std::vector<std::string>& frame) {
    std::vector<std::string> out;
    for (const std::string& s : frame)
      if (s.find(".pause") != std::string::npos || s.find(".resume") != std::string::npos) out.push_back(s);
    return out;
  };

  // Held while running, and held again: one pause; let go: one resume.
  Frame(0.1f);
  EXPECT_EQ(held(true), paused);
  EXPECT_TRUE(held(true).empty());
  EXPECT_EQ(held(false), resumed);
  EXPECT_TRUE(held(false).empty());
  EXPECT_TRUE(edges(Frame(0.1f)).empty());

  // Under a panel the objects are paused already: holding and letting go leave them to the panel,
  // whose closing resumes them.
  hud.blocking = true;
  EXPECT_EQ(edges(Frame(0.1f)), paused);
  EXPECT_TRUE(held(true).empty());
  EXPECT_TRUE(held(false).empty());
  EXPECT_TRUE(edges(Frame(0.1f)).empty());
  hud.blocking = false;
  EXPECT_EQ(edges(Frame(0.1f)), resumed);
  // The hooks point at locals of this body, while the island lives on until TearDown.
  island->FrameHooks() = IslandFrameHooks{};
}

// The running game's living parts: the island's critters and litter run in its frame and pause
// and resume with it, critters before litter.
TEST_F(IslandFrameTest, TheLivingPartsRunAndPauseTheCrittersAndLitter) {
  class RecCritter : public VDACritter {
   public:
    using VDACritter::VDACritter;
    void Update(float) override { Note("critter.update"); }
    void OnPause() override { Note("critter.pause"); }
    void OnResume() override { Note("critter.resume"); }
  };
  class RecTrash : public VDATrash {
   public:
    using VDATrash::VDATrash;
    void Update(float) override { Note("trash.update"); }
    void OnPause() override { Note("trash.pause"); }
    void OnResume() override { Note("trash.resume"); }
  };
  Clock(100, 100);
  island = std::make_unique<VDAGlade>();
  // Made after the island it refers to and gone before it. The test hooks up nothing but the HUD
  // by hand.
  GladeLiving living(*island);
  RecHud hud;
  island->FrameHooks().hud = &hud;
  AddRec("b", 10);
  island->AddCritter(std::make_unique<RecCritter>(island.get()));
  ASSERT_NE(island->AddTrash(std::make_unique<RecTrash>(island.get()), 3, 3), nullptr);
  // Searching backwards from position 0 finds a text only at the very start, so this is a test for
  // the prefix. HUD calls fall away and the order of the others is kept.
  auto only = [](const std::vector<std::string>& frame) {
    std::vector<std::string> out;
    for (const std::string& s : frame)
      if (s.rfind("critter.", 0) == 0 || s.rfind("trash.", 0) == 0 || s.rfind("b.", 0) == 0) out.push_back(s);
    return out;
  };
  EXPECT_EQ(only(Frame(0.1f)), (std::vector<std::string>{"critter.update", "b.update", "trash.update"}));
  hud.blocking = true;
  // The litter is told to pause and still updates in the same frame and in those after it, unlike
  // the critter and the building.
  EXPECT_EQ(only(Frame(0.1f)), (std::vector<std::string>{"b.pause", "critter.pause", "trash.pause", "trash.update"}));
  EXPECT_EQ(only(Frame(0.1f)), (std::vector<std::string>{"trash.update"}));
  hud.blocking = false;
  EXPECT_EQ(only(Frame(0.1f)), (std::vector<std::string>{"b.resume", "critter.resume", "trash.resume", "critter.update",
                                                         "b.update", "trash.update"}));
  island->FrameHooks().hud = nullptr;
}

TEST_F(IslandFrameTest, DayEndAdvancesTheDayInEveryMode) {
  for (bool handles : {false, true}) {
    SCOPED_TRACE(handles ? "the mode handles the day end" : "plain day end");
    // With one unit to a day the first tick also ends the day. Three frames of 0.1 s at speed 4
    // make 1.2 s, which is one tick and so one day.
    Clock(1, 1);
    island = std::make_unique<VDAGlade>();
    RecNotices notices;
    RecHud hud;
    island->Hooks().notices = &notices;
    island->FrameHooks().hud = &hud;
    island->SetGameMode(std::make_unique<RecMode>(handles));
    AddRec("b", 10);
    island->SetGameSpeed(4);
    for (int i = 0; i < 3; ++i) island->Update(0.1f);
    const std::vector<std::string>& j = Journal();
    // Gives the place of the first match, or the size of the journal if there is none. An absent
    // entry therefore counts as later than every present one.
    auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
    ASSERT_LT(at("mode.dayEnd"), static_cast<long>(j.size()));
    EXPECT_LT(at("b.day"), at("mode.dayEnd"));
    EXPECT_LT(at("hud.dayOn"), at("mode.dayEnd"));
    EXPECT_LT(at("notice:info:NEW_DAY_P%2"), at("hud.dayOff"));
    // The day moves on by one whatever the mode answered to OnDayEnd.
    EXPECT_EQ(island->Day(), 1);
    EXPECT_EQ(island->UnitsToday(), 0);
    island->Hooks().notices = nullptr;
    island->FrameHooks().hud = nullptr;
  }
}

TEST_F(IslandFrameTest, StartNewDayFromAScriptKeepsTheTimeOfDay) {
  // A day of 100 units of 10 s cannot end within 40 short frames, so the only new day is the one
  // started by hand.
  Clock(10, 100);
  island = std::make_unique<VDAGlade>();
  for (int i = 0; i < 40; ++i) island->Update(0.1f);
  const float time = island->GetTimeOfDay();
  EXPECT_GT(time, 3.0f);
  island->StartNewDay();
  EXPECT_EQ(island->Day(), 1);
  EXPECT_FLOAT_EQ(island->GetTimeOfDay(), time);
}

TEST_F(IslandFrameTest, LosingTheFocusShowsThePauseMenuUntilTheLevelIsComplete) {
  Clock(1, 100);
  island = std::make_unique<VDAGlade>();
  // Headless: no window, counted as focused.
  island->Update(0.05f);
  EXPECT_TRUE(Journal().empty());
  RecWindow window;
  island->FrameHooks().window = &window;
  window.focus = false;
  island->Update(0.05f);
  island->Update(0.05f);
  // The menu is asked for in each frame without focus, not just when the focus is lost.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"script:ShowPauseMenu()", "script:ShowPauseMenu()"}));
  Journal().clear();
  island->OnLevelComplete("");
  island->Update(0.05f);
  // Counts this one script instead of expecting an empty journal, since completing the level may
  // note other calls.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "script:ShowPauseMenu()"), 0);
}

TEST_F(IslandFrameTest, SpeedButtonOffersTheOtherSpeed) {
  RecHud hud;
  island->FrameHooks().hud = &hud;
  island->ToggleGameSpeed();
  EXPECT_EQ(island->GetGameSpeed(), 4);
  island->ToggleGameSpeed();
  EXPECT_EQ(island->GetGameSpeed(), 2);
  // An unknown speed falls back to normal, and the button is set again although the speed did not
  // change. That is why four calls leave four entries below.
  island->SetGameSpeed(7);
  EXPECT_EQ(island->GetGameSpeed(), 2);
  island->StopLevel(2);  // the stage summary's way on, under its other name
  // The picture names the speed a click leads to: after switching to 4 the button shows the normal
  // one.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"hud.speed:btn_normal_up:GetGlade():ToggleGameSpeed()",
                                                  "hud.speed:btn_fourtimes_up:GetGlade():ToggleGameSpeed()",
                                                  "hud.speed:btn_fourtimes_up:GetGlade():ToggleGameSpeed()",
                                                  "hud.speed:btn_fourtimes_up:GetGlade():ToggleGameSpeed()"}));
}

TEST_F(IslandFrameTest, SummaryRunsTheWinScriptElseTheNextLevel) {
  island->OnLevelComplete("level_2");
  island->OnLevelSummaryComplete();
  // The sink only records the script, so no level is started. The level name has to arrive in
  // quotes as a Lua string.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"script:StartNextLevel(\"level_2\")"}));
  Journal().clear();
  island->OnLevelComplete("");
  island->OnLevelSummaryComplete();
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(log().Contains("no valid NextLevel"));
}

// Camera ---------------------------------------------------------------------------------------

TEST_F(IslandFrameTest, CameraTable) {
  struct Case {
    const char* what;
    math::Vec2 mouse;
    int key;  // 0 none
    math::Vec2 start;
    float seconds;
    math::Vec2 expect;
    std::array<bool, 4> edges;
  };
  const float margin = 32.0f / 800.0f;
  // Camera positions count in screens and the edges are left, right, up and down. Half a second at
  // 0.8 screens a second moves 0.4, so 1.0 becomes 0.6. Halfway into the margin the speed is 0.4
  // and the move 0.2. From 1.9 a full second would reach 2.7 and is held at 2, with the edge flag
  // still set.
  const Case cases[] = {
      {"middle: still", {0.5f, 0.5f}, 0, {1.0f, 1.0f}, 0.5f, {1.0f, 1.0f}, {false, false, false, false}},
      {"at the left border: 0.8 screens a second", {0.0f, 0.5f}, 0, {1.0f, 1.0f}, 0.5f, {0.6f, 1.0f},
       {true, false, false, false}},
      {"halfway into the right margin: half speed", {1.0f - margin * 0.5f, 0.5f}, 0, {1.0f, 1.0f}, 0.5f,
       {1.2f, 1.0f}, {false, true, false, false}},
      {"arrow key down", {0.5f, 0.5f}, input::key::Down, {1.0f, 1.0f}, 0.5f, {1.0f, 1.4f},
       {false, false, false, true}},
      {"edge wins over a key on its axis", {0.0f, 0.5f}, input::key::Right, {1.0f, 1.0f}, 0.5f, {0.6f, 1.0f},
       {true, false, false, false}},
      {"clamped at the map's corner", {0.0f, 0.0f}, 0, {0.1f, 0.1f}, 1.0f, {0.0f, 0.0f},
       {true, false, true, false}},
      {"clamped at 2", {0.5f, 0.5f}, input::key::Right, {1.9f, 1.0f}, 1.0f, {2.0f, 1.0f},
       {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    island->SetCameraPosition(c.start);
    island->SetMousePosition(c.mouse);
    // A key pressed for one row would stay down in the next, because the keyboard manager is
    // shared.
    input::KeyboardManager::Instance().Reset();
    if (c.key) input::KeyboardManager::Instance().OnKeyDown(c.key);
    const int steps = static_cast<int>(c.seconds / 0.0625f);
    for (int i = 0; i < steps; ++i) island->UpdateCamera(0.0625f);
    EXPECT_NEAR(island->CameraPosition().x, c.expect.x, 1e-3f);
    EXPECT_NEAR(island->CameraPosition().y, c.expect.y, 1e-3f);
    EXPECT_EQ(island->EdgeFlags(), c.edges);
    EXPECT_GE(island->CameraPosition().x, 0.0f);
    EXPECT_LE(island->CameraPosition().x, 2.0f);
  }
}

TEST_F(IslandFrameTest, TheHudUnderThePointerKeepsTheEdgesFromScrollingButNotTheKeys) {
  RecHud hud;
  hud.over = true;
  hud.overRight = 0.5f;  // a bar down the left half
  island->FrameHooks().hud = &hud;
  struct Case {
    const char* what;
    math::Vec2 mouse;
    int key;
    float expectX;
    std::array<bool, 4> edges;
  };
  // Eight frames of 0.0625 s are half a second, so a full-speed scroll moves 0.4 from 1.0. The HUD
  // ends at 0.5, which puts the left edge and the top edge at 0.25 over it and leaves the right
  // edge free.
  const Case cases[] = {
      {"left edge over the HUD: still", {0.0f, 0.5f}, 0, 1.0f, {false, false, false, false}},
      {"left edge over the HUD, arrow right: the key scrolls", {0.0f, 0.5f}, input::key::Right, 1.4f,
       {false, true, false, false}},
      {"right edge beside the HUD: scrolls", {1.0f, 0.5f}, 0, 1.4f, {false, true, false, false}},
      {"top edge over the HUD: still", {0.25f, 0.0f}, 0, 1.0f, {false, false, false, false}},
      {"middle over the HUD, arrow left: the key scrolls", {0.25f, 0.5f}, input::key::Left, 0.6f,
       {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    island->SetCameraPosition({1.0f, 1.0f});
    island->SetMousePosition(c.mouse);
    input::KeyboardManager::Instance().Reset();
    if (c.key) input::KeyboardManager::Instance().OnKeyDown(c.key);
    for (int i = 0; i < 8; ++i) island->UpdateCamera(0.0625f);
    EXPECT_NEAR(island->CameraPosition().x, c.expectX, 1e-3f);
    EXPECT_NEAR(island->CameraPosition().y, 1.0f, 1e-3f);
    EXPECT_EQ(island->EdgeFlags(), c.edges);
  }
  input::KeyboardManager::Instance().Reset();
}

TEST_F(IslandFrameTest, ScrollingStopsAndSnapsWhileAPanelIsOpen) {
  RecHud hud;
  island->FrameHooks().hud = &hud;
  island->SetCameraPosition({1.0f, 1.0f});
  island->SetMousePosition({0.0f, 0.5f});
  for (int i = 0; i < 3; ++i) island->UpdateCamera(0.05f);
  hud.blocking = true;
  island->UpdateCamera(0.05f);
  // Taken after the first frame under the panel, which may still snap the camera. From then on it
  // must not move, although the pointer stays at the left edge.
  const math::Vec2 rest = island->CameraPosition();
  island->UpdateCamera(0.05f);
  EXPECT_EQ(island->CameraPosition().x, rest.x);
  EXPECT_EQ(island->ScrollTarget().x, rest.x);
  // Snapped to whole pixels once the scrolling stopped.
  EXPECT_FLOAT_EQ(rest.x * 800.0f, std::floor(rest.x * 800.0f + 0.5f));
}

TEST_F(IslandFrameTest, GlideCentresATileAndWaitsForPopups) {
  RecHud hud;
  island->FrameHooks().hud = &hud;
  island->SetCameraPosition({0.0f, 0.0f});
  island->CenterOnTile(40, 30);
  const math::Vec2 tile = island->TileToWorld(40, 30);
  // The camera is the upper left corner of the view. Half a tile leads to the tile's centre, and
  // taking off half a screen puts that centre in the middle.
  const math::Vec2 goal(tile.x + island->TileSize().x * 0.5f - 0.5f, tile.y + island->TileSize().y * 0.5f - 0.5f);
  hud.blocking = true;
  island->SetMousePosition({0.5f, 0.5f});
  for (int i = 0; i < 10; ++i) island->UpdateCamera(0.1f);
  EXPECT_EQ(island->CameraPosition().x, 0.0f);
  // The glide is only held back by the panel; its target is kept and reached after the panel
  // closes.
  EXPECT_TRUE(island->IsGliding());
  hud.blocking = false;
  // The limit of 60 frames turns a glide that never arrives into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 60 && island->IsGliding(); ++i) island->UpdateCamera(0.1f);
  EXPECT_FALSE(island->IsGliding());
  const math::Vec2 snapped = VDAGlade::SnapToPixel(goal);
  EXPECT_FLOAT_EQ(island->CameraPosition().x, snapped.x);
  EXPECT_FLOAT_EQ(island->CameraPosition().y, snapped.y);
  // A target beyond the map is held to it.
  island->SetCameraTarget({5.0f, -1.0f});
  for (int i = 0; i < 80 && island->IsGliding(); ++i) island->UpdateCamera(0.1f);
  EXPECT_FLOAT_EQ(island->CameraPosition().x, 2.0f);
  EXPECT_FLOAT_EQ(island->CameraPosition().y, 0.0f);
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

class SampleFrameTest : public SampleLevelTest {
 protected:
  // Loads the sample level, starts a cabin on the first free spot above a road, runs the frames and hashes
  // the tiles, the objects and the totals.
  uint64_t Run(int frames, float dt) {
    // Seeds and island are set afresh on each call, so a run depends on nothing but its number of
    // frames and their length.
    num::FixStartSeed(11);
    std::srand(11);
    island = std::make_unique<VDAGlade>();
    EXPECT_TRUE(island->Load("maps/level_1.lua"));
    GetResource().SetResourceC("Gold", 5000);
    std::unique_ptr<VDABuilding> cabin = CreateBuilding("Cabin", island.get());
    bool placed = false;
    for (int32_t y = 0; y < island->GridHeight() && !placed; ++y)
      for (int32_t x = 0; x < island->GridWidth() && !placed; ++x)
        if (cabin->CanBuildOnTile(x, y, false) && cabin->CanBuildOnTile(x + 1, y + 1, false) &&
            cabin->CanBuildOnTile(x + 1, y, false) && cabin->CanBuildOnTile(x, y + 1, false) &&
            island->GetTile(x, y + 2) && island->GetTile(x, y + 2)->kind == kTileRoad) {
          cabin->SetPosition(x, y);
          placed = true;
        }
    EXPECT_TRUE(placed);
    island->AddBuilding(std::move(cabin))->StartConstruction(false);
    island->SetGameSpeed(4);
    for (int i = 0; i < frames; ++i) island->Update(dt);
    uint64_t h = 1469598103934665603ull;
    // Each value is mixed in by xor and then a multiplication, so the hash depends on the order as
    // well as the values. The same buildings in another order give another result.
    auto mix = [&h](int64_t v) {
      h ^= static_cast<uint64_t>(v);
      h *= 1099511628211ull;
    };
    for (int32_t y = 0; y < island->GridHeight(); ++y)
      for (int32_t x = 0; x < island->GridWidth(); ++x) mix(island->GetTile(x, y)->kind);
    for (const VDABuilding* b : island->Buildings()) {
      for (char c : b->name) mix(c);
      mix(b->tileX);
      mix(b->tileY);
      mix(b->constructing);
      mix(b->working);
      mix(b->WorkerCount());
      // Times go in as whole thousandths, because the hash takes integers and casting the plain
      // seconds would hide small differences.
      mix(static_cast<int64_t>(b->progress.remaining * 1000.0f));
    }
    for (int32_t v : {island->population, island->capacity, island->funTotal, island->ecoTotal, island->popularity,
                      island->Day(), island->UnitsToday(), GetResource().GetResourceC("Gold")})
      mix(v);
    mix(static_cast<int64_t>(island->GetTimeOfDay() * 1000.0f));
    return h;
  }
};

TEST_F(SampleFrameTest, TwoRunsWithTheSameSeedAndFrameTimeEndAlike) {
  const uint64_t first = Run(400, 0.05f);
  // Read before the second run, which replaces the island.
  const int32_t units = island->UnitsToday() + island->Day() * 12;
  EXPECT_GT(units, 3) << "time must have passed";
  const uint64_t second = Run(400, 0.05f);
  EXPECT_EQ(first, second);
  // One more frame of 0.05 s at speed 4 moves the time of day by 0.2 s, or 200 of the thousandths
  // that go into the hash.
  EXPECT_NE(first, Run(401, 0.05f)) << "the hash must see the frames";
}

}  // namespace
}  // namespace island_test
