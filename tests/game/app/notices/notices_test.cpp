// The first island's fire as a new player meets it, by clicks alone: the café catches fire while
// the first stage is built, and its slot stands below the advisor's popup and beside the panel of
// the stall just placed rather than under either, so its button sends the guards; left to burn, the
// café's loss is one notice, and that notice answers a click while the HUD's Pause holds the island.
// The hotel's fire, at the far end of the road from the guards' lodge, is put out when the player
// answers it with 11 s left, and its slot stands clear of the goal list and details left open over
// it. On Coral Bay the notices stand clear of the strip the harvest goal has the player till.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/profile_records.h"
#include "game/economy/profile_store.h"
#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "notices";

// Palm Cove from the main menu: the first stage's cabin and kitchen, then the second stage's
// cabins and ice stalls. The café catches fire meanwhile (the seed decides it). Its slot's own place
// over the café lies under the advisor's popup, which shows the second stage's intro until about
// frame 420; the popup sends the slot down below it, into the rows where the first stall's panel
// is open from about frame 396 to 402.
InputSteps FirstIsland() {
  InputSteps s;
  s.Click(3, 512, 238);
  s.Click(7, 512, 238);
  int f = s.Place(30, 1, {{305, 500}}, 1);
  s.Place(f + 5, 4, {{210, 500}}, 5);
  s.Click(250, 512, 669);
  f = s.Place(276, 1, {{420, 272}, {300, 272}, {700, 272}}, 12);
  f = s.Place(f + 4, 5, {{285, 615}, {215, 630}, {470, 272}}, 9);
  s.Place(f + 4, 5, {{215, 630}, {285, 615}, {470, 272}}, 9);
  return s;
}

constexpr int kFrames = 640;

class Notices : public GameRunTest {
 protected:
  Notices() : GameRunTest("notices") {}

  std::string Play(const std::string& run, const InputSteps& steps) {
    return PlayScripted(PrepareRunFolder(root, run, kSaveFile, steps.Text()), kFrames, 7, "0.1");
  }
};

size_t Count(const std::string& log, const std::string& text) {
  size_t n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// The seed's fire at the café is answered by a click on its slot's button wherever the slot had to
// go to be clicked: below the advisor's popup and left of the first stall's open panel, and, with
// no panel open while the second stage's cabin is placed, right below the popup over the café's
// roof (between two of the cabin's tries). A slot left under the popup or the panel would have its
// clicks taken by them.
TEST_F(Notices, AFireUnderAnOpenPanelOrTheAdvisorsPopupIsAnsweredFromItsSlot) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const struct {
    const char* run;
    int frame, x, y;
  } cases[] = {{"answered", 396, 780, 310}, {"advised", 329, 857, 310}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    InputSteps steps = FirstIsland();
    steps.Click(c.frame, c.x, c.y);
    const std::string log = Play(c.run, steps);
    ASSERT_NE(log.find("Notice shows: Fire at the Caf"), std::string::npos) << "the seed's fire did not strike";
    EXPECT_NE(log.find("Notice shows: The fire at the Caf"), std::string::npos) << "the guards did not put it out";
    EXPECT_EQ(log.find("burnt down"), std::string::npos);
  }
}

TEST_F(Notices, ABurntBuildingIsOneNoticeThatAnswersAClickUnderThePause) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps = FirstIsland();
  // The HUD's Pause once the café has burnt, then its notice in the stack.
  steps.Click(583, 873, 685);
  steps.Click(593, 760, 600);
  const std::string log = Play("burnt", steps);
  ASSERT_NE(log.find("Notice shows: Fire at the Caf"), std::string::npos) << "the seed's fire did not strike";
  EXPECT_EQ(Count(log, "Notice shows: The Caf"), 1u) << "the café's loss is told once";
  EXPECT_EQ(Count(log, "Notice shows: The Café burnt down."), 1u);
  const size_t paused = log.find("Game paused: true");
  ASSERT_NE(paused, std::string::npos);
  EXPECT_NE(log.find("Notice EVT_FIRE_FAIL%CAFE clicked", paused), std::string::npos)
      << "the click under the pause reached no notice";
}

// Palm Cove for the tester, whose Ctrl+E starts an incident: with this seed the first press sets
// the cabin on fire and a later one the hotel (near frame 92); the guards' lodge stands at the far
// end of the road from the hotel.
InputSteps HotelFireSteps() {
  InputSteps s;
  s.Click(3, 512, 238);
  s.Click(7, 512, 238);
  s.Move(58, 600, 600);
  s.Add(60, "keydown 17");
  for (int f = 62; f <= 102; f += 10) s.Key(f, 69);
  s.Add(104, "keyup 17");
  return s;
}
constexpr int kHotelFireSeed = 8;

class HotelFire : public Notices {
 protected:
  std::string PlayFire(const std::string& run, const InputSteps& steps, int frames) {
    return PlayScripted(PrepareTesterRun(run, kSaveFile, steps.Text()), frames, kHotelFireSeed, "0.1");
  }
};

// The lodge's guards answer the hotel's fire when the player sends them with 11 s left (frame 280):
// the car comes out, drives the length of the road and puts the fire out before it burns the hotel.
TEST_F(HotelFire, TheGuardsSentWithElevenSecondsLeftPutItOut) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps = HotelFireSteps();
  // The hotel's slot over its roof, its button (the advisor has scrolled the island by then).
  steps.Click(278, 473, 285);
  const std::string log = PlayFire("eleven", steps, 420);
  ASSERT_NE(log.find("Notice shows: Fire at the Hotel"), std::string::npos) << "the seed's fire did not strike";
  EXPECT_NE(log.find("Notice shows: The fire at the Hotel is out"), std::string::npos) << "the guards came too late";
  EXPECT_EQ(log.find("Notice shows: The Hotel burnt down"), std::string::npos);
}

// The goal list and its "About the goal" stand open over the hotel when it catches fire: its slot
// stands beside them, where the player sees it and its button takes the click, and the guards come.
TEST_F(HotelFire, ItsSlotStandsClearOfTheOpenGoalListAndDetails) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps = HotelFireSteps();
  steps.Click(40, 176, 713);  // the goals tab
  steps.Click(50, 215, 516);  // About the goal
  // Right of the goal's details, below the advisor's popup; both panels still open.
  steps.Click(152, 634, 312);
  const std::string log = PlayFire("goals", steps, 300);
  ASSERT_NE(log.find("Notice shows: Fire at the Hotel"), std::string::npos) << "the seed's fire did not strike";
  EXPECT_NE(log.find("Notice shows: The fire at the Hotel is out"), std::string::npos)
      << "the slot's button was not where the player could click it";
}

// Coral Bay: two consultants hired (each hire is a notice), then Plants, Till land and a drag along
// the strip below the coast road (tiles 11..18 of row 27) from its east end while both notices
// still show; once a time unit has turned the marks into fields, the HUD's Menu keeps the island.
// The notices stand right of the strip: the press starts the drag rather than landing on a notice,
// and the whole strip is tilled.
TEST_F(Notices, TheStackStandsClearOfCoralBaysStrip) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Click(3, 512, 238);
  steps.Click(7, 512, 292);
  steps.Click(30, 128, 712);  // Consultants
  steps.Click(45, 481, 239);  // the first row's Hire
  steps.Click(55, 481, 369);  // the second row's Hire
  steps.Click(65, 307, 680);  // Close
  steps.Click(72, InputSteps::kPlantsX, InputSteps::kPlantsY);
  steps.Click(79, InputSteps::kFieldToolX, InputSteps::kTillY);
  steps.Drag(88, 570, 560, 330, 560);
  steps.Click(220, 970, 685);
  const fs::path folder = PrepareCoralBayRun("strip", kSaveFile, steps.Text());
  const std::string log = PlayScripted(folder, 240, 7, "0.1");
  ASSERT_NE(log.find("Level level_2 loaded"), std::string::npos) << log;
  const size_t hired = log.find("joins your island", log.find("joins your island") + 1);
  ASSERT_NE(hired, std::string::npos) << "two hires, two notices";
  EXPECT_EQ(log.find("clicked", hired), std::string::npos) << "a notice took the press meant for the strip";

  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  ASSERT_TRUE(store.IsLoaded());
  store.SetProfile(0);
  const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
  ASSERT_NE(island, nullptr) << "Coral Bay was not kept";
  std::map<int32_t, int32_t> strip;
  for (const saves::TileSaveEntry& t : island->tiles)
    if (t.y == 27) strip[t.x] = t.kind;
  for (int32_t x = 11; x <= 18; ++x) EXPECT_EQ(strip[x], 4) << "tile " << x << " of the strip is no field";
}

}  // namespace
