// Players in the real game, made, chosen and deleted by a player's clicks and keys: Enter in the
// players' popup accepts the typed name (or says why it is too short), deleting the player who
// plays says who plays now (and nobody playing stays so across a start), and another player's
// island shows that player's own blueprints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "playerstest";

// Where the prompt box, over the players' popup, shows its OK button.
int PromptButton(const Bitmap& shot) { return GreenPixels(shot, 452, 442, 572, 466); }

// The leftmost and rightmost button-green pixel of a row.
std::pair<int, int> GreenSpan(const Bitmap& shot, int y) {
  int lo = shot.width, hi = -1;
  for (int x = 0; x < shot.width; ++x)
    if (GreenPixels(shot, x, y, x + 1, y + 1)) lo = std::min(lo, x), hi = std::max(hi, x);
  return {lo, hi};
}

class Players : public GameRunTest {
 protected:
  Players() : GameRunTest("players") {}

  // The players the store holds after a run.
  struct Stored {
    int count = -1;
    int current = -1;
    std::string first;
  };

  // A run with no store at all, playing the clicks.
  Stored Play(const std::string& run, const std::string& clicks, int frames, const char* frameTime) {
    folder_ = PrepareRunFolder(root, run, kSaveFile, clicks);
    const pid_t pid = StartScripted(folder_, frames, 7, frameTime);
    EXPECT_GT(pid, 0);
    if (pid > 0) {
      EXPECT_EQ(Wait(pid), kRunEnded);
    }
    VDAGameRMS store(StoreOf(folder_, kSaveFile).string());
    store.Load();
    return Stored{store.GetProfileC(), store.GetCurrentProfile(), store.GetNameFromID(0)};
  }
  Bitmap ShotOf(const std::string& name) const { return ReadBitmap(folder_ / "base" / (name + ".bmp")); }
  std::string Log() const { return Read(folder_ / "data/Tamblex/velandra.log"); }

  fs::path folder_;
};

// Frames of 0.05 s on the main menu. Change player opens the players' popup, which comes to rest
// with its name field at (517, 637); the prompt and the Yes/No box come up over it with their
// buttons at (512, 454) and (423, 454). A click in the field, the typed name and Enter: "Ab" is
// too short and brings the prompt, which a click takes away; "Mika" and then "Nora" become
// players. With both in the list, Nora, who plays, is deleted by her row's button at (630, 389).
const char* kMakeAndDelete =
    "5 move 512 454\n8 click 512 454\n"
    "30 move 517 637\n32 click 517 637\n36 text Ab\n38 key 13\n"
    "55 screenshot too_short\n"
    "58 move 512 454\n60 click 512 454\n"
    "75 move 517 637\n77 click 517 637\n80 text Mika\n82 key 13\n"
    "102 move 512 454\n104 click 512 454\n"
    "125 move 517 637\n127 click 517 637\n130 text Nora\n132 key 13\n"
    "150 move 512 454\n152 click 512 454\n"
    "170 screenshot two_players\n"
    "172 move 630 389\n174 click 630 389\n"
    "192 move 423 454\n194 click 423 454\n"
    "215 screenshot deleted\n"
    "218 move 512 454\n220 click 512 454\n"
    "240 screenshot dismissed\n";

TEST_F(Players, EnterAcceptsATypedNameAndDeletingThePlayerWhoPlaysSaysWhoPlaysNow) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Stored store = Play("make_and_delete", kMakeAndDelete, 250, "0.05");
  const std::string log = Log();
  EXPECT_EQ(log.find("Adding profile Ab"), std::string::npos) << "a name of two letters is refused";
  EXPECT_NE(log.find("Adding profile Mika"), std::string::npos) << "Enter accepted the name";
  EXPECT_NE(log.find("Adding profile Nora"), std::string::npos);
  EXPECT_NE(log.find("Deleting profile 1, 1 profiles left"), std::string::npos);
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  ASSERT_EQ(store.count, 1);
  EXPECT_EQ(store.first, "Mika");
  EXPECT_EQ(store.current, 0) << "Mika plays now";

  // The refused name and the deletion of the player who played each brought the prompt, which
  // the players' popup alone does not show; a click took it away again.
  const Bitmap tooShort = ShotOf("too_short"), twoPlayers = ShotOf("two_players");
  const Bitmap deleted = ShotOf("deleted"), dismissed = ShotOf("dismissed");
  for (const Bitmap* shot : {&tooShort, &twoPlayers, &deleted, &dismissed}) ASSERT_EQ(shot->width, 1024);
  EXPECT_GT(PromptButton(tooShort), 1000);
  EXPECT_EQ(PromptButton(twoPlayers), 0);
  EXPECT_GT(PromptButton(deleted), 1000);
  EXPECT_EQ(PromptButton(dismissed), 0);
}

// Frames of 0.05 s on the main menu, started on a store that names who plays: the start's prompt
// would stand over the menu at frame 30; Change player then opens the list, the pointer away.
const char* kStartAndList =
    "30 screenshot start\n"
    "32 move 512 454\n34 click 512 454\n"
    "55 move 1000 750\n65 screenshot players\n";

// A game started after the player who played was deleted starts with nobody playing, as it was
// left: no prompt, no row of the list pressed, and nobody plays when the game ends. Only a store
// naming a player it does not hold gives the game to its first player, with the prompt saying so.
TEST_F(Players, NobodyPlayingAsDeletingLeftItStaysSoAcrossAStart) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  struct Case {
    const char* run;
    bool nobody;  // else the file names player 5 of 2
  };
  for (const Case& c : {Case{"nobody_plays", true}, Case{"unheld_player", false}}) {
    SCOPED_TRACE(c.run);
    folder_ = PrepareRunFolder(root, c.run, kSaveFile, kStartAndList);
    const fs::path path = StoreOf(folder_, kSaveFile);
    {
      VDAGameRMS store(path.string());
      ASSERT_TRUE(store.AddProfile("Ann", "english", ""));
      ASSERT_TRUE(store.AddProfile("Bob", "english", ""));
      ASSERT_TRUE(store.AddProfile("Cid", "english", ""));
      store.SetProfile(0);
      if (c.nobody) store.DeleteProfile(0);  // as the players' popup deletes the player who plays
      ASSERT_TRUE(store.Save());
    }
    if (!c.nobody) {
      std::string bytes = Read(path);
      ASSERT_GE(bytes.size(), rms::kImageSize);
      bytes[276] = 5;
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    const pid_t pid = StartScripted(folder_, 70);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), kRunEnded);
    const std::string log = Log();
    EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
    const Bitmap start = ShotOf("start"), players = ShotOf("players");
    ASSERT_EQ(start.width, 1024);
    ASSERT_EQ(players.width, 1024);
    VDAGameRMS after(path.string());
    after.Load();
    if (c.nobody) {
      EXPECT_EQ(log.find("told of the profile store"), std::string::npos) << log;
      EXPECT_EQ(log.find("as playing"), std::string::npos) << log;
      EXPECT_LT(InkPixels(start, 350, 355, 440, 400), 20) << "no prompt over the menu";
      // The list opened: Bob's and Cid's rows, neither pressed.
      EXPECT_GT(GreenPixels(players, 370, 341, 574, 366), 1000);
      EXPECT_NEAR(FaceLevel(players, 370, 341, 574, 366), FaceLevel(players, 600, 341, 660, 366), 30);
      EXPECT_NEAR(FaceLevel(players, 370, 376, 574, 399), FaceLevel(players, 600, 376, 660, 399), 30);
      EXPECT_EQ(after.GetProfileC(), 2);
      EXPECT_EQ(after.GetCurrentProfile(), rms::kNoProfile) << "nobody plays";
    } else {
      EXPECT_NE(log.find("names player 5 as playing, of 3 players; Ann (player 0) plays"), std::string::npos) << log;
      EXPECT_NE(log.find("The player is told of the profile store: PROFILE_CHOSEN_TXT"), std::string::npos);
      EXPECT_GT(InkPixels(start, 350, 355, 440, 400), 100) << "the prompt's text";
      EXPECT_EQ(after.GetCurrentProfile(), 0) << "Ann plays";
    }
  }
}

// Frames of 0.05 s on the main menu: the start's prompt at frame 30, its OK, then Change player and
// the list, the pointer away.
const char* kPromptThenList =
    "30 screenshot start\n"
    "32 move 512 454\n34 click 512 454\n"
    "42 move 512 454\n44 click 512 454\n"
    "65 move 1000 750\n75 screenshot players\n";

// A store counting an empty slot among its players, one of whom has a name of 249 bytes 0xFF
// that the players' popup would refuse: the game starts with the empty slot left out and the
// name replaced, says so in a prompt, and the list shows the two players that are left.
TEST_F(Players, PlayersNoOneCouldHaveMadeAreMendedAtTheStartAndThePlayerTold) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  folder_ = PrepareRunFolder(root, "mended_players", kSaveFile, kPromptThenList);
  const fs::path path = StoreOf(folder_, kSaveFile);
  {
    VDAGameRMS store(path.string());
    ASSERT_TRUE(store.AddProfile("Ann", "english", ""));
    ASSERT_TRUE(store.AddProfile(std::string(249, '\xFF'), "english", ""));
    store.SetProfile(0);
    ASSERT_TRUE(store.Save());
  }
  std::string bytes = Read(path);
  ASSERT_GE(bytes.size(), rms::kImageSize);
  bytes[272] = 3;  // the count covers the empty slot after them
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const pid_t pid = StartScripted(folder_, 80);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Log();
  EXPECT_NE(log.find("counts an empty slot, 2, among its 3 players; it is left out"), std::string::npos) << log;
  EXPECT_NE(log.find("holds player 1 under a name of 249 bytes that no player could type; renamed Player 2"),
            std::string::npos);
  EXPECT_NE(log.find("The player is told of the profile store: PROFILE_REPAIRED_TXT"), std::string::npos);
  const Bitmap start = ShotOf("start"), players = ShotOf("players");
  ASSERT_EQ(start.width, 1024);
  ASSERT_EQ(players.width, 1024);
  EXPECT_GT(InkPixels(start, 350, 355, 440, 400), 100) << "the prompt's text";
  // Two rows, Ann's pressed; no third.
  EXPECT_LT(FaceLevel(players, 370, 341, 574, 366) + 30, FaceLevel(players, 600, 341, 660, 366));
  EXPECT_GT(GreenPixels(players, 370, 376, 574, 399), 1000);
  EXPECT_LT(GreenPixels(players, 370, 410, 574, 434), 100);
  VDAGameRMS after(path.string());
  after.Load();
  EXPECT_EQ(after.PendingNotice(), GameRMS::LoadNotice::None) << "mended for good";
  ASSERT_EQ(after.GetProfileC(), 2);
  EXPECT_EQ(after.GetNameFromID(1), "Player 2");
  EXPECT_EQ(after.GetCurrentProfile(), 0);
}

// Frames of 0.1 s. The first player (made by Play) buys the hotel's blueprint research with a
// click on the first island's second build option, and leaves by the HUD's Menu button while it
// runs. Nora is made in the players' popup and plays the same island: its second option is the
// hotel's blueprint again, with no research of hers under way.
const char* kTwoPlayersOneIsland =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "44 move 353 706\n46 click 353 706\n"
    "100 screenshot researching\n"
    "444 move 970 685\n446 click 970 685\n"
    "492 move 512 454\n494 click 512 454\n"
    "515 move 517 637\n517 click 517 637\n520 text Nora\n522 key 13\n"
    "540 move 512 238\n542 click 512 238\n560 move 512 238\n562 click 512 238\n"
    "620 screenshot nora\n";

TEST_F(Players, AnotherPlayersIslandShowsNoResearchOfThePlayerBefore) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Stored store = Play("two_players", kTwoPlayersOneIsland, 640, "0.1");
  const std::string log = Log();
  ASSERT_NE(log.find("Adding profile Nora"), std::string::npos);
  EXPECT_EQ(store.count, 2);
  EXPECT_EQ(store.current, 1);
  // The research's bar under the second option: filling for the player who bought it, empty on
  // Nora's island.
  const Bitmap researching = ShotOf("researching"), nora = ShotOf("nora");
  ASSERT_EQ(researching.width, 1024);
  ASSERT_EQ(nora.width, 1024);
  EXPECT_GT(GreenPixels(researching, 312, 721, 404, 730), 0);
  EXPECT_EQ(GreenPixels(nora, 312, 721, 404, 730), 0);
}

// Frames of 0.05 s on the main menu. Settings, its Language button, Japanese: the language popup
// stands over the Settings popup, its buttons in the same column, the language in use pressed; OK
// and Resume. Change player, "Mika" and Enter; Change player again, the pointer away from it all:
// Mika, made while the game shows Japanese, is a Japanese player, and her row is the pressed one.
const char* kJapanesePlayer =
    "5 move 512 292\n8 click 512 292\n"
    "30 move 512 577\n32 click 512 577\n"
    "50 move 512 445\n52 click 512 445\n"
    "60 move 1000 750\n70 screenshot language\n"
    "72 move 512 684\n74 click 512 684\n"
    "90 move 512 684\n92 click 512 684\n"
    "110 move 512 454\n112 click 512 454\n"
    "135 move 517 637\n137 click 517 637\n140 text Mika\n142 key 13\n"
    "160 move 512 454\n162 click 512 454\n"
    "185 move 1000 750\n195 screenshot players\n";

TEST_F(Players, APlayerMadeInJapaneseIsJapaneseAndTheListAndTheLanguagePopupShowWhatIsInUse) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Stored store = Play("japanese_player", kJapanesePlayer, 200, "0.05");
  const std::string log = Log();
  EXPECT_NE(log.find("Adding profile Mika [ japanese]"), std::string::npos) << log;
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  EXPECT_EQ(store.count, 1);
  EXPECT_EQ(store.first, "Mika");

  const Bitmap language = ShotOf("language"), players = ShotOf("players");
  ASSERT_EQ(language.width, 1024);
  ASSERT_EQ(players.width, 1024);
  // The language popup's buttons stand in the Settings popup's middle column, over it: English's,
  // the language not in use, has no tick beside it.
  const auto [left, right] = GreenSpan(language, 392);
  EXPECT_NEAR((left + right) / 2, 512, 3) << left << ".." << right;
  // Japanese (chosen) pressed, English at rest.
  EXPECT_LT(FaceLevel(language, 460, 432, 564, 458) + 30, FaceLevel(language, 460, 379, 564, 405));
  // Mika's row, the player who plays, pressed beside her Delete button at rest.
  EXPECT_LT(FaceLevel(players, 370, 341, 574, 366) + 30, FaceLevel(players, 600, 341, 660, 366));
}

// Frames of 0.05 s on the main menu. Into the name field, as an input method would send them:
// accented, Japanese, an emoji outside the BMP, a combining accent and a byte that is no UTF-8,
// among plain letters. The field takes the letters alone, whole, and the store keeps that name.
const char* kTypedBeyondAscii =
    "5 move 512 454\n8 click 512 454\n"
    "30 move 517 637\n32 click 517 637\n"
    "36 text Ab\xC3\xA9\xE5\x90\x8D\xF0\x9F\x8C\xB4"
    "e\xCC\x81\xFF"
    "Zk\n38 key 13\n";

TEST_F(Players, ANameTypedWithCharactersBeyondAsciiKeepsItsLettersWhole) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Stored store = Play("beyond_ascii", kTypedBeyondAscii, 50, "0.05");
  EXPECT_NE(Log().find("Adding profile AbeZk"), std::string::npos);
  ASSERT_EQ(store.count, 1);
  EXPECT_EQ(store.first, "AbeZk");
}

// Frames of 0.05 s on the main menu. "Ab" and Enter in the players' popup bring the prompt that the
// name is too short, while the name field keeps the keys; the next Enter answers the prompt, and
// brings no other: the popup is left as it was, the refused name still in its field.
const char* kEnterAnswersThePrompt =
    "5 move 512 454\n8 click 512 454\n"
    "30 move 517 637\n32 click 517 637\n36 text Ab\n38 key 13\n"
    "55 screenshot refused\n58 key 13\n"
    "80 screenshot answered\n";

TEST_F(Players, EnterAnswersThePromptOverTheNameFieldInsteadOfBringingItBack) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Stored store = Play("enter_answers", kEnterAnswersThePrompt, 90, "0.05");
  EXPECT_EQ(store.count, 0);
  const Bitmap refused = ShotOf("refused"), answered = ShotOf("answered");
  ASSERT_EQ(refused.width, 1024);
  ASSERT_EQ(answered.width, 1024);
  EXPECT_GT(PromptButton(refused), 1000);
  EXPECT_EQ(PromptButton(answered), 0) << "Enter answered the prompt and brought it back";
  // The players' popup's OK and Close buttons, no longer under the prompt.
  EXPECT_GT(GreenPixels(answered, 360, 670, 664, 698), 1000);
}

// Frames of 0.1 s. Alpha plays; the players' popup is open when Play, above it, is clicked: the map,
// Palm Cove, then a click where Beta's row stood, and the HUD's Menu. The popup ended with the
// menu, so the click fell on the island: Alpha still plays, and her island was saved as hers, not
// into Beta's profile.
const char* kPlayLeavesThePlayersPopup =
    "5 move 512 454\n8 click 512 454\n"
    "30 move 512 238\n32 click 512 238\n"
    "50 move 512 238\n52 click 512 238\n"
    "110 screenshot island\n"
    "112 move 471 388\n114 click 471 388\n"
    "140 move 970 685\n142 click 970 685\n";

TEST_F(Players, ThePlayersPopupEndsWithTheMenuSoNoPlayerTakesOverARunningIsland) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  folder_ = PrepareRunFolder(root, "popup_left_open", kSaveFile, kPlayLeavesThePlayersPopup);
  {
    VDAGameRMS store(StoreOf(folder_, kSaveFile).string());
    ASSERT_TRUE(store.AddProfile("Alpha", "english", ""));
    ASSERT_TRUE(store.AddProfile("Beta", "english", ""));
    store.SetProfile(0);
    ASSERT_TRUE(store.Save());
  }
  const pid_t pid = StartScripted(folder_, 190, 7, "0.1");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Log();
  ASSERT_NE(log.find("Entering game state game"), std::string::npos) << "Palm Cove was played";
  EXPECT_EQ(log.find("Setting profile 1"), std::string::npos) << "Beta was chosen on Alpha's island";

  const Bitmap island = ShotOf("island");
  ASSERT_EQ(island.width, 1024);
  EXPECT_LT(GreenPixels(island, 360, 340, 584, 400), 500) << "the players' rows stand over the island";

  VDAGameRMS store(StoreOf(folder_, kSaveFile).string());
  store.Load();
  EXPECT_EQ(store.GetCurrentProfile(), 0);
  EXPECT_NE(store.FindLevelRecord("level_1"), nullptr) << "Alpha's island";
  store.SetProfile(1);
  EXPECT_EQ(store.FindLevelRecord("level_1"), nullptr) << "Beta never played";
}

}  // namespace
