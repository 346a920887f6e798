// GameRMS: the byte layout of the file, damaged files set aside, profile
// operations and the getters' fallbacks.
#include "engine/core/app/profile/game_rms.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "engine/core/base/strings/line_break.h"
#include "tests/engine/core/app/profile/rms_test_util.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/temporaries.h"

namespace {

using rmstest::Exists;
using rmstest::ReadFile;
using rmstest::ScratchDir;
using rmstest::WriteFile;

constexpr std::size_t kProfile0 = rms::kHeaderSize;

TEST(GameRMSFile, FirstRunWritesTheResetStoreByteForByte) {
  ScratchDir dir;
  GameRMS store(dir.File("tamblex"));
  store.Load();
  EXPECT_TRUE(store.IsLoaded());
  const std::string bytes = ReadFile(dir.File("tamblex"));
  ASSERT_EQ(bytes.size(), rms::kImageSize);
  EXPECT_EQ(bytes.substr(0, 4), "tlfd");
  struct Field {
    const char* name;
    std::size_t offset;
    uint32_t value;
  };
  const Field fields[] = {
      {"version", 4, 48},
      {"reserved", 8, 0},
      {"fullscreen and hints", 12, 0x0001},
      {"language empty", 22, 0},
      {"profile count", 272, 0},
      {"current profile", 276, 0},
      {"profile 0 name", kProfile0, 0},
      {"profile 0 level 0 state", kProfile0 + 750, 0},
      {"profile 0 level 0 rank", kProfile0 + 750 + 8, 10000},
      {"profile 6 level 1999 rank", kProfile0 + 6 * rms::kProfileSize + 750 + 1999 * 12 + 8, 10000},
      {"profile 6 last trophy", kProfile0 + 6 * rms::kProfileSize + 36750 + 999 * 4, 0},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(rmstest::U32At(bytes, f.offset), f.value);
  }
  EXPECT_EQ(static_cast<unsigned char>(bytes[13]), 0);
  EXPECT_EQ(rmstest::F32At(bytes, 14), 100.0f);
  EXPECT_EQ(rmstest::F32At(bytes, 18), 100.0f);
  EXPECT_FALSE(Exists(dir.File("tamblex.bad")));
  EXPECT_TRUE(testing_support::TemporariesBeside(dir.File("tamblex")).empty());
}

TEST(GameRMSFile, EveryFieldSurvivesSaveAndLoadAtItsOffset) {
  ScratchDir dir;
  const std::string path = dir.File("store");
  {
    GameRMS store(path);
    store.SetCheatProfileName("tester");
    store.Load();
    store.SetUseFullscreenEnabled(false);
    store.SetSoundVolume(12.5f);
    store.SetMusicVolume(-3.0f);
    store.SetLanguage("japanese");
    ASSERT_TRUE(store.AddProfile("Ann", "english", "Harbour"));
    ASSERT_TRUE(store.AddProfile("TESTER", "french", "Lab"));
    store.SetOpen(1999, 2);
    store.SetScore(1999, 777);
    store.SetRank(0, 3);
    store.SetInt(2999, -42);
    store.SetTrophyValue(999, 9);
    store.SetProfile(0);
    ASSERT_TRUE(store.Save());
  }
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), rms::kImageSize);
  const std::size_t p1 = kProfile0 + rms::kProfileSize;
  EXPECT_EQ(bytes.substr(22, 9), std::string("japanese\0", 9));
  EXPECT_EQ(rmstest::U32At(bytes, 272), 2u);
  EXPECT_EQ(rmstest::U32At(bytes, 276), 0u);
  EXPECT_EQ(bytes.substr(p1, 7), std::string("TESTER\0", 7));
  EXPECT_EQ(bytes.substr(p1 + 250, 7), std::string("french\0", 7));
  EXPECT_EQ(bytes.substr(p1 + 500, 4), std::string("Lab\0", 4));
  EXPECT_EQ(rmstest::U32At(bytes, p1 + 750 + 1999 * 12), 2u);
  EXPECT_EQ(rmstest::U32At(bytes, p1 + 750 + 1999 * 12 + 4), 777u);
  EXPECT_EQ(rmstest::U32At(bytes, p1 + 750 + 8), 3u);
  EXPECT_EQ(rmstest::U32At(bytes, p1 + 24750 + 2999 * 4), static_cast<uint32_t>(-42));
  EXPECT_EQ(rmstest::U32At(bytes, p1 + 36750 + 999 * 4), 9u);
  EXPECT_EQ(bytes[p1 + 40750], 1);
  EXPECT_EQ(bytes[kProfile0 + 40750], 0);

  GameRMS again(path);
  again.Load();
  EXPECT_FALSE(again.IsUseFullscreenEnabled());
  EXPECT_EQ(again.GetSoundVolume(), 12.5f);
  EXPECT_EQ(again.GetMusicVolume(), -3.0f);
  EXPECT_EQ(again.GetLanguage(), "japanese");
  EXPECT_EQ(again.GetProfileC(), 2);
  EXPECT_EQ(again.GetName(), "Ann");
  EXPECT_FALSE(again.IsCheating());
  EXPECT_TRUE(again.Serialize() == bytes);
  again.SetProfile(1);
  EXPECT_EQ(again.GetName(), "TESTER");
  EXPECT_EQ(again.GetLocation(), "Lab");
  EXPECT_TRUE(again.IsCheating());
  EXPECT_TRUE(again.IsCleared(1999));
  EXPECT_EQ(again.GetScore(1999), 777);
  EXPECT_EQ(again.GetRank(0), 3);
  EXPECT_EQ(again.GetInt(2999), -42);
  EXPECT_EQ(again.GetTrophyValue(999), 9);
}

// Each damaged file is set aside whole and replaced by a fresh store.
TEST(GameRMSFile, UnreadableFilesAreMovedAsideNeverOverwritten) {
  GameRMS reference("unused");
  reference.Reset();
  ASSERT_TRUE(reference.AddProfile("Ann", "english", "Home"));
  const std::string good = reference.Serialize();
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  auto with = [&](std::size_t at, uint32_t v) {
    std::string b = good;
    rmstest::PutU32At(b, at, v);
    return b;
  };
  auto nameless = [](std::string b) {
    b[kProfile0] = '\0';
    return b;
  };
  auto flagged = [&](std::size_t at) {
    std::string b = good;
    b[at] = 1;
    return b;
  };
  auto unterminated = [&](std::size_t at) {
    std::string b = good;
    for (std::size_t i = 0; i < rms::kTextBytes; ++i) b[at + i] = 'x';
    return b;
  };
  const Case cases[] = {
      {"version 47", with(4, 47), "invalid version# or Magic#"},
      {"wrong magic", with(0, 0x12345678), "invalid version# or Magic#"},
      {"empty file", "", "ends at byte 0"},
      {"cut after the header", good.substr(0, 100), "ends at byte 100"},
      {"cut inside profile 0", good.substr(0, kProfile0 + 20000), "inside the image"},
      {"cut one byte short", good.substr(0, rms::kImageSize - 1), "inside the image"},
      {"profile count 99", with(272, 99), "profile count 99"},
      {"profile count -1", with(272, 0xFFFFFFFF), "profile count -1"},
      {"unterminated language", unterminated(22), "the language is not terminated"},
      {"unterminated name", unterminated(kProfile0), "profile 0's name is not terminated"},
      {"unterminated location", unterminated(kProfile0 + 500), "profile 0's location is not terminated"},
      // A count damaged downwards: the next new profile would overwrite Ann without a trace.
      {"profile count 0 over a filled slot", with(272, 0), "profile count 0 disagrees with the slots: slot 0"},
      // The same with the name's first byte gone as well: Ann's records and location still hold.
      {"profile count 0 over a slot whose name starts with a zero", nameless(with(272, 0)),
       "profile count 0 disagrees with the slots: slot 0 is not empty"},
      {"a score in a slot past the count", with(kProfile0 + 2 * rms::kProfileSize + 750 + 4, 500),
       "slot 2 is not empty"},
      {"a rank no reset leaves", with(kProfile0 + 6 * rms::kProfileSize + 750 + 1999 * 12 + 8, 7),
       "slot 6 is not empty"},
      {"a trophy past the count", with(kProfile0 + 4 * rms::kProfileSize + 36750, 1), "slot 4 is not empty"},
      {"the cheat flag past the count", flagged(kProfile0 + 5 * rms::kProfileSize + 40750), "slot 5 is not empty"},
      {"a text behind a zero past the count", flagged(kProfile0 + 3 * rms::kProfileSize + 600), "slot 3 is not empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("store");
    WriteFile(path, c.bytes);
    rmstest::LogCapture log;
    GameRMS store(path);
    store.Load();
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_EQ(store.GetProfileC(), 0);
    EXPECT_FALSE(store.ProfileValid());
    EXPECT_TRUE(ReadFile(path + ".bad") == c.bytes);
    EXPECT_EQ(ReadFile(path).size(), rms::kImageSize);
    EXPECT_TRUE(log.Contains(c.logged)) << log.All();
    EXPECT_TRUE(log.Contains("store.bad"));
    EXPECT_EQ(store.SetAsideCopy(), path + ".bad");
    EXPECT_EQ(store.TakeSetAside(), path + ".bad");
    EXPECT_EQ(store.SetAsideCopy(), "") << "the player is told once";
  }
}

// A store that is far too large is set aside by its size, before a byte of it is read.
TEST(GameRMSFile, AnOversizedStoreIsRefusedUnread) {
  GameRMS reference("unused");
  reference.Reset();
  ASSERT_TRUE(reference.AddProfile("Ann", "english", "Home"));
  ScratchDir dir;
  const std::string path = dir.File("store");
  WriteFile(path, reference.Serialize());
  // Sparse: a store followed by a gigabyte of zeros costs the disk nothing.
  ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
  rmstest::LogCapture log;
  GameRMS store(path);
  store.Load();
  EXPECT_TRUE(log.Contains("is larger than the 64 MiB a store can be")) << log.All();
  EXPECT_EQ(store.GetProfileC(), 0);
  EXPECT_EQ(store.SetAsideCopy(), path + ".bad");
  struct stat st {};
  ASSERT_EQ(::stat((path + ".bad").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, off_t{1} << 30);
  EXPECT_EQ(ReadFile(path).size(), rms::kImageSize);

  // A sound store sets nothing aside.
  GameRMS again(path);
  again.Load();
  EXPECT_EQ(again.SetAsideCopy(), "");
}

// A damaged store found again later must not overwrite the first damaged copy.
TEST(GameRMSFile, EveryDamagedStoreKeepsItsOwnCopy) {
  ScratchDir dir;
  const std::string path = dir.File("store");
  const std::string damaged[] = {"first damage", "second", std::string(10, '\xff')};
  const char* names[] = {"store.bad", "store.2.bad", "store.3.bad"};
  for (size_t i = 0; i < std::size(damaged); ++i) {
    SCOPED_TRACE(names[i]);
    WriteFile(path, damaged[i]);
    rmstest::LogCapture log;
    GameRMS store(path);
    store.Load();
    EXPECT_TRUE(log.Contains(std::string("kept as ") + dir.File(names[i]))) << log.All();
    EXPECT_EQ(ReadFile(path).size(), rms::kImageSize);
  }
  for (size_t i = 0; i < std::size(damaged); ++i) EXPECT_EQ(ReadFile(dir.File(names[i])), damaged[i]) << names[i];
}

// With no app-data folder the store is a bare name in the working folder:
// the log says where it went.
TEST(GameRMSFile, AStoreWithoutAFolderSaysWhereItIs) {
  ScratchDir dir;
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof(old)), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  {
    rmstest::LogCapture log;
    GameRMS store("velandra_tamblex.rms");
    store.Load();
    EXPECT_TRUE(Exists(dir.File("velandra_tamblex.rms")));
    const int at = log.Find("the profile store is kept in " + dir.File("velandra_tamblex.rms"));
    ASSERT_GE(at, 0) << log.All();
    EXPECT_NE(log.lines()[static_cast<size_t>(at)].find("[MSG_WARNING]"), std::string::npos);
  }
  {
    rmstest::LogCapture log;
    GameRMS store(dir.File("with_folder"));
    store.Load();
    EXPECT_FALSE(log.Contains("the profile store is kept in")) << log.All();
  }
  ASSERT_EQ(::chdir(old), 0);
}

// A store naming a player it does not hold (an index the game never writes) gives the game to its
// first player and says so. No player chosen, as deleting the player who plays leaves it, stays
// so, untold, through a load and a save; a store without players has nobody to choose.
TEST(GameRMSFile, AStoreNamingAPlayerItDoesNotHoldGivesTheGameToItsFirst) {
  GameRMS reference("unused");
  reference.Reset();
  ASSERT_TRUE(reference.AddProfile("Ann", "english", "Home"));
  ASSERT_TRUE(reference.AddProfile("Bob", "english", "Away"));
  for (const int32_t current : {2, 5, 7, 99, -2, -5, INT32_MIN}) {
    SCOPED_TRACE(current);
    std::string bytes = reference.Serialize();
    rmstest::PutU32At(bytes, 276, static_cast<uint32_t>(current));
    ScratchDir dir;
    WriteFile(dir.File("store"), bytes);
    rmstest::LogCapture log;
    GameRMS store(dir.File("store"));
    store.Load();
    EXPECT_FALSE(Exists(dir.File("store.bad")));
    EXPECT_EQ(store.GetProfileC(), 2);
    EXPECT_EQ(store.GetCurrentProfile(), 0);
    EXPECT_EQ(store.GetName(), "Ann");
    EXPECT_TRUE(log.Contains("names player " + std::to_string(current) + " as playing, of 2 players; Ann (player 0) plays"))
        << log.All();
    EXPECT_EQ(store.PendingNotice(), GameRMS::LoadNotice::PlayerChosen);
    EXPECT_EQ(store.TakeNotice(), GameRMS::LoadNotice::PlayerChosen);
    EXPECT_EQ(store.PendingNotice(), GameRMS::LoadNotice::None) << "the player is told once";
    store.SetInt(0, 5);
    EXPECT_EQ(store.GetInt(0), 5) << "Ann plays";
  }
  {
    ScratchDir dir;
    {
      GameRMS made(dir.File("store"));
      made.Load();
      ASSERT_TRUE(made.AddProfile("Ann", "english", "Home"));
      ASSERT_TRUE(made.AddProfile("Bob", "english", "Away"));
      made.SetProfile(0);
      made.DeleteProfile(0);
      ASSERT_FALSE(made.ProfileValid());
      ASSERT_TRUE(made.Save());
    }
    const std::string saved = ReadFile(dir.File("store"));
    rmstest::LogCapture log;
    GameRMS store(dir.File("store"));
    store.Load();
    EXPECT_EQ(store.GetProfileC(), 1);
    EXPECT_EQ(store.GetCurrentProfile(), rms::kNoProfile);
    EXPECT_FALSE(store.ProfileValid());
    EXPECT_EQ(store.GetName(), "");
    EXPECT_EQ(store.GetNameFromID(0), "Bob");
    store.SetInt(0, 5);
    EXPECT_EQ(store.GetInt(0), 0) << "nobody plays, so nobody's values change";
    EXPECT_EQ(store.PendingNotice(), GameRMS::LoadNotice::None);
    EXPECT_FALSE(log.Contains("as playing")) << log.All();
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(ReadFile(dir.File("store")) == saved) << "nobody plays still";
  }
  GameRMS empty("unused");
  empty.Reset();
  for (const int32_t current : {0, -1, 3}) {
    SCOPED_TRACE(current);
    std::string bytes = empty.Serialize();
    rmstest::PutU32At(bytes, 276, static_cast<uint32_t>(current));
    ScratchDir dir;
    WriteFile(dir.File("store"), bytes);
    GameRMS store(dir.File("store"));
    store.Load();
    EXPECT_FALSE(store.ProfileValid());
    EXPECT_EQ(store.GetCurrentProfile(), current);
    EXPECT_EQ(store.PendingNotice(), GameRMS::LoadNotice::None);
  }
}

// Players no one could have made (a count covering empty slots, names the players' popup would
// refuse) are mended as the store loads, and the player is told: an empty slot is left out and
// the rest move up, a name is cut short when that makes it one a player could type, else
// "Player" and a number no other player has; every player's progress stays theirs.
TEST(GameRMSFile, PlayersNoOneCouldHaveMadeAreMendedAndTold) {
  struct Case {
    const char* what;
    std::vector<std::string> made;  // the players as AddProfile made them ("" makes an empty slot)
    int extraCount;                 // written over the count when not 0
    int playing;
    std::vector<std::string> names;  // after the load
    std::vector<int> from;           // the player each was made as
    int32_t playingAfter;
    std::string logged;
  };
  const std::string letters(249, 'n'), ff(249, '\xFF');
  const Case cases[] = {
      {"a count covering empty slots at the end", {"Ann", "Bob", "Cy"}, 5, 1, {"Ann", "Bob", "Cy"}, {0, 1, 2}, 1,
       "counts an empty slot, 4, among its 5 players; it is left out"},
      {"an empty slot among the players", {"Ann", "", "Cy"}, 0, 2, {"Ann", "Cy"}, {0, 2}, 1,
       "counts an empty slot, 1, among its 3 players"},
      {"the empty slot was playing", {"Ann", "", "Cy"}, 0, 1, {"Ann", "Cy"}, {0, 2}, rms::kNoProfile,
       "counts an empty slot"},
      {"a name of 249 bytes 0xFF", {"Ann", ff, "Cy"}, 0, 1, {"Ann", "Player 2", "Cy"}, {0, 1, 2}, 1,
       "holds player 1 under a name of 249 bytes that no player could type; renamed Player 2"},
      {"a name of 249 letters", {letters}, 0, 0, {std::string(248, 'n')}, {0}, 0, "renamed " + std::string(248, 'n')},
      {"a blank name, its number taken", {"player 2", " \t "}, 0, 0, {"player 2", "Player 3"}, {0, 1}, 0,
       "holds player 1 under a name of 3 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string path = dir.File("store");
    {
      GameRMS made(path);
      made.Load();
      for (size_t i = 0; i < c.made.size(); ++i) {
        // An empty slot as a reset leaves it: nothing in it at all.
        ASSERT_TRUE(made.AddProfile(c.made[i], c.made[i].empty() ? "" : "english", ""));
        // Progress of its own for every player with a name, to be found where that player went.
        if (!c.made[i].empty()) made.SetScore(7, static_cast<int>(100 + i));
      }
      made.SetProfile(c.playing);
      ASSERT_TRUE(made.Save());
    }
    if (c.extraCount != 0) {
      std::string bytes = ReadFile(path);
      rmstest::PutU32At(bytes, 272, static_cast<uint32_t>(c.extraCount));
      WriteFile(path, bytes);
    }
    rmstest::LogCapture log;
    GameRMS store(path);
    store.Load();
    EXPECT_FALSE(Exists(path + ".bad")) << "no player is lost";
    EXPECT_TRUE(log.Contains(c.logged)) << log.All();
    EXPECT_EQ(store.TakeNotice(), GameRMS::LoadNotice::PlayersRepaired);
    ASSERT_EQ(store.GetProfileC(), static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(store.GetNameFromID(static_cast<int>(i)), c.names[i]) << i;
      EXPECT_TRUE(store.IsValidProfileName(c.names[i]));
    }
    EXPECT_EQ(store.GetCurrentProfile(), c.playingAfter);
    // Each player's score went with them; the slots freed are empty.
    for (int i = 0; i < store.GetProfileC(); ++i)
      EXPECT_EQ(store.ProfileAt(i).levels[7].score, 100 + c.from[static_cast<size_t>(i)]) << i;
    for (int i = store.GetProfileC(); i < rms::kMaxProfiles; ++i) EXPECT_TRUE(store.ProfileAt(i).IsEmpty()) << i;
    // Saved and loaded again, the mended store is as any other: nothing more to mend or tell.
    ASSERT_TRUE(store.Save());
    GameRMS again(path);
    again.Load();
    EXPECT_EQ(again.PendingNotice(), GameRMS::LoadNotice::None);
    EXPECT_EQ(again.GetProfileC(), store.GetProfileC());
  }
}

// A damaged store that cannot be moved aside (every name for a copy taken, a read-only folder)
// stays where it is, byte for byte: the game plays with a fresh store in memory, saves nothing
// over the file, and tells the player.
TEST(GameRMSFile, ADamagedStoreThatCannotBeMovedStaysAndIsNeverSavedOver) {
  const std::string damaged = "damaged store " + std::string(300, '\x7f');
  struct Case {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    bool readOnly;
    const char* logged;
  };
  const Case cases[] = {
      {"every name for a copy taken",
       [](const ScratchDir& dir) {
         WriteFile(dir.File("store.bad"), "first");
         for (int n = 2; n <= 9999; ++n) WriteFile(dir.File("store." + std::to_string(n) + ".bad"), "");
       },
       false, "every name for a set-aside copy is taken: it stays as it is, and nothing is saved over it"},
      {"a read-only folder", [](const ScratchDir&) {}, true, "cannot be moved to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("store");
    WriteFile(path, damaged);
    c.prepare(dir);
    rmstest::LogCapture log;
    GameRMS store(path);
    {
      std::optional<testing_support::ReadOnlyFolder> readOnly;
      if (c.readOnly) {
        readOnly.emplace(dir.path());
        ASSERT_TRUE(readOnly->Holds());
      }
      store.Load();
      EXPECT_TRUE(store.IsLoaded());
      EXPECT_EQ(store.GetProfileC(), 0);
      EXPECT_TRUE(store.SaveHeld());
      EXPECT_EQ(store.PendingNotice(), GameRMS::LoadNotice::KeptInPlace);
      EXPECT_EQ(store.SetAsideCopy(), "");
    }
    EXPECT_TRUE(log.Contains(c.logged)) << log.All();
    // Writable again, and with a player added: still nothing goes over the damaged file.
    ASSERT_TRUE(store.AddProfile("Ann", "english", "Home"));
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains("Profile store not saved: the damaged file at " + path + " is kept as it is"));
    EXPECT_TRUE(ReadFile(path) == damaged);
    EXPECT_EQ(ReadFile(dir.File("store.bad")), c.readOnly ? "" : "first");
    EXPECT_EQ(store.TakeNotice(), GameRMS::LoadNotice::KeptInPlace);
    EXPECT_EQ(store.PendingNotice(), GameRMS::LoadNotice::None);
  }
}

// A store kept as a link to a plain file of the player's own elsewhere stays a link, and that file
// gets every save; a dangling link, or one to a file of someone else's, makes way for the store
// and leaves what it points to (or the lack of it) alone.
TEST(GameRMSFile, AStoreKeptAsALinkIsWrittenThroughOnlyToThePlayersOwnFile) {
  GameRMS reference("unused");
  reference.Reset();
  ASSERT_TRUE(reference.AddProfile("Ann", "english", "Home"));
  const std::string annsStore = reference.Serialize();
  enum Target { kOwnFile, kNothing, kOthersFile };
  for (const Target target : {kOwnFile, kNothing, kOthersFile}) {
    SCOPED_TRACE(target);
    ScratchDir dir;
    ::mkdir(dir.File("elsewhere").c_str(), 0755);
    const std::string linked = dir.File("elsewhere/store");
    if (target != kNothing) WriteFile(linked, annsStore);
    // Only root can give a file away; elsewhere this case has nothing to show.
    if (target == kOthersFile && ::chown(linked.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) continue;
    const std::string path = dir.File("store");
    ASSERT_EQ(::symlink(linked.c_str(), path.c_str()), 0);
    rmstest::LogCapture log;
    GameRMS store(path);
    store.Load();
    ASSERT_TRUE(store.AddProfile("Bob", "english", "Away"));
    ASSERT_TRUE(store.Save());
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    const std::string saved = ReadFile(path);
    EXPECT_NE(saved.find("Bob"), std::string::npos);
    if (target == kOwnFile) {
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
      EXPECT_TRUE(ReadFile(linked) == saved);
      EXPECT_NE(saved.find("Ann"), std::string::npos);
      EXPECT_TRUE(testing_support::TemporariesBeside(linked).empty());
    } else {
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "the store in the link's place";
      EXPECT_TRUE(log.Contains("is a link to")) << log.All();
      if (target == kNothing) {
        EXPECT_FALSE(Exists(linked)) << "nothing made outside the folder";
      } else {
        EXPECT_TRUE(ReadFile(linked) == annsStore);
      }
    }
  }
}

// A reset leaves free slots ranked 10000, a deletion leaves its freed slot ranked 0: both are free.
TEST(GameRMSFile, FreeSlotsAsResetAndDeletionLeaveThemReadBack) {
  ScratchDir dir;
  const std::string path = dir.File("store");
  {
    GameRMS store(path);
    store.Load();
    for (const char* name : {"Ann", "Bob", "Cy"}) ASSERT_TRUE(store.AddProfile(name, "english", "Home"));
    store.SetScore(3, 50);
    store.DeleteProfile(1);
    ASSERT_TRUE(store.Save());
  }
  rmstest::LogCapture log;
  GameRMS again(path);
  again.Load();
  EXPECT_EQ(again.SetAsideCopy(), "") << log.All();
  EXPECT_FALSE(Exists(path + ".bad"));
  ASSERT_EQ(again.GetProfileC(), 2);
  EXPECT_EQ(again.GetNameFromID(1), "Cy");
  EXPECT_EQ(again.ProfileAt(2).levels[0].rank, 0);
  EXPECT_EQ(again.ProfileAt(3).levels[0].rank, rms::kResetRank);
}

// Only a plain file is read: a named pipe would hold the start forever (opened to read, it waits
// for a writer), a device never ends. Each is set aside like a damaged store, and the player told.
TEST(GameRMSFile, WhatIsNoPlainFileIsSetAsideWithoutWaiting) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    const char* logged;
  };
  const Case cases[] = {
      {"a named pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "is a named pipe"},
      {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, "is a folder"},
      {"a link to an endless device", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
       "is a character device"},
      {"a socket",
       [](const std::string& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         if (fd < 0 || p.size() >= sizeof(addr.sun_path)) return false;
         std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
         ::close(fd);
         return bound;
       },
       "is a socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("store");
    ASSERT_TRUE(c.make(path));
    rmstest::LogCapture log;
    GameRMS store(path);
    auto loading = std::async(std::launch::async, [&store] { store.Load(); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // A load stuck opening the pipe is let go by a writer that comes and goes at once.
      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      loading.wait();
      ADD_FAILURE() << "the load waited on the store's path";
      continue;
    }
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_TRUE(log.Contains(c.logged)) << log.All();
    EXPECT_TRUE(log.Contains("kept as " + path + ".bad")) << log.All();
    EXPECT_EQ(store.SetAsideCopy(), path + ".bad");
    EXPECT_EQ(ReadFile(path).size(), rms::kImageSize) << "a fresh store in its place";
    struct stat st {};
    EXPECT_EQ(::lstat((path + ".bad").c_str(), &st), 0);
  }
}

TEST(GameRMSFile, AFailedSaveIsReportedAndLeavesTheOldFile) {
  ScratchDir dir;
  const std::string path = dir.File("store");
  GameRMS store(path);
  store.Load();
  ASSERT_TRUE(store.AddProfile("Ann", "english", "Home"));
  ASSERT_TRUE(store.Save());
  const std::string before = ReadFile(path);
  ASSERT_TRUE(store.AddProfile("Bob", "english", "Away"));
  rmstest::LogCapture log;
  {
    testing_support::ReadOnlyFolder readOnly(dir.path());
    ASSERT_TRUE(readOnly.Holds());
    EXPECT_FALSE(store.Save());
  }
  EXPECT_TRUE(log.Contains("Unable to save profile store"));
  EXPECT_TRUE(ReadFile(path) == before);
}

// Saving what the file already holds writes nothing; a change, or a file that someone else
// removed or replaced since, is written again.
TEST(GameRMSFile, ARepeatedSaveOfTheSameStoreLeavesTheFileAlone) {
  ScratchDir dir;
  const std::string path = dir.File("store");
  GameRMS store(path);
  store.Load();
  ASSERT_TRUE(store.Save());
  struct stat first {};
  ASSERT_EQ(::stat(path.c_str(), &first), 0);
  ASSERT_TRUE(store.Save());
  struct stat second {};
  ASSERT_EQ(::stat(path.c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino) << "an unchanged store is not renamed over itself";

  ASSERT_TRUE(store.AddProfile("Ann", "english", "Home"));
  ASSERT_TRUE(store.Save());
  const std::string withAnn = ReadFile(path);
  EXPECT_NE(withAnn.find("Ann"), std::string::npos);

  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_TRUE(store.Save());
  EXPECT_TRUE(ReadFile(path) == withAnn) << "a removed file is written again";

  WriteFile(path, "someone else's bytes");
  ASSERT_TRUE(store.Save());
  EXPECT_TRUE(ReadFile(path) == withAnn) << "a replaced file is written again";
}

// A run that changes nothing leaves the file it loaded alone at its end; one that changes
// something writes it.
TEST(GameRMSFile, AStoreSavedUnchangedAfterItsLoadIsNotWrittenAgain) {
  ScratchDir dir;
  const std::string path = dir.File("store");
  {
    GameRMS made(path);
    made.Load();
    ASSERT_TRUE(made.AddProfile("Ann", "english", "Home"));
    ASSERT_TRUE(made.Save());
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  GameRMS store(path);
  store.Load();
  ASSERT_TRUE(store.Save());
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the loaded file is not renamed over by the same bytes";

  store.SetHintsEnabled(!store.IsHintsEnabled());
  ASSERT_TRUE(store.Save());
  GameRMS again(path);
  again.Load();
  EXPECT_EQ(again.IsHintsEnabled(), store.IsHintsEnabled()) << "a change after the load is written";
}

// A game store that keeps data of its own after the image.
class ExtraStore : public GameRMS {
 public:
  using GameRMS::GameRMS;
  std::string extra = "EXTRA";
  bool acceptExtra = true;
  bool saveWorks = true;
  std::string seen;
  bool LoadExtra(std::string_view bytes) override {
    seen = std::string(bytes);
    return acceptExtra;
  }
  bool SaveExtra(std::string& out) override {
    out += extra;
    return saveWorks;
  }
  uint32_t GetVersion() const override { return 0x0B000030; }
  float GetDefaultMusicVolume() const override { return 50.0f; }
  float GetDefaultSoundVolume() const override { return 50.0f; }
};

TEST(GameRMSFile, TheGamesOwnDataFollowsTheImage) {
  ScratchDir dir;
  const std::string path = dir.File("store");
  {
    ExtraStore store(path);
    store.Load();
    EXPECT_EQ(store.GetMusicVolume(), 50.0f);
  }
  std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), rms::kImageSize + 5);
  EXPECT_EQ(bytes.substr(rms::kImageSize), "EXTRA");
  EXPECT_EQ(rmstest::U32At(bytes, 4), 0x0B000030u);
  {
    ExtraStore store(path);
    store.Load();
    EXPECT_EQ(store.seen, "EXTRA");
  }
  {
    ExtraStore store(path);
    store.acceptExtra = false;
    rmstest::LogCapture log;
    store.Load();
    EXPECT_TRUE(log.Contains("game's data"));
    EXPECT_TRUE(ReadFile(path + ".bad") == bytes);
  }
  {
    // A base store reads the same file as the wrong version.
    GameRMS base(path);
    base.Load();
    EXPECT_TRUE(Exists(path + ".bad"));
    EXPECT_EQ(ReadFile(path).size(), rms::kImageSize);
  }
  {
    ExtraStore store(dir.File("other"));
    store.Load();
    store.saveWorks = false;
    const std::string before = ReadFile(dir.File("other"));
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(ReadFile(dir.File("other")) == before);
  }
}

// The game reads its own data against the image it follows: per-profile
// data needs the profiles just loaded, not the ones the store held before.
class ImageAwareStore : public GameRMS {
 public:
  using GameRMS::GameRMS;
  bool acceptExtra = true;
  int countSeen = -1;
  std::string nameSeen;
  bool LoadExtra(std::string_view) override {
    countSeen = GetProfileC();
    nameSeen = GetNameFromID(0);
    return acceptExtra;
  }
};

TEST(GameRMSFile, TheGamesDataIsReadAfterTheImageAndARefusalRestoresIt) {
  GameRMS reference("unused");
  reference.Reset();
  ASSERT_TRUE(reference.AddProfile("Ann", "english", "Home"));
  ASSERT_TRUE(reference.AddProfile("Bob", "english", "Away"));
  const std::string file = reference.Serialize();

  ImageAwareStore store("unused");
  store.Reset();
  ASSERT_TRUE(store.AddProfile("Old", "english", "Here"));
  const std::string before = store.Serialize();
  std::string why;
  store.acceptExtra = false;
  EXPECT_FALSE(store.Deserialize(file, why));
  EXPECT_EQ(store.countSeen, 2);
  EXPECT_EQ(store.nameSeen, "Ann");
  EXPECT_TRUE(store.Serialize() == before);
  EXPECT_EQ(store.GetNameFromID(0), "Old");

  store.acceptExtra = true;
  EXPECT_TRUE(store.Deserialize(file, why)) << why;
  EXPECT_EQ(store.countSeen, 2);
  EXPECT_EQ(store.GetNameFromID(1), "Bob");
  EXPECT_TRUE(store.Serialize() == file);
}

TEST(GameRMSProfiles, AddDeleteSelect) {
  ScratchDir dir;
  GameRMS store(dir.File("store"));
  store.SetCheatProfileName("vo_lun_skerpiq");
  store.Load();
  EXPECT_EQ(store.GetCurrentProfile(), 0);
  EXPECT_FALSE(store.ProfileValid());
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(store.AddProfile("P" + std::to_string(i), "english", "L" + std::to_string(i)));
    EXPECT_EQ(store.GetCurrentProfile(), i);
    store.SetInt(0, i);
    store.SetRank(5, 100 + i);
  }
  rmstest::LogCapture log;
  EXPECT_FALSE(store.AddProfile("Eighth", "english", "x"));
  EXPECT_TRUE(log.Contains("Unable to add a profile.. delete one first!"));
  EXPECT_EQ(store.GetProfileC(), 7);

  store.SetProfile(0);
  store.DeleteProfile(0);
  EXPECT_EQ(store.GetProfileC(), 6);
  EXPECT_EQ(store.GetCurrentProfile(), -1);  // the current profile 0 went
  EXPECT_TRUE(log.Contains("Deleting profile 0, 6 profiles left"));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(store.GetNameFromID(i), "P" + std::to_string(i + 1));
    EXPECT_EQ(store.ProfileAt(i).values[0], i + 1);
  }
  EXPECT_EQ(store.ProfileAt(6).name, "");
  EXPECT_EQ(store.ProfileAt(6).values[0], 0);
  EXPECT_EQ(store.ProfileAt(6).levels[5].rank, 0);

  store.SetProfile(4);
  store.DeleteProfile(2);
  EXPECT_EQ(store.GetCurrentProfile(), 3);
  EXPECT_EQ(store.GetName(), "P5");
  store.DeleteProfile(3);  // the current one: the one before it becomes current
  EXPECT_EQ(store.GetCurrentProfile(), 2);
  EXPECT_EQ(store.GetName(), "P4");
  store.DeleteProfile(9);
  store.SetProfile(-1);
  EXPECT_TRUE(log.Contains("Invalid profile ID 9"));
  EXPECT_TRUE(log.Contains("Invalid profile ID -1"));
  EXPECT_EQ(store.GetProfileC(), 4);
}

TEST(GameRMSProfiles, ARefusedNameChangesNothing) {
  ScratchDir dir;
  GameRMS store(dir.File("store"));
  store.Load();
  ASSERT_TRUE(store.AddProfile("Ann", "english", "Home"));
  store.SetInt(7, 70);
  EXPECT_FALSE(store.AddProfile(std::string(250, 'n'), "english", "x"));
  EXPECT_FALSE(store.AddProfile("ok", "english", std::string(250, 'l')));
  EXPECT_EQ(store.GetProfileC(), 1);
  EXPECT_EQ(store.GetCurrentProfile(), 0);
  EXPECT_EQ(store.GetInt(7), 70);
  // 249 characters fit; the language is cut to 249.
  EXPECT_TRUE(store.AddProfile(std::string(249, 'n'), std::string(300, 'e'), std::string(249, 'l')));
  EXPECT_EQ(store.ProfileAt(1).language.size(), 249u);
}

TEST(GameRMSProfiles, CheatNameMatchesInAnyCaseOnly) {
  ScratchDir dir;
  GameRMS store(dir.File("store"));
  store.SetCheatProfileName("vo_lun_skerpiq");
  store.Load();
  ASSERT_TRUE(store.AddProfile("VO_Lun_SKERPIQ", "english", "x"));
  EXPECT_TRUE(store.IsCheating());
  ASSERT_TRUE(store.AddProfile("vo_lun_skerpiq2", "english", "x"));
  EXPECT_FALSE(store.IsCheating());
  EXPECT_TRUE(store.ProfileNameExists("vo_lun_skerpiq2", true));
  EXPECT_FALSE(store.ProfileNameExists("VO_LUN_SKERPIQ2", true));
  EXPECT_TRUE(store.ProfileNameExists("VO_LUN_SKERPIQ2", false));
  EXPECT_FALSE(store.ProfileNameExists("nobody", false));
}

TEST(GameRMSProfiles, ValidNames) {
  GameRMS store("unused");
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"   ", false},
      {"\t\n", false},
      {"\xFF\xFF", false},
      {" \xFF a", true},
      {"A", true},
      {std::string(248, 'a'), true},
      {std::string(249, 'a'), false},
      {"\xC3\xA9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(store.IsValidProfileName(c.first), c.second);
  }
  EXPECT_TRUE(store.IsValidProfileNameW(u"\u00e9t\u00e9"));
  EXPECT_FALSE(store.IsValidProfileNameW(u"  "));
}

TEST(GameRMSProfiles, GettersFallBackOutOfRangeAndWithoutProfile) {
  ScratchDir dir;
  GameRMS store(dir.File("store"));
  store.Load();
  // No profile yet.
  EXPECT_EQ(store.GetRank(0), 0);
  EXPECT_EQ(store.GetTrophyValue(0), -1);
  EXPECT_EQ(store.GetInt(0), 0);
  EXPECT_EQ(store.IsOpen(0), 0);
  EXPECT_FALSE(store.IsCheating());
  EXPECT_EQ(store.GetName(), "");
  ASSERT_TRUE(store.AddProfile("Ann", "english", "Home"));
  EXPECT_EQ(store.GetRank(2000), 100);
  EXPECT_EQ(store.GetRank(-1), 100);
  EXPECT_EQ(store.GetTrophyValue(1000), -1);
  EXPECT_EQ(store.GetInt(3000), 0);
  EXPECT_EQ(store.GetScore(2000), 0);
  EXPECT_FALSE(store.IsCleared(-3));
  store.SetInt(3000, 1);
  store.SetOpen(2000, 2);
  store.SetTrophyValue(-1, 3);
  EXPECT_EQ(store.GetInt(2999), 0);
  EXPECT_EQ(store.GetNameFromID(1), "");
  EXPECT_EQ(store.GetLocationFromID(-1), "");
  EXPECT_EQ(store.GetLanguageFromID(99), store.GetLanguage());
}

TEST(GameRMSProfiles, LanguageSwitchesTheLineBreakRules) {
  GameRMS store("unused");
  store.SetLanguage("japanese");
  EXPECT_NE(dynamic_cast<lang::Rule_KinsokuShori*>(lang::Rules::Instance().GetRule()), nullptr);
  store.SetLanguage(std::string(260, 'x'));
  EXPECT_EQ(store.GetLanguage().size(), 249u);
  EXPECT_EQ(lang::Rules::Instance().GetRule(), nullptr);
  lang::Rules::Instance().SetLanguage("");
}

}  // namespace
