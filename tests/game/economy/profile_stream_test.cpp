// The profile store's tagged stream: golden byte streams of every accepted record and section
// version, legacy and unknown tags, damaged and cut streams, and random data written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "game/economy/profile_records.h"

namespace {

using namespace saves;

// An encoder of our own for the golden streams, written from the layout and not from the
// program's writer, so a fault shared by writer and reader still shows.
struct Golden {
  // The methods append here and return the encoder, so a chain of calls lists the values in stream
  // order.
  std::string bytes;
  Golden& I(int32_t v) {
    // Low byte first on any machine: 258 becomes 02 01 00 00. The cast to unsigned keeps the shift
    // well defined for negative values.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Golden& F(float f) {
    int32_t v;
    // Takes over the bits of the float unchanged, so 0.25f is written as the integer 0x3E800000.
    std::memcpy(&v, &f, 4);
    return I(v);
  }
  // A text in a fixed field of n bytes, filled up with zeros. s must not be longer than n, or the
  // padding length wraps round; a text of exactly n bytes gets no terminator.
  Golden& T(const std::string& s, size_t n = 256) {
    bytes += s;
    bytes.append(n - s.size(), '\0');
    return *this;
  }
  Golden& Z(size_t n) {
    bytes.append(n, '\0');
    return *this;
  }
  // The fixed record fields of the given record version with recognisable values.
  Golden& Record(int32_t v) {
    T("level_1").T("").I(77).F(0.25f).I(3).I(9).F(1.5f).F(0.5f);
    // With the two texts and six numbers above, the part common to all versions is 512 + 24 + 400
    // + 4 + 40 = 980 bytes.
    Z(400).I(0).Z(40);
    if (v >= 1) I(11);       // start eco
    if (v >= 2) I(12);       // start pollution
    if (v >= 4) I(13).I(14); // start land, jungle
    // The ground: a count of 2, then the values 4 and 1. It came with version 3 but stands behind
    // the land and jungle of version 4, so the order in the stream is not the order of the
    // versions.
    if (v >= 3) I(2).I(4).I(1);
    return *this;
  }
  // A block without records: tag, version 0 and count 0, then three sections with a version and a
  // count of 0 each, then end tag 11. That is 13 integers, 52 bytes.
  Golden& EmptyProfile() { return I(kTagProfile).I(0).I(0).I(8).I(0).I(0).I(12).I(0).I(0).I(17).I(0).I(0).I(11); }
  Golden& ProfileTail() { return I(8).I(0).I(0).I(12).I(0).I(0).I(17).I(0).I(0).I(11); }
  // The stream has seven blocks in all, so profilesLeft must bring those already written up to
  // seven. The high-score section follows with a count of 0.
  Golden& RestEmpty(int profilesLeft) {
    for (int i = 0; i < profilesLeft; ++i) EmptyProfile();
    return I(kTagHighscores).I(0).I(0);
  }
};

// A stream whose first profile holds one record of `recordVersion` with the sections `sections`.
std::string OneRecord(int32_t recordVersion, const std::string& sections) {
  Golden g;
  // The record count stands in the profile's head, before the record's own tag and version.
  g.I(kTagProfile).I(0).I(1).I(kTagRecord).I(recordVersion).Record(recordVersion);
  g.bytes += sections;
  // The end tag for records is written here because there is a record; a block without any goes
  // straight on to its other sections.
  g.I(kTagRecordsEnd).ProfileTail().RestEmpty(6);
  return g.bytes;
}

TEST(ProfileStream, EmptyStoreIsSevenBareProfilesAndTheHighScores) {
  ExtraData empty;
  std::string out;
  ASSERT_TRUE(WriteExtra(empty, out));
  Golden g;
  // Seven blocks of 52 bytes and 12 bytes of high scores, 376 bytes in all.
  g.RestEmpty(7);
  EXPECT_EQ(out, g.bytes) << "no records: 7, 0, 0 then the profile sections, without tag 6";
}

TEST(ProfileStream, RecordVersionsZeroToFourRead) {
  for (int32_t v = 0; v <= 4; ++v) {
    SCOPED_TRACE(v);
    ExtraData d;
    std::string why;
    ASSERT_TRUE(ReadExtra(OneRecord(v, ""), d, why)) << why;
    ASSERT_EQ(d.profiles[0].records.size(), 1u);
    const LevelSaveRecord& r = d.profiles[0].records[0];
    EXPECT_EQ(r.levelName, "level_1");
    EXPECT_EQ(r.levelUid, 77);
    EXPECT_FLOAT_EQ(r.unitProgress, 0.25f);
    EXPECT_EQ(r.day, 9);
    // A field newer than the record keeps its default. Version 3 shows the odd order: it has the
    // ground, but land and jungle stay 0.
    EXPECT_EQ(r.startEco, v >= 1 ? 11 : 0);
    EXPECT_EQ(r.startPollution, v >= 2 ? 12 : 0);
    EXPECT_EQ(r.startLand, v >= 4 ? 13 : 0);
    EXPECT_EQ(r.startJungle, v >= 4 ? 14 : 0);
    EXPECT_EQ(r.ground, v >= 3 ? std::vector<int32_t>({4, 1}) : std::vector<int32_t>());
  }
}

TEST(ProfileStream, TileSectionVersionsZeroToThreeRead) {
  for (int32_t v = 0; v <= 3; ++v) {
    SCOPED_TRACE(v);
    Golden s;
    s.I(kTagTiles).I(v).I(1).I(8).I(5).I(6).I(1);
    // A version adds one flag at the end of the entry: eco, then trash, then beach. Version 2 thus
    // writes two more ones, and beach stays false. Reading one integer too many or too few would
    // put the next tag out of step and fail the read.
    for (int32_t k = 1; k <= v; ++k) s.I(1);
    ExtraData d;
    std::string why;
    ASSERT_TRUE(ReadExtra(OneRecord(4, s.bytes), d, why)) << why;
    const TileSaveEntry& t = d.profiles[0].records[0].tiles.at(0);
    EXPECT_EQ(t.kind, 8);
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.y, 6);
    EXPECT_TRUE(t.prime);
    EXPECT_EQ(t.eco, v >= 1);
    EXPECT_EQ(t.trash, v >= 2);
    EXPECT_EQ(t.beach, v >= 3);
  }
}

TEST(ProfileStream, BuildingSectionVersionsZeroToFiveRead) {
  for (int32_t v = 0; v <= 5; ++v) {
    SCOPED_TRACE(v);
    Golden s;
    s.I(kTagBuildings).I(v).I(1).T("hotel").I(10).I(12).I(1).F(0.5f);
    // Ten different values, 100 to 109, so a shift by one place would show in classData[9].
    for (int c = 0; c < 10; ++c) s.I(c + 100);
    s.I(0);
    // What the versions add, in order: the incident's name and elapsed time, its response, the
    // demolition order, three scaffold values, and whether the building counts for goals.
    if (v >= 1) s.T("fire").F(4.0f);
    if (v >= 2) s.F(0.75f);
    if (v >= 3) s.I(1);
    if (v >= 4) s.I(2).I(3).I(4);
    if (v >= 5) s.I(1);
    ExtraData d;
    std::string why;
    ASSERT_TRUE(ReadExtra(OneRecord(4, s.bytes), d, why)) << why;
    const BuildingSaveEntry& b = d.profiles[0].records[0].buildings.at(0);
    EXPECT_EQ(b.name, "hotel");
    EXPECT_EQ(b.x, 10);
    EXPECT_EQ(b.y, 12);
    EXPECT_EQ(b.progressState, 1);
    EXPECT_EQ(b.classData[9], 109);
    EXPECT_EQ(b.incidentName, v >= 1 ? "fire" : "");
    EXPECT_FLOAT_EQ(b.incidentElapsed, v >= 1 ? 4.0f : 0.0f);
    EXPECT_FLOAT_EQ(b.incidentResponse, v >= 2 ? 0.75f : 0.0f);
    EXPECT_EQ(b.demolitionOrdered, v >= 3);
    EXPECT_EQ(b.scaffold[2], v >= 4 ? 4 : 0);
    EXPECT_EQ(b.countsForGoals, v >= 5);
  }
}

// The newest writer: a block that holds anything carries its slot and its owner's check (profile
// version 1), an empty one stays at version 0; the upgrades section stands only in a record with
// upgrades, so an island without any keeps the layout that readers from before upgrades read.
TEST(ProfileStream, NewestWriterMatchesTheGoldenLayout) {
  LevelSaveRecord r;
  r.levelName = "level_1";
  r.levelUid = 77;
  r.unitProgress = 0.25f;
  r.unitsToday = 3;
  r.day = 9;
  r.cameraX = 1.5f;
  r.cameraY = 0.5f;
  r.startEco = 11;
  r.startPollution = 12;
  r.startLand = 13;
  r.startJungle = 14;
  r.ground = {4, 1};
  // The flags are prime, eco, trash and beach, here on, off, on, off, so two neighbours exchanged
  // would be noticed.
  r.tiles.push_back({8, 5, 6, true, false, true, false});
  Golden s;
  s.I(kTagTiles).I(3).I(1).I(8).I(5).I(6).I(1).I(0).I(1).I(0);
  // Six more sections stand in a record even when they hold nothing, with their newest version and
  // a count of 0. Their order is part of the layout; the one with tag 2 is the buildings at
  // version 5.
  s.I(14).I(0).I(0).I(2).I(5).I(0).I(3).I(0).I(0).I(4).I(0).I(0).I(16).I(0).I(0).I(18).I(0).I(0);
  for (const bool withUpgrades : {false, true}) {
    SCOPED_TRACE(withUpgrades);
    ExtraData d;
    d.profiles[0].records.push_back(r);
    if (withUpgrades) d.profiles[0].records[0].upgrades = {"QuickHands"};
    // Every block gets an owner, but the six empty ones must still be written at version 0,
    // without slot and check.
    for (ProfileExtra& p : d.profiles) p.owner = 0xC0FFEE;
    std::string out;
    ASSERT_TRUE(WriteExtra(d, out));
    Golden g;
    // A tied head has two more integers behind the record count: slot 0 and the owner's check.
    g.I(kTagProfile).I(1).I(1).I(0).I(0xC0FFEE).I(kTagRecord).I(4).Record(4);
    g.bytes += s.bytes;
    if (withUpgrades) g.I(kTagUpgrades).I(0).I(1).T("QuickHands");
    g.I(kTagRecordsEnd).ProfileTail().RestEmpty(6);
    EXPECT_EQ(out, g.bytes);
    ExtraData back;
    std::string why;
    ASSERT_TRUE(ReadExtra(out, back, why)) << why;
    EXPECT_EQ(back.profiles[0].owner, std::optional<uint32_t>(0xC0FFEE));
    EXPECT_EQ(back.profiles[1].owner, std::nullopt) << "an empty block carries no tie";
    EXPECT_EQ(back.profiles[0].records.at(0).upgrades.size(), withUpgrades ? 1u : 0u);
  }
  // Without an owner (a block read from an older stream and written untouched) no tie is made up.
  ExtraData untied;
  // The same record with no owner set, so the expected bytes are those of OneRecord, with profile
  // version 0.
  untied.profiles[0].records.push_back(r);
  std::string out;
  ASSERT_TRUE(WriteExtra(untied, out));
  EXPECT_EQ(out, OneRecord(4, s.bytes));
}

// A block's tie names the slot it was written for: one read in another slot is refused.
TEST(ProfileStream, ATiedBlockReadInAnotherSlotIsRefused) {
  Golden g;
  g.EmptyProfile();
  // The second block in the stream is tied to slot 0, with owner check 1234. One empty block
  // before it and five after make the seven, so the slot number is what is wrong.
  g.I(kTagProfile).I(1).I(0).I(0).I(1234).I(12).I(0).I(1).T("level_1").I(2).I(11);
  g.RestEmpty(5);
  ExtraData d;
  std::string why;
  EXPECT_FALSE(ReadExtra(g.bytes, d, why));
  EXPECT_NE(why.find("profile 1: the block was written for profile slot 0"), std::string::npos) << why;
}

// A record's crops and counters come after its upgrades, and only when it has any: a record
// without them is written as before, and reads back without them.
TEST(ProfileStream, FieldsAndCountersFollowTheUpgradesWhenThereAreAny) {
  ExtraData d;
  LevelSaveRecord r;
  r.levelName = "level_2";
  r.upgrades = {"QuickHands"};
  r.fields.push_back({"Apple", 12, 27, 3, 2.5f, false, true});
  // A field without a crop but marked for uprooting is kept as an entry and not dropped as empty.
  r.fields.push_back({"", 13, 27, 0, 0.0f, false, true});
  r.counters.push_back({0, 900, 300});
  d.profiles[0].records.push_back(r);
  std::string out;
  ASSERT_TRUE(WriteExtra(d, out));
  const std::string counters = [] {
    Golden g;
    g.I(kTagCounters).I(0).I(1).I(0).I(900).I(300);
    return g.bytes;
  }();
  const std::string fields = [] {
    Golden g;
    g.I(kTagFields).I(0).I(2).T("Apple").I(12).I(27).I(3).F(2.5f).I(0).I(1);
    g.T("").I(13).I(27).I(0).F(0.0f).I(0).I(1);
    return g.bytes;
  }();
  // The two sections are looked for as whole byte runs, so this test does not depend on the rest
  // of the record. The counters must begin on the byte after the fields.
  const size_t at = out.find(fields);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(out.compare(at + fields.size(), counters.size(), counters), 0);
  ExtraData back;
  std::string why;
  ASSERT_TRUE(ReadExtra(out, back, why)) << why;
  const LevelSaveRecord& b = back.profiles[0].records.at(0);
  ASSERT_EQ(b.fields.size(), 2u);
  EXPECT_EQ(b.fields[0].crop, "Apple");
  EXPECT_EQ(b.fields[0].stage, 3);
  EXPECT_FLOAT_EQ(b.fields[0].timeLeft, 2.5f);
  EXPECT_TRUE(b.fields[1].uproot);
  ASSERT_EQ(b.counters.size(), 1u);
  EXPECT_EQ(b.counters[0].level, 900);
  EXPECT_EQ(b.counters[0].day, 300);

  d.profiles[0].records[0].fields.clear();
  d.profiles[0].records[0].counters.clear();
  std::string bare;
  ASSERT_TRUE(WriteExtra(d, bare));
  // Both sections go completely, heads included: 12 + 2 * 280 bytes of fields and 12 + 12 of
  // counters, 596 bytes in all.
  EXPECT_EQ(bare.size(), out.size() - fields.size() - counters.size());
  // back still holds the fields and counters of the read before, so finding none afterwards also
  // shows that a read replaces what was there.
  ASSERT_TRUE(ReadExtra(bare, back, why)) << why;
  EXPECT_TRUE(back.profiles[0].records.at(0).fields.empty());
  EXPECT_TRUE(back.profiles[0].records.at(0).counters.empty());
}

TEST(ProfileStream, LegacySectionsAreSkippedAndUnknownTagsStop) {
  Golden legacy;
  // The old sections have entries of different sizes: 256 bytes under tag 10, 272 under tag 1 and
  // 288 under tag 15. The reader has to know each size to step over them.
  legacy.I(10).I(0).I(2).T("old one").T("old two");
  legacy.I(1).I(0).I(1).T("x").I(1).I(2).I(3).I(4);
  legacy.I(15).I(0).I(1).T("y").Z(32);
  // A live section behind the skipped ones: its amount of 500 reads correctly when the skips ended
  // on the right byte.
  legacy.I(kTagResources).I(0).I(1).I(31).I(500).I(0);
  ExtraData d;
  std::string why;
  ASSERT_TRUE(ReadExtra(OneRecord(4, legacy.bytes), d, why)) << why;
  ASSERT_EQ(d.profiles[0].records[0].resources.size(), 1u);
  EXPECT_EQ(d.profiles[0].records[0].resources[0].amount, 500);

  Golden unknown;
  // Nothing tells how long the entries of an unknown tag are, so there is no way to step over it
  // and the read has to stop.
  unknown.I(9).I(0).I(0);
  EXPECT_FALSE(ReadExtra(OneRecord(4, unknown.bytes), d, why));
  EXPECT_NE(why.find("tag 9"), std::string::npos) << why;
  EXPECT_EQ(d.profiles[0].records.size(), 1u) << "the record being read stays with what it has";
}

TEST(ProfileStream, DamagedStreamsAreRefused) {
  const std::string good = OneRecord(4, "");
  struct Row {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  auto put = [](std::string& s, size_t at, int32_t v) {
    // Overwrites four bytes in place, low byte first, so the length of the stream and the offsets
    // behind it do not change.
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  // Profile head 12, record tag and version 8, two texts 512, six numbers 24, then 400, 4 and 40,
  // and the four start values 16: the ground count is at byte 1016.
  const size_t groundCountAt = 12 + 4 + 4 + 256 * 2 + 24 + 400 + 4 + 40 + 16;
  // The offsets below follow from the head: profile version at 4, record count at 8, record
  // version at 16. The last 12 bytes are the high-score section with its count at the end. A
  // ground count of 0x40000000 times 4 bytes is 2^32, which would wrap to 0 in 32 bits.
  const std::vector<Row> rows = {
      {"newer profile version", [&](std::string& s) { put(s, 4, 2); }},
      {"a tie cut short", [&](std::string& s) {
         put(s, 4, 1);
         // Leaves four integers: tag, version, record count and one read as the slot. The owner's
         // check is missing.
         s.resize(16);
       }},
      {"newer record version", [&](std::string& s) { put(s, 16, 5); }},
      {"huge record count", [&](std::string& s) { put(s, 8, 0x7FFFFFFF); }},
      {"huge ground count", [&](std::string& s) { put(s, groundCountAt, 0x40000000); }},
      {"huge high-score count", [&](std::string& s) { put(s, s.size() - 4, 1000000); }},
      {"no high-score section", [&](std::string& s) { s.resize(s.size() - 12); }},
      {"bytes after the end", [&](std::string& s) { s += "x"; }},
      {"not a profile", [&](std::string& s) { put(s, 0, 6); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Damage is done to a copy, so the rows do not add up.
    std::string bad = good;
    r.damage(bad);
    ExtraData d;
    std::string why;
    EXPECT_FALSE(ReadExtra(bad, d, why));
    EXPECT_FALSE(why.empty());
  }
  // Every cut is refused, never read past its end.
  for (size_t n = 0; n < good.size(); n += 7) {
    ExtraData d;
    std::string why;
    EXPECT_FALSE(ReadExtra(std::string_view(good).substr(0, n), d, why)) << n;
  }
}

TEST(ProfileStream, TextsWithoutTerminatorStayInsideTheirField) {
  Golden g;
  // The name fills its field to the last byte. One character is given up for the terminator,
  // leaving 255, but the reader still moves on by 256, or the status of 3 would be read wrongly.
  g.I(kTagProfile).I(0).I(0).I(12).I(0).I(1).T(std::string(256, 'A'), 256).I(3).I(17).I(0).I(0).I(11);
  g.RestEmpty(6);
  ExtraData d;
  std::string why;
  ASSERT_TRUE(ReadExtra(g.bytes, d, why)) << why;
  EXPECT_EQ(d.profiles[0].statuses.at(0).name, std::string(255, 'A'));
  EXPECT_EQ(d.profiles[0].statuses.at(0).status, 3);
}

TEST(ProfileStream, HighScoresDropNonPositiveBestsAndRecomputeChecks) {
  Golden g;
  g.RestEmpty(7);
  // Takes off the count of 0 that RestEmpty wrote, so the count of 2 and the two entries can take
  // its place.
  g.bytes.resize(g.bytes.size() - 4);
  // An entry is a level name of 256 bytes, then player and location of 250 each, then the best.
  // There are no checks in the stream, so the reader works them out from the texts. Ann's best of
  // 0 drops her entry, and Bob's 40 keeps his.
  g.I(2).T("level_1").T("Ann", 250).T("Harbour", 250).I(0).T("level_1").T("Bob", 250).T("Hill", 250).I(40);
  ExtraData d;
  std::string why;
  ASSERT_TRUE(ReadExtra(g.bytes, d, why)) << why;
  ASSERT_EQ(d.highscores.size(), 1u);
  EXPECT_EQ(d.highscores[0].playerName, "Bob");
  EXPECT_EQ(d.highscores[0].nameCheck, TextCheck("Bob"));
  EXPECT_EQ(d.highscores[0].locationCheck, TextCheck("Hill"));
}

TEST(ProfileStream, TooLongNamesAreRefusedNotCut) {
  ExtraData d;
  d.profiles[2].statuses.push_back({std::string(256, 'L'), 1});
  std::string out;
  EXPECT_FALSE(WriteExtra(d, out));
  // The blocks of slots 0 and 1 come before the bad name in slot 2, so an empty result shows that
  // a failed write hands out no partial stream.
  EXPECT_TRUE(out.empty());
  d.profiles[2].statuses[0].name.resize(255);
  EXPECT_TRUE(WriteExtra(d, out));
}

// Random store contents written, read and written again give the same bytes and the same values.
TEST(ProfileStream, RandomStoresSurviveWriteAndRead) {
  // The fixed seed makes a failing round come up again on the same standard library.
  std::mt19937 rng(1234);
  auto num = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto name = [&] {
    std::string s(static_cast<size_t>(num(0, 40)), 'a');
    // Any byte but 0, which would end the text early and lose the rest on reading. At up to 40
    // characters the names stay far below the limit of 255.
    for (char& c : s) c = static_cast<char>(num(1, 255));
    return s;
  };
  for (int round = 0; round < 40; ++round) {
    ExtraData d;
    for (ProfileExtra& p : d.profiles) {
      for (int i = num(0, 3); i > 0; --i) {
        LevelSaveRecord r;
        r.levelName = name();
        r.winMessage = name();
        r.levelUid = num(-5, 1 << 30);
        r.unitProgress = static_cast<float>(num(0, 100)) / 100.0f;
        r.day = num(0, 99);
        // Thirds have no exact float value, so the comparison of bytes below also shows that the
        // bits of a float are kept.
        r.cameraX = static_cast<float>(num(-10, 10)) / 3.0f;
        for (auto& b : r.statistics) b = static_cast<uint8_t>(num(0, 255));
        r.gameMode = num(0, 2);
        for (auto& c : r.modeState) c = num(-1000, 1000);
        r.ground.resize(static_cast<size_t>(num(0, 50)));
        for (auto& g : r.ground) g = num(0, 4);
        for (int k = num(0, 5); k > 0; --k) r.tiles.push_back({num(0, 10), num(0, 80), num(0, 80), !!num(0, 1), !!num(0, 1), !!num(0, 1), !!num(0, 1)});
        for (int k = num(0, 3); k > 0; --k) r.replacedBuildings.push_back({name(), num(0, 9), num(0, 9)});
        for (int k = num(0, 5); k > 0; --k) {
          BuildingSaveEntry b;
          b.name = name();
          b.x = num(0, 90);
          b.progressState = num(0, 2);
          b.progress = static_cast<float>(num(0, 8)) / 8.0f;
          for (auto& c : b.classData) c = num(-9, 9);
          b.incidentName = name();
          b.incidentElapsed = 2.5f;
          b.demolitionOrdered = !!num(0, 1);
          b.scaffold = {num(0, 3), num(0, 3), num(0, 3)};
          b.countsForGoals = !!num(0, 1);
          r.buildings.push_back(b);
        }
        for (int k = num(0, 5); k > 0; --k) {
          CritterSaveEntry c;
          c.kind = num(0, 2);
          c.x = num(0, 90);
          c.mode = num(0, 2);
          c.targetName = name();
          for (auto& v : c.classData) v = num(-9, 9);
          r.critters.push_back(c);
        }
        for (int k = num(0, 4); k > 0; --k) r.resources.push_back({num(0, 31), num(0, 9999), num(-1, 50)});
        for (int k = num(0, 4); k > 0; --k) r.consultants.push_back({name(), !!num(0, 1), num(0, 600)});
        for (int k = num(0, 2); k > 0; --k) r.tutorials.push_back({name(), {num(0, 1), num(0, 1)}});
        for (int k = num(0, 3); k > 0; --k) r.upgrades.push_back(name());
        for (int k = num(0, 3); k > 0; --k)
          r.fields.push_back({name(), num(0, 90), num(0, 70), num(0, 5), static_cast<float>(num(0, 50)) / 10.0f,
                              !!num(0, 1), !!num(0, 1)});
        for (int k = num(0, 3); k > 0; --k) r.counters.push_back({num(0, 32), num(-500, 5000), num(-500, 5000)});
        p.records.push_back(r);
      }
      for (int k = num(0, 3); k > 0; --k) p.goals.push_back({name(), {num(0, 5), num(0, 5), num(0, 5), num(0, 5)}});
      for (int k = num(0, 3); k > 0; --k) p.statuses.push_back({name(), num(1, 4)});
      for (int k = num(0, 3); k > 0; --k) p.research.push_back({name(), num(0, 1), num(0, 300)});
    }
    for (int k = num(0, 5); k > 0; --k) {
      LocalHighscoreEntry h;
      h.levelName = name();
      h.playerName = name();
      h.location = name();
      // At least 1, since the reader drops bests of 0 and below and the tables would then differ
      // in size.
      h.best = num(1, 100000);
      d.highscores.push_back(h);
    }
    std::string first, second;
    ASSERT_TRUE(WriteExtra(d, first));
    ExtraData back;
    std::string why;
    ASSERT_TRUE(ReadExtra(first, back, why)) << why;
    ASSERT_TRUE(WriteExtra(back, second));
    // Equal bytes cover the fields not compared one by one below. A field the writer left out
    // would be missing from both streams, which is why some values are also compared with the
    // original.
    EXPECT_EQ(first, second);
    for (size_t i = 0; i < d.profiles.size(); ++i) {
      ASSERT_EQ(back.profiles[i].records.size(), d.profiles[i].records.size());
      for (size_t k = 0; k < d.profiles[i].records.size(); ++k) {
        const LevelSaveRecord& a = d.profiles[i].records[k];
        const LevelSaveRecord& b = back.profiles[i].records[k];
        EXPECT_EQ(a.levelName, b.levelName);
        EXPECT_EQ(a.ground, b.ground);
        EXPECT_EQ(a.statistics, b.statistics);
        EXPECT_EQ(a.modeState, b.modeState);
        EXPECT_EQ(a.buildings.size(), b.buildings.size());
        EXPECT_EQ(a.critters.size(), b.critters.size());
        EXPECT_EQ(a.upgrades, b.upgrades);
        ASSERT_EQ(a.fields.size(), b.fields.size());
        for (size_t f = 0; f < a.fields.size(); ++f) EXPECT_EQ(a.fields[f].crop, b.fields[f].crop);
        EXPECT_EQ(a.counters.size(), b.counters.size());
      }
      EXPECT_EQ(back.profiles[i].statuses.size(), d.profiles[i].statuses.size());
    }
    ASSERT_EQ(back.highscores.size(), d.highscores.size());
    // The entries were made without checks, so a matching check in the loaded one was worked out
    // from its text.
    for (size_t i = 0; i < d.highscores.size(); ++i)
      EXPECT_EQ(back.highscores[i].nameCheck, TextCheck(d.highscores[i].playerName));
  }
}

}  // namespace

namespace {

// Read in binary mode, so no byte is changed on the way. A file that cannot be opened gives an
// empty string and no error of its own.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/tests/game/economy/fixtures/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Streams written by a separate writer (make_store_streams.py in the fixtures folder).
TEST(ProfileStreamFixtures, OlderVersionsReadAndDamagedOnesAreRefused) {
  ExtraData d;
  std::string why;
  ASSERT_TRUE(ReadExtra(Fixture("record_v2_building_v0.bin"), d, why)) << why;
  const LevelSaveRecord& r = d.profiles[0].records.at(0);
  // The record is old enough to have pollution but neither land nor ground, and its tiles have eco
  // but no trash yet. The missing values must read as defaults, not as bytes of what follows.
  EXPECT_EQ(r.startPollution, 12);
  EXPECT_EQ(r.startLand, 0);
  EXPECT_TRUE(r.ground.empty());
  EXPECT_TRUE(r.tiles.at(0).eco);
  EXPECT_FALSE(r.tiles.at(0).trash);
  const BuildingSaveEntry& b = r.buildings.at(0);
  EXPECT_EQ(b.name, "Cabin");
  EXPECT_EQ(b.classData[9], 9);
  EXPECT_TRUE(b.incidentName.empty());
  EXPECT_FALSE(b.demolitionOrdered);
  EXPECT_EQ(b.scaffold[0], 0);
  EXPECT_FALSE(b.countsForGoals);
  ASSERT_EQ(d.highscores.size(), 1u) << "a best of 0 is not loaded";

  ASSERT_TRUE(ReadExtra(Fixture("record_v4_building_v5.bin"), d, why)) << why;
  EXPECT_EQ(d.profiles[0].records.at(0).buildings.at(0).incidentName, "fire");
  EXPECT_TRUE(d.profiles[0].records.at(0).buildings.at(0).countsForGoals);

  ASSERT_TRUE(ReadExtra(Fixture("two_records_v3.bin"), d, why)) << why;
  ASSERT_EQ(d.profiles[0].records.size(), 2u);
  // The second record is the one checked, since it reads correctly when the reader found the exact
  // end of the first.
  EXPECT_EQ(d.profiles[0].records[1].startEco, 11);
  EXPECT_EQ(d.profiles[0].records[1].startPollution, 0);
  EXPECT_EQ(d.profiles[0].records[1].buildings.at(0).scaffold[0], 2);

  for (const char* name : {"damaged_cut.bin", "damaged_unknown_tag.bin", "damaged_huge_count.bin",
                           "damaged_newer_record.bin"}) {
    const std::string bytes = Fixture(name);
    // An empty stream is refused too, so without this check a missing fixture would pass for a
    // refused one.
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_FALSE(ReadExtra(bytes, d, why)) << name;
  }
}

}  // namespace
