// Clicks in quick succession in the real game, at a slow and a fast frame step: the same button
// twice or three times does what it does once, another button right after leaves no question of the
// screen before behind, and whatever was opened or closed settles.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "twinstest";

struct Repeat {
  const char* frameTime;
  int gap;  // frames between the clicks
};

void PrintTo(const Repeat& r, std::ostream* os) { *os << "frames of " << r.frameTime << " s, " << r.gap << " apart"; }

std::string Name(const ::testing::TestParamInfo<Repeat>& info) {
  return std::string(info.param.frameTime[2] == '1' ? "TenthSecondFrames" : "SixtiethSecondFrames") + "Gap" +
         std::to_string(info.param.gap);
}

// A frame number as the input file writes it.
std::string At(int frame) { return std::to_string(frame); }

class Twins : public GameRunTest, public ::testing::WithParamInterface<Repeat> {
 protected:
  Twins() : GameRunTest("twins") {}

  // Runs the clicks for that many frames at the case's frame step, the store first filled by the
  // callback when one is given; the run's log.
  std::string Run(const std::string& clicks, int frames, const std::function<void(VDAGameRMS&)>& store = {}) {
    folder = PrepareRunFolder(root, "run", kSaveFile, clicks);
    if (store) {
      VDAGameRMS rms(StoreOf(folder, kSaveFile).string());
      store(rms);
      EXPECT_TRUE(rms.Save());
    }
    const pid_t pid = StartScripted(folder, frames, 7, GetParam().frameTime);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return std::string();
    EXPECT_EQ(Wait(pid), kRunEnded);
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
    return log;
  }
  Bitmap Shot(const std::string& name) const { return ReadBitmap(folder / "base" / (name + ".bmp")); }

  fs::path folder;
};

class YesTwice : public Twins {};

// Mika, Nora and Olaf are stored, Olaf plays. Change player opens the players' popup, Mika's
// Delete button (630, 353) asks whether to delete her, and the Yes/No box's Yes (423, 454) is
// clicked three times. The box stands still through the first steps of its closing animation, so
// every click lands on Yes.
TEST_P(YesTwice, DeletesThePlayerOnceAndTheBoxCloses) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const int gap = GetParam().gap;
  const std::string log =
      Run("5 move 512 454\n8 click 512 454\n30 move 630 353\n32 click 630 353\n50 move 423 454\n"
          "52 click 423 454\n" +
              At(52 + gap) + " click 423 454\n" + At(52 + 2 * gap) +
              " click 423 454\n110 move 1000 750\n120 screenshot settled\n",
          125, [](VDAGameRMS& store) {
            for (const char* name : {"Mika", "Nora", "Olaf"}) ASSERT_TRUE(store.AddProfile(name, "english", ""));
            store.SetProfile(2);
          });
  const size_t first = log.find("Deleting profile 0, 2 profiles left");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("Deleting profile", first + 1), std::string::npos) << "one question, one answer";

  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  ASSERT_EQ(store.GetProfileC(), 2);
  EXPECT_EQ(store.GetNameFromID(0), "Nora");
  EXPECT_EQ(store.GetNameFromID(1), "Olaf");
  EXPECT_EQ(store.GetName(), "Olaf") << "Olaf plays on";

  // The box has gone: its Yes and No no longer stand over the players' popup.
  const Bitmap settled = Shot("settled");
  ASSERT_EQ(settled.width, 1024);
  EXPECT_EQ(GreenPixels(settled, 358, 440, 666, 468), 0);
}

class OkTwice : public Twins {};

// No player yet. Change player opens the players' popup; a click in its name field (517, 637),
// "Zed", and the popup's OK (430, 684) clicked three times. The first makes Zed and closes the
// popup, whose field is empty then; the others land on it while it slides away.
TEST_P(OkTwice, MakesThePlayerOnceAndSaysNothingOfAShortName) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const int gap = GetParam().gap;
  Run("5 move 512 454\n8 click 512 454\n40 move 517 637\n42 click 517 637\n45 text Zed\n"
      "50 move 430 684\n52 click 430 684\n" +
          At(52 + gap) + " click 430 684\n" + At(52 + 2 * gap) +
          " click 430 684\n110 move 1000 750\n120 screenshot settled\n",
      125);
  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  ASSERT_EQ(store.GetProfileC(), 1);
  EXPECT_EQ(store.GetNameFromID(0), "Zed");

  // The main menu, with nothing over it: no prompt stands over its Settings button (512, 292).
  const Bitmap settled = Shot("settled");
  ASSERT_EQ(settled.width, 1024);
  EXPECT_GT(GreenPixels(settled, 452, 280, 572, 304), 1000);
}

class DismissThenMenu : public Twins {};

// Palm Cove. The HUD's Consultants button (128, 712) and the first consultant's Hire (481, 239);
// the same button again asks whether to dismiss her, and the HUD's Menu (970, 685) is clicked
// before the answer. Over the main menu, where the question would have stood, Yes (423, 454).
TEST_P(DismissThenMenu, TheLevelsQuestionEndsWithTheLevel) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const int menu = 105 + GetParam().gap;
  const std::string log =
      Run("5 move 512 238\n8 click 512 238\n40 click 512 238\n80 move 128 712\n82 click 128 712\n"
          "95 move 481 239\n97 click 481 239\n105 click 481 239\n" +
              At(menu) + " move 970 685\n" + At(menu) +
              " click 970 685\n150 move 423 454\n152 click 423 454\n170 move 1000 750\n180 screenshot menu\n",
          190);
  const size_t left = log.find("Exiting game state game");
  ASSERT_NE(left, std::string::npos) << "the level was left";
  EXPECT_NE(log.find("Entering game state MainMenu", left), std::string::npos);

  const Bitmap shot = Shot("menu");
  ASSERT_EQ(shot.width, 1024);
  EXPECT_GT(GreenPixels(shot, 452, 280, 572, 304), 1000) << "the main menu's Settings button, not the question";
}

class EscapeThenIsland : public Twins {};

// Play, then Escape on the map, which asks whether to quit, and Palm Cove (512, 238), above the
// question, before it is answered.
TEST_P(EscapeThenIsland, TheMapsQuitQuestionDoesNotFollowOntoTheIsland) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const std::string log = Run("5 move 512 238\n8 click 512 238\n" + At(40 - GetParam().gap) +
                                  " key 27\n40 click 512 238\n120 move 1000 750\n130 screenshot island\n",
                              140);
  ASSERT_NE(log.find("Entering game state game"), std::string::npos) << "Palm Cove was played";

  // The question's Yes and No would stand on the sand in the island's middle.
  const Bitmap shot = Shot("island");
  ASSERT_EQ(shot.width, 1024);
  EXPECT_LT(GreenPixels(shot, 358, 440, 666, 468), 200);
}

const Repeat kRepeats[] = {{"0.0166667", 1}, {"0.0166667", 2}, {"0.0166667", 5}, {"0.1", 1}, {"0.1", 2}, {"0.1", 5}};
INSTANTIATE_TEST_SUITE_P(Clicks, YesTwice, ::testing::ValuesIn(kRepeats), Name);
INSTANTIATE_TEST_SUITE_P(Clicks, OkTwice, ::testing::ValuesIn(kRepeats), Name);
INSTANTIATE_TEST_SUITE_P(Clicks, DismissThenMenu, ::testing::ValuesIn(kRepeats), Name);
INSTANTIATE_TEST_SUITE_P(Clicks, EscapeThenIsland, ::testing::ValuesIn(kRepeats), Name);

}  // namespace
