// Building sprite table: defaults, duplicates, clamps, and a save that reads back the same records.
#include "game/tables/building_sprites.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <regex>
#include <set>

#include "tests/game/sample_content.h"
#include "tests/support/content_fixture.h"

namespace {

using Record = VDABuildingSprites::BUILDING_SPRITES;

// Loads sprite tables through VDABuildingSprites from the fixture's content and checks the
// filled-in defaults, the save and the sample's own looks. The round trip loads a table, saves it
// over the same file, loads it again and hands each pair of records to ExpectSame.
class BuildingSpritesTest : public testing_support::ContentTest {
 protected:
  BuildingSpritesTest() : ContentTest("building_sprites", 64, 64) {}
};

// The order of the arguments matters: a is the record before the save, b the one read back. An
// attachment with both a Sprite and a Biped is expected to lose its Sprite on the way.
void ExpectSame(const Record& a, const Record& b) {
  SCOPED_TRACE(a.Name);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.BaseSprite, b.BaseSprite);
  EXPECT_EQ(a.WorkSprite, b.WorkSprite);
  EXPECT_EQ(a.ConstructSprite, b.ConstructSprite);
  EXPECT_EQ(a.FGSprite, b.FGSprite);
  EXPECT_EQ(a.Icon, b.Icon);
  EXPECT_FLOAT_EQ(a.Offset.x, b.Offset.x);
  EXPECT_FLOAT_EQ(a.Offset.y, b.Offset.y);
  EXPECT_FLOAT_EQ(a.FGOffset.x, b.FGOffset.x);
  EXPECT_FLOAT_EQ(a.FGOffset.y, b.FGOffset.y);
  EXPECT_EQ(a.ConstructCount, b.ConstructCount);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  // Stops here on a difference in size, since the loop indexes both lists by the length of the
  // first.
  ASSERT_EQ(a.Attachments.size(), b.Attachments.size());
  for (size_t i = 0; i < a.Attachments.size(); ++i) {
    const VDABuildingAttachment& x = a.Attachments[i];
    const VDABuildingAttachment& y = b.Attachments[i];
    EXPECT_EQ(x.Biped.empty() ? x.Sprite : "", y.Sprite);  // a bone animation wins over a sprite
    EXPECT_EQ(x.Biped, y.Biped);
    EXPECT_FLOAT_EQ(x.Offset.x, y.Offset.x);
    EXPECT_FLOAT_EQ(x.Offset.y, y.Offset.y);
    EXPECT_EQ(x.RenderPopulation, y.RenderPopulation);
    EXPECT_EQ(x.RenderWorking, y.RenderWorking);
    EXPECT_EQ(x.RenderBase, y.RenderBase);
    EXPECT_EQ(x.IsPrimary, y.IsPrimary);
    EXPECT_EQ(x.Fade, y.Fade);
    EXPECT_EQ(x.IsBackground, y.IsBackground);
    EXPECT_EQ(x.MouseOver, y.MouseOver);
  }
}

// Unlike the building records, a second entry of the same name is not kept, so only Hut and Wide
// remain. Of Hut's three attachments, the one with neither sprite nor bone animation and the bare
// 'x' are dropped, leaving the dance.
TEST_F(BuildingSpritesTest, DefaultsFollowTheBaseSpriteAndDuplicatesAreDropped) {
  WriteFile("s.lua",
            "BuildingSprites = { { Name = 'Hut', BaseSprite = 'hut',"
            "   Attachments = { { Offset = { 1, 2 } }, 'x', { Biped = 'dance' } } },"
            " { Name = 'HUT', BaseSprite = 'other' }, { BaseSprite = 'nameless' },"
            " { Name = 'Wide', Width = 0, Height = 1e9, ConstructCount = -4, Offset = { 0/0, 3 } } }");
  const VDABuildingSprites sprites("s.lua");
  ASSERT_EQ(sprites.Records().size(), 2u);
  const Record* hut = sprites.Find("hut");
  ASSERT_NE(hut, nullptr);
  EXPECT_EQ(hut->BaseSprite, "hut");
  EXPECT_EQ(hut->WorkSprite, "hut");
  EXPECT_EQ(hut->ConstructSprite, "hut");
  EXPECT_EQ(sprites.GetIcon("Hut"), "hut");
  EXPECT_EQ(hut->ConstructCount, 1);
  EXPECT_EQ(hut->Width, 1);
  ASSERT_EQ(hut->Attachments.size(), 1u);
  EXPECT_EQ(hut->Attachments[0].Biped, "dance");
  EXPECT_EQ(hut->Attachments[0].RenderPopulation, -1);
  const Record* wide = sprites.Find("Wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Width, 1);
  // Height 1e9 is cut to 16, and Width 0 and ConstructCount -4 rise to 1. Only the NaN half of the
  // offset is reset; its y stays 3.
  EXPECT_EQ(wide->Height, 16);
  EXPECT_EQ(wide->ConstructCount, 1);
  EXPECT_FLOAT_EQ(wide->Offset.x, 0.0f);
  EXPECT_FLOAT_EQ(wide->Offset.y, 3.0f);
  EXPECT_EQ(log().Count("listed twice"), 1);
  EXPECT_EQ(sprites.GetIcon("nobody"), "");
}

TEST_F(BuildingSpritesTest, SaveReadsBackTheSameRecordsUnderADecimalCommaLocale) {
  WriteFile("info/building_sprites.lua",
            testing_support::SampleFile("info/building_sprites.lua") +
                "table.insert(BuildingSprites, { Name = 'Both', BaseSprite = 'b', Offset = { 1.25, -2.5 },"
                " Attachments = { { Sprite = 's', Biped = 'dance', MouseOver = true, IsBackground = 1,"
                " Offset = { 0.125, 7 } } } })\n");
  VDABuildingSprites first;
  ASSERT_GT(first.Records().size(), 3u);
  // Copied into a string, because a later setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.utf8");
  // Only the save runs under the comma locale, which is put back before the first check that could
  // leave the test.
  const bool ok = first.Save();
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(ok);
  const std::string text = ReadFile("info/building_sprites.lua");
  // A ConstructCount of 1 is the default and is left out of the saved text.
  EXPECT_EQ(text.find("ConstructCount = 1,"), std::string::npos);
  EXPECT_NE(text.find("1.250000"), std::string::npos);
  // With a decimal comma, Lua would read 1,250000 as two values, 1 and 250000.
  EXPECT_EQ(text.find("1,250000"), std::string::npos);
  const VDABuildingSprites second;
  ASSERT_EQ(second.Records().size(), first.Records().size());
  for (size_t i = 0; i < first.Records().size(); ++i) ExpectSame(*first.Records()[i], *second.Records()[i]);
  EXPECT_EQ(log().Count("MSG_WARNING"), 0) << log().All();
  // Skips last, so every check above has already run, with or without such a locale.
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed; checked under C only";
}

TEST_F(BuildingSpritesTest, AFailedSaveReportsAndKeepsTheOldFile) {
  WriteFile("info/building_sprites.lua", "BuildingSprites = { { Name = 'Hut', BaseSprite = 'hut' } }");
  const VDABuildingSprites sprites;
  // A folder of that name makes the write fail, and it must still be there afterwards.
  std::filesystem::create_directories(dir() / "blocked.lua");  // a folder where the file would go
  EXPECT_FALSE(sprites.Save("blocked.lua"));
  EXPECT_TRUE(std::filesystem::is_directory(dir() / "blocked.lua"));
  EXPECT_TRUE(log().Contains("not saved"));
}

// Every look the sample's table names is a sprite the game registers, so nothing a player builds
// or meets on the sample islands stands invisible: the base, work and front looks, each
// construction frame, each attachment, the icons; a look drawn in variants ("parasol") counts
// through its first variant.
TEST_F(BuildingSpritesTest, EveryLookOfTheSampleTableIsASpriteOfTheGame) {
  std::set<std::string> registered;
  // Collects names from the text of the sprite lists without running them, so it finds only names
  // written as Name = "..." in double quotes.
  const std::regex name(R"re(Name = "([^"]+)")re");
  for (const char* file : {"img/sprites.lua", "ui_img/sprites.lua"}) {
    const std::string text = testing_support::SampleFile(file);
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) registered.insert((*it)[1]);
  }
  // An empty look passes, as it names no sprite. "parasol" passes if "parasol1" is registered.
  auto known = [&](const std::string& look) {
    return look.empty() || registered.count(look) > 0 || registered.count(look + "1") > 0;
  };
  WriteFile("info/building_sprites.lua", testing_support::SampleFile("info/building_sprites.lua"));
  const VDABuildingSprites sprites("info/building_sprites.lua");
  ASSERT_FALSE(sprites.Records().empty());
  for (const auto& r : sprites.Records()) {
    SCOPED_TRACE(r->Name);
    for (const std::string& look : {r->BaseSprite, r->WorkSprite, r->FGSprite, r->Icon})
      EXPECT_TRUE(known(look)) << look;
    // With several construction frames the names are numbered from 1, so a count of 3 needs _1, _2
    // and _3. A single frame uses the bare name.
    if (r->ConstructCount > 1)
      for (int k = 1; k <= r->ConstructCount; ++k) EXPECT_TRUE(known(r->ConstructSprite + "_" + std::to_string(k)));
    else
      EXPECT_TRUE(known(r->ConstructSprite)) << r->ConstructSprite;
    // Checks sprites only: an attachment with just a bone animation has an empty Sprite and
    // passes.
    for (const VDABuildingAttachment& a : r->Attachments) EXPECT_TRUE(known(a.Sprite)) << a.Sprite;
  }
}

}  // namespace
