// What a player reads in the real game reads as it should, in English and Japanese: the goal details
// opened from the goal list and shut with it, the notices of a stage's end each in its own place,
// the Settings popup's boxes on and off, the language popup's current language, the building
// panel's texts on their lines and the refusal of a building spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "legible";

// Pixels of the rectangle whose brightness lies at least half the scale from the rectangle's
// commonest brightness: ink that stands out plainly from its background, as InkPixels counts ink
// that stands out at all.
int ContrastPixels(const Bitmap& shot, int x0, int y0, int x1, int y1) { return InkPixels(shot, x0, y0, x1, y1, 128); }

// What a line of the log says after the text, without the log's mark of its kind; empty when no
// line holds the text.
std::string LineAfter(const std::string& log, const std::string& start) {
  const size_t at = log.find(start);
  if (at == std::string::npos) return std::string();
  const size_t begin = at + start.size();
  const std::string line = log.substr(begin, log.find('\n', begin) - begin);
  return line.substr(0, line.find("  [MSG_"));
}

class Legible : public GameRunTest {
 protected:
  Legible() : GameRunTest("legible") {}

  // A run of the whole built game in that language, at frames of 0.1 s; its log. The screenshots
  // are in folder/base.
  std::string Play(const std::string& run, const std::string& language, const InputSteps& steps, int frames,
                   fs::path* folderOut = nullptr) {
    const fs::path folder = PrepareRunFolder(root, run, kSaveFile, steps.Text());
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini")
        << "Config = { SaveFile = '" << kSaveFile << "', Language = '" << language << "' }\n";
    if (folderOut) *folderOut = folder;
    return PlayScripted(folder, frames, 7, "0.1");
  }
};

// Play, Palm Cove, its first stage's cabin and kitchen, and the stage summary's Next stage: the
// stalls' goal is the current one.
InputSteps ToPalmCovesSecondStage() {
  InputSteps s;
  s.Click(3, 512, 238);
  s.Click(7, 512, 238);
  const int f = s.Place(30, 1, {{305, 500}}, 1);
  s.Place(f + 5, 4, {{210, 500}}, 5);
  s.Click(250, 512, 669);
  return s;
}

// The HUD's goals tab, the goal list's "About the goal" and its Close.
constexpr int kGoalsTabX = 176, kGoalsTabY = 713;
constexpr int kAboutX = 215, kAboutY = 516;
constexpr int kListCloseX = 389, kListCloseY = 516;

// The right edge of the goal details where the goal list does not reach, above the island's houses:
// its rim shows while the details are open, the sand while they are shut.
int DetailsRim(const Bitmap& shot) { return DarkPixels(shot, 524, 200, 534, 290); }

TEST_F(Legible, TheGoalDetailsReadTheGoalsOwnTextsAndCloseWithTheGoalList) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const struct {
    const char* language;
    const char* longText;  // the stalls' goal's long description
    const char* label;     // its condition's label
  } cases[] = {{"english", "Stalls sell snacks to the guests and raise their fun.", "Stalls"},
               {"japanese", "屋台はお客様に軽食を売り、楽しさを上げます。", "屋台"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    InputSteps steps = ToPalmCovesSecondStage();
    // The list and its details, the list shut by the tab; again, the list shut by its Close.
    steps.Click(290, kGoalsTabX, kGoalsTabY);
    steps.Click(300, kAboutX, kAboutY);
    steps.Add(310, "screenshot open");
    steps.Click(312, kGoalsTabX, kGoalsTabY);
    steps.Add(322, "screenshot tab_shut");
    steps.Click(324, kGoalsTabX, kGoalsTabY);
    steps.Click(334, kAboutX, kAboutY);
    steps.Click(344, kListCloseX, kListCloseY);
    steps.Add(354, "screenshot close_shut");
    fs::path folder;
    const std::string log = Play(c.language, c.language, steps, 358, &folder);
    ASSERT_NE(log.find("Current goal shown: L1_BUILDNEW"), std::string::npos) << "the stalls' goal was not current";
    const std::string reads = LineAfter(log, "Current goal reads: ");
    EXPECT_EQ(reads, std::string(c.longText) + " | " + c.label);
    EXPECT_EQ(reads.find("LONGDESC_"), std::string::npos);
    EXPECT_EQ(reads.find("_ERROR"), std::string::npos);

    const Bitmap open = ReadBitmap(folder / "base/open.bmp"), tabShut = ReadBitmap(folder / "base/tab_shut.bmp"),
                 closeShut = ReadBitmap(folder / "base/close_shut.bmp");
    ASSERT_EQ(open.width, 1024);
    ASSERT_EQ(tabShut.width, 1024);
    ASSERT_EQ(closeShut.width, 1024);
    EXPECT_GT(DetailsRim(open), 150) << "the details did not open";
    EXPECT_LT(DetailsRim(tabShut), 30) << "the details stayed when the goals tab shut the list";
    EXPECT_LT(DetailsRim(closeShut), 30) << "the details stayed when the list's Close shut it";
  }
}

// Rows of the notices' column that are mostly dark: the rims of the notice boxes, each edge between
// two boxes one line however many rows it takes. The column is read left of x 800, where a hovered
// build option's panel may stand over the notices' right ends.
int RimLines(const Bitmap& shot) {
  int lines = 0;
  bool inLine = false;
  for (int y = 300; y < 613; ++y) {
    int dark = 0;
    for (int x = 645; x < 795; ++x) {
      const uint32_t p = shot.At(x, y);
      dark += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 330;
    }
    const bool rim = dark > 125;
    if (rim && !inLine) ++lines;
    inLine = rim;
  }
  return lines;
}

// The next stage brings five notices at once (the fire, the kitchen, the guard house and two
// consultants, two of them on two lines): while the summary closes and while they rise into place,
// each stands in a box of its own, none over another.
TEST_F(Legible, NoticesPostedTogetherEachStandInTheirOwnPlace) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    InputSteps steps = ToPalmCovesSecondStage();
    steps.Add(258, "screenshot closing");
    steps.Add(268, "screenshot rising");
    fs::path folder;
    const std::string log = Play(language, language, steps, 270, &folder);
    const std::string guards = language[0] == 'e' ? "New building: Guard house" : "新しい建物： 警備所";
    ASSERT_NE(log.find("Notice shows: " + guards), std::string::npos);
    for (const char* shot : {"closing", "rising"}) {
      const Bitmap bitmap = ReadBitmap(folder / "base" / (std::string(shot) + ".bmp"));
      ASSERT_EQ(bitmap.width, 1024) << shot;
      // The tops of five boxes; the lowest box's bottom lies under the hover text.
      EXPECT_GE(RimLines(bitmap), 5) << shot;
    }
  }
}

// The inside of a check box (its rim left out): a tick inks it, an empty box does not.
int TickPixels(const Bitmap& shot, int x0, int y0) { return DarkPixels(shot, x0 + 4, y0 + 4, x0 + 28, y0 + 28); }

// The main menu's Settings: "Hints" is on for a new player; a click turns it off.
TEST_F(Legible, TheSettingsCheckBoxesShowOnAndOffApart) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Click(3, 512, 292);
  steps.Add(30, "screenshot on");
  steps.Click(32, 363, 408);
  steps.Move(38, 0, 700);
  steps.Add(45, "screenshot off");
  fs::path folder;
  const std::string log = Play("settings", "english", steps, 47, &folder);
  ASSERT_NE(log.find("Hints off"), std::string::npos) << "the click did not reach the box";
  const Bitmap on = ReadBitmap(folder / "base/on.bmp"), off = ReadBitmap(folder / "base/off.bmp");
  ASSERT_EQ(on.width, 1024);
  ASSERT_EQ(off.width, 1024);
  EXPECT_GT(TickPixels(on, 348, 393), 40) << "the box that is on";
  EXPECT_LT(TickPixels(off, 348, 393), 5) << "the box that is off";
}

// The Settings popup's Language: the language the game speaks is ticked, the other is not.
TEST_F(Legible, TheLanguagePopupTicksTheCurrentLanguage) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    InputSteps steps;
    steps.Click(3, 512, 292);
    steps.Click(30, 512, 577);
    steps.Move(40, 0, 700);
    steps.Add(60, "screenshot language");
    fs::path folder;
    Play(std::string("language_") + language, language, steps, 62, &folder);
    const Bitmap shot = ReadBitmap(folder / "base/language.bmp");
    ASSERT_EQ(shot.width, 1024);
    const int english = TickPixels(shot, 405, 377), japanese = TickPixels(shot, 405, 431);
    const bool inEnglish = language[0] == 'e';
    EXPECT_GT(inEnglish ? english : japanese, 40) << "the current language";
    EXPECT_LT(inEnglish ? japanese : english, 5) << "the other language";
  }
}

// The build options' panel: a new cabin earns "$160 a day" on one line, and the kitchen and the
// guard house, both staff quarters, are described each in its own words.
TEST_F(Legible, TheBuildOptionsPanelKeepsItsLinesAndTellsBuildingsApart) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Click(5, 512, 238);
  steps.Click(12, 512, 238);
  steps.Move(60, 251, 706);
  steps.Add(70, "screenshot cabin");
  steps.Move(72, 557, 706);
  steps.Add(82, "screenshot kitchen");
  steps.Move(84, 455, 706);
  steps.Add(94, "screenshot guards");
  const fs::path folder = PrepareRunFolder(root, "options", kSaveFile, steps.Text());
  PlayScripted(folder, 96);
  const Bitmap cabin = ReadBitmap(folder / "base/cabin.bmp"), kitchen = ReadBitmap(folder / "base/kitchen.bmp"),
               guards = ReadBitmap(folder / "base/guards.bmp");
  ASSERT_EQ(cabin.width, 1024);
  ASSERT_EQ(kitchen.width, 1024);
  ASSERT_EQ(guards.width, 1024);
  // "day" ends the revenue's line: wrapped, it went under "Earns".
  EXPECT_GT(InkPixels(cabin, 900, 410, 932, 438), 20) << "the cabin's revenue wrapped";
  EXPECT_GT(ChangedPixels(kitchen, guards, 809, 326, 993, 365), 200) << "one description for both";
}

// In Japanese, the first island's cabin clicked: its panel's upgrade cost reads "アップグレード" on
// one line; then the goal list's "About the goal": the kitchen's goal counts kitchens by the name its
// title gives them.
TEST_F(Legible, TheJapaneseCabinPanelAndKitchenGoalReadAsOne) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Click(5, 512, 238);
  steps.Click(12, 512, 238);
  steps.Click(60, 624, 400);
  steps.Add(100, "screenshot cabin");
  steps.Click(102, kGoalsTabX, kGoalsTabY);
  steps.Click(122, kAboutX, kAboutY);
  const fs::path folder = PrepareRunFolder(root, "japanese_cabin", kSaveFile, steps.Text());
  CopyGameFolder(folder / "base");
  std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = '" << kSaveFile << "', Language = 'japanese' }\n";
  const std::string log = PlayScripted(folder, 135);
  const Bitmap cabin = ReadBitmap(folder / "base/cabin.bmp");
  ASSERT_EQ(cabin.width, 1024);
  // The word's end, right of where a wrapped first line stops.
  EXPECT_GT(InkPixels(cabin, 858, 440, 893, 456), 20) << "the upgrade cost's label wrapped";
  ASSERT_NE(log.find("Current goal shown: L1_KITCHEN"), std::string::npos);
  const std::string reads = LineAfter(log, "Current goal reads: ");
  EXPECT_NE(reads.find(" | キッチン"), std::string::npos) << reads;
  EXPECT_EQ(reads.find("厨房"), std::string::npos) << reads;
}

// A cabin placed beside the north road as the first guests walk by: its refusal stands out plainly
// from the sand it is written on.
TEST_F(Legible, ARefusedBuildingSpotIsToldInAReadableRed) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Click(3, 512, 238);
  steps.Click(7, 512, 238);
  steps.Click(30, 251, 706);
  steps.Click(39, 420, 272);
  steps.Add(43, "screenshot refused");
  fs::path folder;
  const std::string log = Play("refused", "english", steps, 45, &folder);
  ASSERT_NE(log.find("Tool Cabin refused: PLACE_BLOCKED_BY_GUESTS"), std::string::npos) << "no guests in the way";
  const Bitmap shot = ReadBitmap(folder / "base/refused.bmp");
  ASSERT_EQ(shot.width, 1024);
  // "Guests a", left of the cabin's ghost.
  EXPECT_GT(ContrastPixels(shot, 345, 226, 398, 244), 20);
}

}  // namespace
