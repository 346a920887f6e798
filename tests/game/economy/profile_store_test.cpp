// The game's profile store: the profile globals, level statuses and records, tutorial states, the
// local high-score ranking, profile deletion moving the blocks, and damaged files kept aside.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <algorithm>

#include "engine/script/scripthelper.h"
#include "game/economy/highscore.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "lua.hpp"
#include "tests/engine/core/app/profile/rms_test_util.h"
#include "tests/support/log_capture.h"


namespace {

// Each test gets an empty store in a scratch folder of its own. The store is also the script
// instance, so the Lua globals that RegisterScript adds act on the same object the test reads
// through store().
class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<VDAGameRMS>(dir_.File("store"));
    store_->Load();
    GameRMS::SetScriptInstance(store_.get());
  }
  // The script instance is a plain pointer that does not own the store. It is cleared here because
  // store_ is destroyed after TearDown.
  void TearDown() override { GameRMS::SetScriptInstance(nullptr); }
  VDAGameRMS& store() { return *store_; }
  // Adds P0 of L0, P1 of L1 and so on, then makes slot 0 current. An ASSERT in a helper leaves the
  // helper alone, so after a failed add the test body still runs on.
  void AddProfiles(int n) {
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(store().AddProfile("P" + std::to_string(i), "english", "L" + std::to_string(i)));
    store().SetProfile(0);
  }

  // Declared before store_, so the folder outlives the store that has its file there.
  rmstest::ScratchDir dir_;
  std::unique_ptr<VDAGameRMS> store_;
};

// The bytes as the store file of a scratch folder, loaded: it must be kept aside byte for byte,
// with the line logged and the player told, and the store start afresh.
std::unique_ptr<VDAGameRMS> LoadKeptAside(const rmstest::ScratchDir& dir, const std::string& bytes, const char* logged) {
  const std::string path = dir.File("store");
  rmstest::WriteFile(path, bytes);
  // The capture has to stand before Load, since the line looked for is logged while the file is
  // read.
  testing_support::LogCapture log;
  auto store = std::make_unique<VDAGameRMS>(path);
  store->Load();
  EXPECT_TRUE(log.Contains(logged)) << log.All();
  EXPECT_EQ(store->SetAsideCopy(), path + ".bad") << "the player is told";
  // Compared as a bool, so a mismatch does not print two whole binary files.
  EXPECT_TRUE(rmstest::ReadFile(path + ".bad") == bytes);
  EXPECT_EQ(store->GetProfileC(), 0);
  return store;
}

// Runs a chunk on a fresh state with the globals and gives back the number it returns.
double RunNumber(const std::string& chunk) {
  // The chunk is put behind "return", so it has to be an expression. luabind must be opened on the
  // state before RegisterScript binds anything to it.
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  VDAGameRMS::RegisterScript(L);
  // What comes back if the chunk fails to compile or run. No row expects it, so a script error
  // cannot pass for a result of 0 or -1.
  double value = -12345;
  // A boolean comes back as 1 or 0; anything that is no number, such as nil, comes back as 0.
  if (luaL_dostring(L, ("return " + chunk).c_str()) == 0) value = lua_isboolean(L, -1) ? lua_toboolean(L, -1) : lua_tonumber(L, -1);
  lua_close(L);
  return value;
}

TEST_F(ProfileStoreTest, GlobalsReadAndWriteTheCurrentProfile) {
  EXPECT_EQ(RunNumber("GetInt(5)"), 0) << "no profile yet";
  // A setter gives back nothing, which "or 0" turns into a number. The same form lets the rows
  // below write and read within one expression; as 0 counts as true in Lua, "and" goes on to the
  // getter.
  RunNumber("SetInt(5, 9) or 0");
  AddProfiles(1);
  EXPECT_EQ(store().GetInt(5), 0) << "a write without a profile is dropped";
  struct Row {
    const char* chunk;
    double result;
  };
  // The indexes that hold are whole numbers from 0 to 2999: a write to 3000, -1 or 7.5 is dropped
  // and reads back as 0 without a script error. A resource without a price gives -1 even after a
  // price was set for it. Level names match in either case.
  const Row rows[] = {
      {"(SetInt(5, 9) or 0) + GetInt(5)", 9},
      {"(SetInt(2999, 4) or 0) + GetInt(2999)", 4},
      {"(SetInt(3000, 4) or 0) + GetInt(3000)", 0},
      {"(SetInt(-1, 4) or 0) + GetInt(-1)", 0},
      {"(SetInt(7.5, 4) or 0) + GetInt(7.5)", 0},
      {"(SetResourcePrice('Gold', 70) or 0) + GetResourcePrice('Gold')", -1},  // index 31
      {"(SetResourcePrice('Wood', 70) or 0) + GetResourcePrice('Wood')", -1},  // index 30
      {"GetResourcePrice('NoSuchThing')", -1},
      {"(SetGameLevel(6) or 0) + GetGameLevel()", 6},
      {"(SetSandbox(true) or 0) and IsSandbox()", 1},
      {"(SetHintEnabled(true) or 0) and IsHintEnabled()", 1},
      {"(SetLevelStatus('level_1', 2) or 0) + GetLevelStatus('LEVEL_1')", 2},
  };
  // The rows share one store but not one Lua state, so what a row writes is still there for the
  // checks below.
  for (const Row& r : rows) EXPECT_EQ(RunNumber(r.chunk), r.result) << r.chunk;
  EXPECT_EQ(store().GetInt(profile_value::kPlayerLevel), 6);
  EXPECT_EQ(store().GetInt(profile_value::kSandbox), 1);
  EXPECT_EQ(store().GetInt(profile_value::kHintsOn), 1);
  // The level set to 6 above, read by its plain index. The prices take 2 + 0 to 2 + 29, that is 2
  // to 31, so 32 is the first index after them.
  EXPECT_EQ(store().GetInt(32 + 0), 6);
  // The resource at index 29 is the last with a price; its value is 2 + 29.
  for (int k : {0, 29}) {
    const std::string name = ResourceToString(k);
    // Both ends of the price range: index 0 puts 40 into value 2, index 29 puts 69 into value 31.
    // An index one too high would write into value 32, the level.
    store().SetResourcePrice(name, 40 + k);
    EXPECT_EQ(store().GetInt(2 + k), 40 + k) << name;
    EXPECT_EQ(store().GetResourcePrice(name), 40 + k);
  }
}

TEST_F(ProfileStoreTest, AStateThatHasTheGlobalsIsLeftAlone) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  // Defined before RegisterScript, which must not replace it. With no profile and no status for
  // 'x' the store would not answer 42, so the number shows whose function ran.
  ASSERT_EQ(luaL_dostring(L, "function GetLevelStatus() return 42 end"), 0);
  VDAGameRMS::RegisterScript(L);
  ASSERT_EQ(luaL_dostring(L, "return GetLevelStatus('x')"), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_close(L);
}

TEST_F(ProfileStoreTest, LevelStatusesAndRecords) {
  EXPECT_EQ(store().FindOrAddLevelRecord("maps/level_1.lua"), nullptr) << "no profile";
  AddProfiles(1);
  // A status of 0 is the same as having no entry, so setting it on an unknown level adds nothing,
  // and setting it on a known one, as below under another case, removes the entry.
  store().SetLevelStatus("level_2", 0);
  EXPECT_TRUE(store().CurrentExtra()->statuses.empty()) << "0 for a level without an entry";
  store().SetLevelStatus("level_2", 3);
  store().SetLevelStatus("LEVEL_2", 0);
  EXPECT_EQ(store().GetLevelStatus("level_2"), 0);
  EXPECT_TRUE(store().CurrentExtra()->statuses.empty());

  // The folder and the extension are taken off the path and the case is kept, so the record is
  // named "Level_1". Later lookups ignore the case. r points into the profile's records, so it
  // holds as long as no record is added or removed.
  saves::LevelSaveRecord* r = store().FindOrAddLevelRecord("maps/Level_1.lua");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->levelName, "Level_1");
  r->levelUid = 5;
  r->gameMode = 1;
  EXPECT_EQ(store().FindOrAddLevelRecord("level_1"), r);
  // The name and the uid must both match; the folder in front of the name does not count.
  EXPECT_TRUE(store().HasLevelState("other/level_1.lua", 5));
  EXPECT_FALSE(store().HasLevelState("level_1", 6));
  // Game mode 1 reads as "timed". A level without a record gives an empty text, and asking does
  // not add one.
  EXPECT_EQ(store().GetLevelMode("level_1"), "timed");
  EXPECT_EQ(store().GetLevelMode("level_9"), "");
  // A name has to fit a 256-byte field with its terminator, so 255 characters is the limit.
  // Cutting a longer one could make two levels share a record.
  EXPECT_EQ(store().FindOrAddLevelRecord(std::string(300, 'n')), nullptr) << "refused, not cut";

  store().RecordRemovedBuilding("level_1", "hotel", 3, 4);
  // The same building on the same cell again is no second entry.
  store().RecordRemovedBuilding("level_1", "hotel", 3, 4);
  EXPECT_EQ(r->replacedBuildings.size(), 1u);

  testing_support::LogCapture log;
  // A tutorial has two states, 0 and 1. Indexes 2 and -1 are refused with a logged line, which
  // makes the count of 2, and reading index 2 gives 0 and not the refused 9. The tutorial's name
  // matches in either case.
  store().SetTutorialState("level_1", "Intro", 1, 7);
  store().SetTutorialState("level_1", "intro", 2, 9);
  store().SetTutorialState("level_1", "intro", -1, 9);
  EXPECT_EQ(log.Count("tutorial state"), 2);
  EXPECT_EQ(store().GetTutorialState("level_1", "INTRO", 1), 7);
  EXPECT_EQ(store().GetTutorialState("level_1", "INTRO", 0), 0);
  EXPECT_EQ(store().GetTutorialState("level_1", "INTRO", 2), 0);
  // Removes the record r points to, so r must not be used from here on.
  store().DeleteLevelState("level_1");
  EXPECT_EQ(store().FindLevelRecord("level_1"), nullptr);
}

TEST_F(ProfileStoreTest, DeletingAProfileMovesTheLaterBlocksDown) {
  // The first, a middle and the last slot. Seven profiles fill the store, so the blocks behind the
  // deleted one have no free slot after them.
  for (int deleted : {0, 3, 6}) {
    SCOPED_TRACE(deleted);
    // The rounds share the fixture's store, so it is emptied before seven players are added again.
    store().Reset();
    AddProfiles(7);
    // Marks each block with its slot + 1. ExtraAt reaches a block by slot and leaves the current
    // profile alone.
    for (int i = 0; i < 7; ++i) store().ExtraAt(i).statuses.push_back({"mark", i + 1});
    store().DeleteProfile(deleted);
    ASSERT_EQ(store().GetProfileC(), 6);
    for (int i = 0; i < 6; ++i) {
      ASSERT_EQ(store().ExtraAt(i).statuses.size(), 1u) << i;
      // With slot 3 deleted, slots 0 to 2 keep marks 1 to 3, and slot 3 now holds old block 4:
      // mark 5 and the name P4. Checking mark and name together shows that the blocks moved along
      // with the players.
      EXPECT_EQ(store().ExtraAt(i).statuses[0].status, (i < deleted ? i : i + 1) + 1) << i;
      EXPECT_EQ(store().GetNameFromID(i), "P" + std::to_string(i < deleted ? i : i + 1));
    }
    // The last block must be cleared after the move, or it would stay behind as a second copy of
    // block 5's.
    EXPECT_TRUE(store().ExtraAt(6).statuses.empty());
  }
  testing_support::LogCapture log;
  // A slot past the seven blocks is logged and nothing is written.
  store().DeleteProfileExtra(9);
  EXPECT_TRUE(log.Contains("Invalid profile ID 9"));
}

TEST_F(ProfileStoreTest, AddingAProfileClearsAnOldBlock) {
  // ExtraAt works for a slot no player has yet, so the block can hold data before the profile
  // exists. Without the clearing, the new player would begin with it.
  store().ExtraAt(0).statuses.push_back({"left over", 1});
  AddProfiles(1);
  EXPECT_TRUE(store().ExtraAt(0).statuses.empty());
}

TEST_F(ProfileStoreTest, RecordHighScoreKeepsTheBestPerPlayerAndLevel) {
  AddProfiles(2);
  // The table keeps one entry per player and level: 300 under another case finds the entry and is
  // too low, 700 raises it, and 0 neither lowers it nor adds one.
  store().RecordHighScore("level_1", 500);
  store().RecordHighScore("LEVEL_1", 300);
  EXPECT_EQ(store().Extra().highscores.at(0).best, 500);
  store().RecordHighScore("level_1", 700);
  store().RecordHighScore("level_1", 0);
  ASSERT_EQ(store().Extra().highscores.size(), 1u);
  EXPECT_EQ(store().Extra().highscores[0].best, 700);
  // The best the player made on a level, as the timed island's summary shows it.
  EXPECT_EQ(store().BestScore("Level_1"), 700);
  EXPECT_EQ(store().BestScore("level_2"), 0) << "no score kept there";
  store().SetProfile(1);
  EXPECT_EQ(store().BestScore("level_1"), 0) << "the other player's best is not this one's";
  // 100 is below the other player's 700 but is this player's first score here, so it gets an entry
  // of its own.
  store().RecordHighScore("level_1", 100);
  EXPECT_EQ(store().Extra().highscores.size(), 2u) << "another player (name and location)";
  EXPECT_EQ(store().BestScore("level_1"), 100);
  store().SetProfile(0);
  EXPECT_EQ(store().BestScore("level_1"), 700);
}

TEST_F(ProfileStoreTest, LocalRankingTable) {
  AddProfiles(1);  // the player is P0 of L0
  // Writes the table directly, past RecordHighScore, so that a row can fix the order of the
  // entries and use bests of 0 or below.
  auto fill = [&](std::vector<std::pair<std::string, int>> entries) {
    auto& table = const_cast<std::vector<saves::LocalHighscoreEntry>&>(store().Extra().highscores);
    table.clear();
    for (auto& [who, score] : entries) {
      saves::LocalHighscoreEntry e;
      e.levelName = "level_1";
      e.playerName = who;
      // The current player is known by name and location together, so P0's entry needs L0 to count
      // as the player's own.
      e.location = who == "P0" ? "L0" : "X";
      e.best = score;
      table.push_back(e);
    }
  };
  std::vector<std::pair<std::string, int>> twelve;
  // Scores fall from 1200 in steps of 100. Entry 10 is the player with 200, which is rank 11: one
  // place below a table of ten.
  for (int i = 0; i < 12; ++i) twelve.push_back({i == 10 ? "P0" : "O" + std::to_string(i), 1200 - 100 * i});
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, int>> entries;
    int request;
    std::vector<std::pair<std::string, int>> expected;  // name, rank
  };
  // In the first row O9 has rank 10 with 300 but gives up its place to P0, who keeps the true rank
  // 11 in the tenth line. Equal scores get ranks of their own, 2 and 3, and do not share one.
  const std::vector<Row> rows = {
      {"player below the cut replaces the last row", twelve, 10,
       {{"O0", 1}, {"O1", 2}, {"O2", 3}, {"O3", 4}, {"O4", 5}, {"O5", 6}, {"O6", 7}, {"O7", 8}, {"O8", 9}, {"P0", 11}}},
      {"equal scores keep table order", {{"A", 5}, {"B", 5}, {"C", 9}}, 3, {{"C", 1}, {"A", 2}, {"B", 3}}},
      {"fewer candidates than asked", {{"A", 5}}, 4, {{"A", 1}}},
      {"zero and negative bests are no candidates", {{"A", 0}, {"B", -3}}, 4, {}},
      {"a request of 0 writes nothing", twelve, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fill(r.entries);
    // Thirteen rows in all, more than the twelve entries, so a fill that ignored the request would
    // stay inside the vector and show up as a name past n.
    std::vector<HighscoreRow> out(12);
    out.emplace_back();
    // Goes in as the number of rows asked for and comes back as the number written.
    int n = r.request;
    EXPECT_TRUE(store().FillLocalHighScores(out.data(), n));
    ASSERT_EQ(n, static_cast<int>(r.expected.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(out[static_cast<size_t>(i)].playerName, r.expected[static_cast<size_t>(i)].first) << i;
      EXPECT_EQ(out[static_cast<size_t>(i)].rank, r.expected[static_cast<size_t>(i)].second) << i;
    }
    for (size_t i = static_cast<size_t>(n); i < out.size(); ++i) EXPECT_TRUE(out[i].playerName.empty()) << i;
  }
}

TEST_F(ProfileStoreTest, StoreRoundTripsThroughTheFile) {
  AddProfiles(2);
  store().SetLevelStatus("level_1", 2);
  store().FindOrAddLevelRecord("level_1")->day = 4;
  store().RecordHighScore("level_1", 900);
  ASSERT_TRUE(store().Save());
  // A second store on the same file, so what it gives must have come from the disk and not from
  // the first store's memory.
  VDAGameRMS again(dir_.File("store"));
  again.Load();
  again.SetProfile(0);
  GameRMS::SetScriptInstance(&again);
  EXPECT_EQ(again.GetLevelStatus("level_1"), 2);
  ASSERT_NE(again.FindLevelRecord("level_1"), nullptr);
  EXPECT_EQ(again.FindLevelRecord("level_1")->day, 4);
  EXPECT_EQ(again.Extra().highscores.size(), 1u);
  EXPECT_FLOAT_EQ(again.GetMusicVolume(), 50.0f) << "an unchanged default";
  // again ends with this test body, before TearDown runs, so the script instance must stop
  // pointing to it first.
  GameRMS::SetScriptInstance(store_.get());
}

TEST_F(ProfileStoreTest, DamagedOrForeignFilesAreKeptAsideNotLost) {
  AddProfiles(1);
  store().SetLevelStatus("level_1", 2);
  ASSERT_TRUE(store().Save());
  const std::string good = rmstest::ReadFile(dir_.File("store"));
  struct Row {
    const char* what;
    std::string bytes;
    const char* aside;
  };
  // With no high scores kept, the last section is 12 bytes. Cutting 20 removes it and the last 8
  // bytes of the block before it; the image in front stays whole.
  std::string cut = good.substr(0, good.size() - 20);
  std::string engineOnly;
  {
    // The base class writes the image without the game's data. Reset fills it without a file being
    // read.
    GameRMS plain(dir_.File("plain"));
    plain.Reset();
    engineOnly = plain.Serialize();
  }
  // The order matters: both rows use one folder, so the first copy takes ".bad" and the second has
  // to step on to ".2.bad" without overwriting it.
  const Row rows[] = {
      {"cut stream", cut, ".bad"},
      {"the engine's own store version", engineOnly, ".2.bad"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    rmstest::WriteFile(dir_.File("store"), r.bytes);
    testing_support::LogCapture log;
    VDAGameRMS again(dir_.File("store"));
    again.Load();
    EXPECT_EQ(rmstest::ReadFile(dir_.File("store") + r.aside), r.bytes);
    EXPECT_EQ(again.GetProfileC(), 0);
    EXPECT_TRUE(log.Contains(".bad"));
  }
}

// A profile count damaged downwards while the slot keeps the player's saved island: the next new
// profile would clear it. Whether the image's slot also looks empty or not, the file is kept aside.
TEST_F(ProfileStoreTest, ASlotCountedFreeThatHoldsAnIslandIsKeptAside) {
  AddProfiles(1);
  store().FindOrAddLevelRecord("level_1")->day = 4;
  store().SetLevelStatus("level_2", 2);
  ASSERT_TRUE(store().Save());
  const std::string good = rmstest::ReadFile(dir_.File("store"));
  const std::size_t slot0 = rms::kHeaderSize;
  std::string countAndName = good;
  // Sets the profile count in the header to 0. Clearing the first byte of the name then makes it
  // read as empty while the rest of the slot still holds data.
  rmstest::PutU32At(countAndName, 272, 0);
  countAndName[slot0] = '\0';
  // Only the game's data after the image still tells of the player.
  std::string imageCleared = countAndName;
  // Zeroes the whole slot, so a check of the image alone finds nothing wrong with a count of 0.
  for (std::size_t i = slot0; i < slot0 + rms::kProfileSize; ++i) imageCleared[i] = '\0';
  struct Row {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  const Row rows[] = {
      {"count and name's first byte", countAndName, "slot 0 is not empty"},
      {"the image's slot cleared too", imageCleared, "profile slot 0 is counted free (0 profiles) but holds"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new folder for each row, since LoadKeptAside expects the copy under plain ".bad", which an
    // earlier copy would already have taken.
    rmstest::ScratchDir dir;
    const std::unique_ptr<VDAGameRMS> again = LoadKeptAside(dir, r.bytes, r.logged);
    // Play's new profile now goes into a fresh store, not over the player's island.
    GameRMS::SetScriptInstance(again.get());
    ASSERT_TRUE(again->AddProfile("Player", "english", ""));
    EXPECT_EQ(again->FindLevelRecord("level_1"), nullptr);
    GameRMS::SetScriptInstance(store_.get());
  }
}

// Each player's block of saved islands and progress is tied to its slot and to the player in that
// slot of the image: two blocks swapped, or two players' slots swapped, would hand one player's
// islands and research to the other, so such a store is kept aside. A store whose blocks carry no
// tie (written before there was one) still reads, and is tied from its next save on.
TEST_F(ProfileStoreTest, PlayersBlocksSwappedOrUntiedFromTheirSlots) {
  AddProfiles(2);
  store().FindOrAddLevelRecord("level_1")->day = 4;
  store().CurrentExtra()->research.push_back({"Hotel", 1, 30});
  // Player 1 gets a status and no record, so the two blocks differ and block 1's head has a record
  // count of 0.
  store().SetProfile(1);
  store().SetLevelStatus("level_2", 2);
  ASSERT_TRUE(store().Save());
  const std::string good = rmstest::ReadFile(dir_.File("store"));
  // Block 1 begins after block 0's end tag (11) with a tied head (7, version 1); block 2, empty and
  // untied, after block 1's.
  auto ints = [](std::initializer_list<int32_t> values) {
    std::string b;
    // Copies the machine's own byte order, which matches the stream's low-byte-first integers on a
    // little-endian machine.
    for (int32_t v : values) b.append(reinterpret_cast<const char*>(&v), 4);
    return b;
  };
  // The search starts behind the image, where block 0 begins. The match starts at block 0's end
  // tag, and + 4 steps over it to block 1's own tag.
  const size_t block1 = good.find(ints({11, 7, 1}), rms::kImageSize) + 4;
  const size_t block2 = good.find(ints({11, 7, 0, 0}), block1) + 4;
  // A search that finds nothing gives npos, and npos + 4 wraps round to 3. The size comparisons
  // here catch that before the offsets are used to cut the file.
  ASSERT_GT(block1, rms::kImageSize + 4);
  ASSERT_NE(block2, std::string::npos);
  ASSERT_GT(block2, block1);
  ASSERT_EQ(good.substr(block1 + 8, 8), ints({0, 1})) << "no records, then its slot";
  const std::string block0Bytes = good.substr(rms::kImageSize, block1 - rms::kImageSize);
  const std::string block1Bytes = good.substr(block1, block2 - block1);
  // The image stays as it was and blocks 0 and 1 change places, so each one now names the wrong
  // slot.
  std::string blocksSwapped = good.substr(0, rms::kImageSize) + block1Bytes + block0Bytes + good.substr(block2);
  std::string slotsSwapped = good;
  const size_t slot0 = rms::kHeaderSize, slot1 = rms::kHeaderSize + rms::kProfileSize;
  // Here the blocks stay and the two fixed-size slots of the image change places. The slot numbers
  // still agree, so it is the owner's check that fails: block 0 was written for P0, but slot 0 now
  // holds P1.
  std::swap_ranges(slotsSwapped.begin() + static_cast<std::ptrdiff_t>(slot0),
                   slotsSwapped.begin() + static_cast<std::ptrdiff_t>(slot1),
                   slotsSwapped.begin() + static_cast<std::ptrdiff_t>(slot1));
  struct Row {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  const Row rows[] = {
      {"two blocks swapped", blocksSwapped, "profile 0: the block was written for profile slot 1"},
      {"two players' slots swapped", slotsSwapped, "in profile slot 0 belong to another player than P1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    rmstest::ScratchDir dir;
    LoadKeptAside(dir, r.bytes, r.logged);
  }

  // The same players written without ties, as before there were any.
  std::string untied;
  // A copy, so clearing the owners leaves the fixture's store tied. Without an owner the writer
  // falls back to profile version 0, as the next check shows.
  saves::ExtraData old = store().Extra();
  for (saves::ProfileExtra& p : old.profiles) p.owner.reset();
  ASSERT_TRUE(saves::WriteExtra(old, untied));
  ASSERT_EQ(untied.substr(0, 12), ints({7, 0, 1}));
  rmstest::ScratchDir dir;
  const std::string path = dir.File("store");
  rmstest::WriteFile(path, good.substr(0, rms::kImageSize) + untied);
  {
    VDAGameRMS again(path);
    again.Load();
    EXPECT_EQ(again.SetAsideCopy(), "");
    ASSERT_EQ(again.GetProfileC(), 2);
    GameRMS::SetScriptInstance(&again);
    again.SetProfile(0);
    ASSERT_NE(again.FindLevelRecord("level_1"), nullptr);
    EXPECT_EQ(again.FindLevelRecord("level_1")->day, 4);
    EXPECT_EQ(again.Extra().profiles[0].research.size(), 1u);
    again.SetProfile(1);
    EXPECT_EQ(again.GetLevelStatus("level_2"), 2);
    again.SetProfile(0);
    again.FindLevelRecord("level_1")->day = 5;
    ASSERT_TRUE(again.Save());
    GameRMS::SetScriptInstance(store_.get());
  }
  const std::string retied = rmstest::ReadFile(path);
  // Tag 7, profile version 1, one record, slot 0. The owner's check comes after these 16 bytes and
  // is not compared.
  EXPECT_EQ(retied.substr(rms::kImageSize, 16), ints({7, 1, 1, 0})) << "tied from the next save on";
}

// A counted slot whose image is as empty as a deletion leaves it is left out as no player, unless
// the game's data still holds that player's islands (data written before blocks were tied to
// their players): then the player stays, with the islands, under a name that can be typed.
TEST_F(ProfileStoreTest, ACountedSlotEmptyInTheImageButHoldingIslandsKeepsThem) {
  AddProfiles(2);
  store().FindOrAddLevelRecord("level_1")->day = 4;
  ASSERT_TRUE(store().Save());
  const std::string good = rmstest::ReadFile(dir_.File("store"));
  saves::ExtraData old = store().Extra();
  for (saves::ProfileExtra& p : old.profiles) p.owner.reset();
  std::string untied;
  ASSERT_TRUE(saves::WriteExtra(old, untied));
  std::string image = good.substr(0, rms::kImageSize);
  // Zeroes slot 0 and leaves the count at 2, so the player's name is lost while the untied block
  // still holds the island.
  std::fill(image.begin() + static_cast<std::ptrdiff_t>(rms::kHeaderSize),
            image.begin() + static_cast<std::ptrdiff_t>(rms::kHeaderSize + rms::kProfileSize), '\0');
  const std::string path = dir_.File("emptied");
  rmstest::WriteFile(path, image + untied);
  testing_support::LogCapture log;
  VDAGameRMS again(path);
  again.Load();
  EXPECT_EQ(again.SetAsideCopy(), "");
  EXPECT_EQ(again.TakeNotice(), GameRMS::LoadNotice::PlayersRepaired);
  EXPECT_FALSE(log.Contains("counts an empty slot")) << log.All();
  ASSERT_EQ(again.GetProfileC(), 2);
  // The made-up name is the slot counted from 1, so slot 0 becomes "Player 1". The second player
  // keeps both slot and name.
  EXPECT_EQ(again.GetNameFromID(0), "Player 1");
  EXPECT_EQ(again.GetNameFromID(1), "P1");
  GameRMS::SetScriptInstance(&again);
  again.SetProfile(0);
  ASSERT_NE(again.FindLevelRecord("level_1"), nullptr);
  EXPECT_EQ(again.FindLevelRecord("level_1")->day, 4);
  GameRMS::SetScriptInstance(store_.get());
}

TEST_F(ProfileStoreTest, ServerRowsAreBoundedAndChecked) {
  const std::string longName(5000, 'n');
  const std::vector<VDAScoreRow> got = {
      {longName, "Here", 900, 1, 1},
      {"Bo", "There", 800, -7, 99999},
      {"Cy", "X", 0, 3, 1},  // a row without a score ends the table
      {"Di", "Y", 700, 4, 1},
  };
  std::vector<HighscoreRow> rows(3);
  EXPECT_EQ(VDAGameRMS::CopyScoreRows(got, rows.data(), 1), 1);
  EXPECT_EQ(rows[0].playerName.size(), rms::kMaxTextLength);
  // Bo is the last row copied: Cy has no score and ends the table, so Di is left out in spite of
  // 700 points, and the count is 2 with room for 3.
  EXPECT_EQ(VDAGameRMS::CopyScoreRows(got, rows.data(), 3), 2);
  EXPECT_EQ(rows[1].rank, 2) << "a rank below 1 is the row's place";
  EXPECT_EQ(rows[1].levelTitle, "") << "no level of that id";
  // Rows past the returned count are left as the caller gave them.
  EXPECT_TRUE(rows[2].playerName.empty());
}

TEST_F(ProfileStoreTest, ARefusedFileLeavesTheDataInMemoryAsItWas) {
  AddProfiles(1);
  store().SetLevelStatus("level_1", 2);
  std::string bytes = store().Serialize();
  ASSERT_TRUE(store().SaveExtra(bytes));
  // Cuts into the high-score section, the last one, so the players' blocks before it still read
  // well. They must not replace the data in memory until the whole stream is accepted.
  bytes.resize(bytes.size() - 5);
  std::string why;
  EXPECT_FALSE(store().Deserialize(bytes, why));
  EXPECT_EQ(store().GetLevelStatus("level_1"), 2);
}

}  // namespace
