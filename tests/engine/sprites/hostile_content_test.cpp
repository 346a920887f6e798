// Content that names what the disk does not hold, or an image whose body does not decode, through
// the real sprite table and UI sprites on the GL renderer: a miss in a folder of thousands of files
// reads its listing once, the log lines it causes stay bounded, and a damaged image draws nothing
// whichever sprite draws it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/res_man.h"
#include "engine/sprites/sprite_batch.h"
#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_sprite.h"
#include "engine/sprites/ui_trsprite.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace sprite_test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPanelRed = 0xFFFF0000, kCleared = 0xFF000000;

class HostileContentTest : public render_test::DiskImagesFixture<64, 48> {
 protected:
  HostileContentTest() : DiskImagesFixture("velandra_hostile_content") {}
  void SetUp() override {
    DiskImagesFixture::SetUp();
    ui::SpriteSet::Get().Clear();
    util::SetContentLineLimits();
  }
  void TearDown() override {
    ui::SpriteSet::Get().Clear();
    res::ResMan::Instance().SetMakeLater(false);
    util::SetContentLineLimits();
    DiskImagesFixture::TearDown();
  }
  // A sprite table of one sprite per image name.
  void WriteTable(const std::string& file, const std::string& prefix, const std::vector<std::string>& images) {
    std::string text = "Sprites = {\n";
    for (size_t i = 0; i < images.size(); ++i)
      text += "{ Name = '" + prefix + std::to_string(i) + "', ImageFile = '" + images[i] + "', SpriteC = 1 },\n";
    text += "}\n";
    Write(file, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Folders last changed at `shift` from now, far enough that a change made now shows as a new time.
  void Settle(const std::vector<fs::path>& folders,
              fs::file_time_type::duration shift =
                  -std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::hours(1))) {
    for (const fs::path& folder : folders) fs::last_write_time(folder, fs::file_time_type::clock::now() + shift);
  }
  static size_t LinesWith(const std::string& part) {
    size_t n = 0;
    for (const std::string& line : render_test::Captured())
      if (line.find(part) != std::string::npos) ++n;
    return n;
  }
};

// A sprite table naming hundreds of images missing from a folder of thousands: each miss is
// answered from the folder's listing, read once, whether the folders were last changed long ago or
// (a clock set ahead, files unpacked with their makers' times) lie in the future; a file added
// later is found all the same.
TEST_F(HostileContentTest, MissesInABigFolderReadItsListingOnce) {
  using Duration = fs::file_time_type::duration;
  const struct {
    const char* when;
    Duration shift;
  } cases[] = {
      {"an hour ago", -std::chrono::duration_cast<Duration>(std::chrono::hours(1))},
      {"a year ahead", std::chrono::duration_cast<Duration>(std::chrono::hours(24 * 365))},
  };
  fs::create_directories(dir / "img");
  for (int i = 0; i < 3000; ++i) std::ofstream(dir / "img" / ("file_" + std::to_string(i) + ".dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    ui::SpriteSet::Get().Clear();
    fs::remove(dir / "img/Late.png");
    std::vector<std::string> missing;
    for (int i = 0; i < 400; ++i) missing.push_back("img/missing_" + std::to_string(i) + ".png");
    WriteTable("tables/sprites.lua", "missing", missing);
    Settle({dir, dir / "img", dir / "tables"}, c.shift);
    vfs::FileSystem& files = vfs::FileSystem::Instance();
    files.ForgetDiskListings();
    const size_t before = files.ListingsRead();
    ASSERT_TRUE(ui::SpriteSet::Get().Load("tables/sprites.lua"));
    EXPECT_EQ(ui::SpriteSet::Get().GetSprite("missing0"), nullptr);
    EXPECT_LE(files.ListingsRead() - before, 4u) << "the folder listing was read again for each missing name";

    // The folder changes: a name written in another letter case is found in its new listing.
    Write("img/Late.png", testing_support::EncodePng(4, 4, std::vector<uint32_t>(16, 0xFF00FF00)));
    WriteTable("tables/late.lua", "late", {"IMG/LATE.PNG"});
    EXPECT_TRUE(ui::SpriteSet::Get().Load("tables/late.lua"));
    EXPECT_NE(ui::SpriteSet::Get().GetSprite("late0"), nullptr);
  }
}

// Missing images write a few lines each; one table's share of them, and the whole run's, end
// with one line saying what is dropped, and the long names in them are cut.
TEST_F(HostileContentTest, LinesAboutMissingImagesAreBoundedPerFileAndPerRun) {
  std::vector<std::string> longNames;
  for (int i = 0; i < 1000; ++i) longNames.push_back("img/" + std::string(2500, 'x') + std::to_string(i) + ".png");
  WriteTable("tables/long.lua", "long", longNames);
  render_test::Captured().clear();
  ASSERT_TRUE(ui::SpriteSet::Get().Load("tables/long.lua"));
  size_t bytes = 0;
  for (const std::string& line : render_test::Captured()) {
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    bytes += line.size();
  }
  EXPECT_LE(render_test::Captured().size(), util::ContentLineLimits().perFile + 3);
  EXPECT_EQ(LinesWith("Dropped the further lines about the files tables/long.lua names"), 1u);
  EXPECT_LT(bytes, size_t{40} << 10);

  // A panel's image of a name that long: its lines carry it cut.
  render_test::Captured().clear();
  ui::UISprite sprite;
  EXPECT_FALSE(sprite.Create("ui/" + std::string(2500, 'y') + ".png", {0, 0}, {1, 1}, false));
  EXPECT_GE(LinesWith("Unable to load image ui/yyy"), 1u);
  for (const std::string& line : render_test::Captured()) EXPECT_LT(line.size(), 400u) << line.substr(0, 400);

  render_test::Captured().clear();
  const util::ContentLineLimits limits;
  const int tables = static_cast<int>(limits.perRun / limits.perFile) + 5;
  for (int t = 0; t < tables; ++t) {
    std::vector<std::string> missing;
    for (int i = 0; i < 200; ++i) missing.push_back("img/t" + std::to_string(t) + "_" + std::to_string(i) + ".png");
    const std::string file = "tables/t" + std::to_string(t) + ".lua";
    WriteTable(file, "t" + std::to_string(t) + "_", missing);
    ASSERT_TRUE(ui::SpriteSet::Get().Load(file));
  }
  EXPECT_EQ(LinesWith("Dropped the further lines about missing or damaged content files"), 1u);
  EXPECT_LE(render_test::Captured().size(), limits.perRun + static_cast<size_t>(tables) + 1);
}

// A PNG whose header reads but whose body does not decode: the load (header only) goes well, the
// first draw fails it, and from then on it is absent: nothing drawn, the load's lines told once.
// So for each way a panel image is drawn; the same image whole shows red where it is checked.
TEST_F(HostileContentTest, AnImageWhoseBodyDoesNotDecodeDrawsNothingAndIsToldOnce) {
  using Draw = std::function<void()>;
  const math::Vec2 at(10.0f / kWidth, 6.0f / kHeight), extent(8.0f / kWidth, 8.0f / kHeight);
  const struct {
    const char* drawer;
    const char* holder;  // named in the load's line
    std::function<Draw(const std::string& file)> make;
  } drawers[] = {
      {"UI sprite", "UI sprite",
       [&](const std::string& file) -> Draw {
         auto sprite = std::make_shared<ui::UISprite>();
         sprite->Create(file, {0, 0}, {1, 1}, false);
         sprite->position = at;
         return [sprite] { sprite->Render(); };
       }},
      {"TrSprite", "TrSprite",
       [&](const std::string& file) -> Draw {
         auto sprite = std::make_shared<TrSprite>();
         sprite->Setup(file, false, false, true, false, 0xFFFFFFFF, {0, 0}, {1, 1});
         sprite->SetRect(at, extent);
         return [sprite] { sprite->Render(); };
       }},
      {"sprite batch", "UI sprite",
       [&](const std::string& file) -> Draw {
         auto sprite = std::make_shared<ui::UISprite>();
         sprite->Create(file, {0, 0}, {1, 1}, false);
         return [sprite, at] {
           SpriteBatch batch;
           batch.Add(sprite.get(), at);
           batch.Flush({0, 0}, true);
         };
       }},
  };
  const std::vector<uint8_t> whole = testing_support::EncodePng(8, 8, std::vector<uint32_t>(64, kPanelRed));
  ASSERT_GT(whole.size(), 60u);
  std::vector<uint8_t> broken = whole;
  for (size_t i = 41; i < broken.size() - 12; ++i) broken[i] = static_cast<uint8_t>(i * 37);  // the image data
  res::ResMan::Instance().SetMakeLater(true);
  int n = 0;
  for (const auto& d : drawers) {
    SCOPED_TRACE(d.drawer);
    const std::string name = "ui/panel" + std::to_string(n++);
    Write(name + "_whole.png", whole);
    Write(name + "_broken.png", broken);
    g->Clear(kCleared, 1.0f, 0, 1);
    d.make(name + "_whole.png")();
    ASSERT_EQ(Pixel(12, 8), kPanelRed) << "the check cannot see this drawer";

    g->Clear(kCleared, 1.0f, 0, 1);
    render_test::Captured().clear();
    const Draw draw = d.make(name + "_broken.png");
    for (int frame = 0; frame < 3; ++frame) {
      draw();
      EXPECT_EQ(Pixel(12, 8), kCleared) << "drawn as a box";
    }
    const std::string told = "Unable to load image " + name + "_broken.png into the " + d.holder;
    EXPECT_EQ(LinesWith("Error loading resource " + name + "_broken.png"), 1u);
    EXPECT_EQ(LinesWith(told), 1u);
    // Loaded again, it is a failed image at once.
    d.make(name + "_broken.png")();
    EXPECT_EQ(LinesWith(told), 2u);
    EXPECT_EQ(Pixel(12, 8), kCleared);
  }
}

}  // namespace
}  // namespace sprite_test
