// The sample game's sprite files and skins, read from the packed archive of the build: every
// sprite finds its image, every skin slice loads, and buttons give hit masks.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/base/vfs/file_system.h"
#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_skin.h"
#include "engine/sprites/ui_sprite.h"
#include "tests/engine/render/render_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the engine inside the built game directory, with the real archive mounted and a 1024 x 768
// GL renderer. The sprite and skin sets are shared by the whole process, so each test must leave
// them empty.
class ContentSpritesTest : public render_test::GlGraphicsFixture<1024, 768> {
 protected:
  void SetUp() override {
    game_ = VELANDRA_BINARY_DIR "/game";
    ASSERT_TRUE(fs::exists(game_ / "velandra.arc")) << "content not built";
    old_ = fs::current_path();
    // The archive is mounted by a relative name, so the working directory has to change first. The
    // old one is kept for TearDown.
    fs::current_path(game_);
    vfs::FileSystem::Instance().MountArchive("velandra.arc");
    GlGraphicsFixture::SetUp();
  }
  void TearDown() override {
    // The sets are emptied while the renderer still exists, because their entries refer to images
    // that belong to it.
    ui::GetSkinSet().Clear();
    ui::SpriteSet::Get().Clear();
    GlGraphicsFixture::TearDown();
    fs::current_path(old_);
  }
  fs::path game_, old_;
};

TEST_F(ContentSpritesTest, EverySpriteFileAndSkinLoads) {
  for (const char* file : {"ui_img/loadingsprites.lua", "img/sprites.lua", "tiles/sprites.lua", "ui_img/sprites.lua",
                           "decals/sprites.lua", "sprites/sprites.lua", "effects/sprites.lua", "story/sprites.lua",
                           "trophies/sprites.lua", "bganim/sprites.lua"})
    EXPECT_TRUE(ui::SpriteSet::Get().Load(file)) << file;
  // The log is checked after the whole list has loaded, so a name defined twice in two different
  // files is caught as well.
  EXPECT_FALSE(render_test::Logged("Missing Sprite"));
  EXPECT_FALSE(render_test::Logged("Duplicate sprite"));
  EXPECT_GE(ui::SpriteSet::Get().Count(), 45u);
  const ui::SpriteInstance* spinner = ui::SpriteSet::Get().GetSprite("loading_spinner");
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->frameCount, 8);
  // Frame sizes are fractions of the screen, here 32 of 1024 pixels, and describe one frame, not
  // the strip of eight.
  EXPECT_FLOAT_EQ(spinner->GetFrameSize().x, 32.0f / 1024);
  // The island's pieces: paths, the progress bar and the scaffolding.
  for (const char* name : {"Path_Horizontal", "Path_Vertical", "arrow_left", "arrow_right", "arrow_up", "arrow_down",
                           "Path_Top_Left", "Path_Top_Right", "Path_Bottom_Left", "Path_Bottom_Right",
                           "progress_empty", "progress_full", "yellowline_front", "yellowline_left",
                           "yellowline_right"}) {
    const ui::SpriteInstance* piece = ui::SpriteSet::Get().GetSprite(name);
    // Stops before the null pointer would be read; the image check below merely records a failure
    // and lets the other names be tried.
    ASSERT_NE(piece, nullptr) << name;
    EXPECT_NE(piece->image, nullptr) << name;
  }

  ASSERT_TRUE(ui::LoadSkins("ui/skins.skin"));
  EXPECT_FALSE(render_test::Logged("Unable to load image"));
  ui::UISkinData* frame = ui::GetSkinSet().Find("Frame");
  ASSERT_NE(frame, nullptr);
  for (const auto& state : frame->states)
    for (const auto& slice : state.slices) EXPECT_TRUE(slice.HasImage());
  // A request for no size at all is raised to what the frame needs at least, 48 pixels across.
  EXPECT_FLOAT_EQ(frame->SnapSize({0.0f, 0.0f}).x, 48.0f / 1024);
  ASSERT_NE(ui::GetSkinSet().Find("Button"), nullptr);
  EXPECT_TRUE(ui::GetSkinSet().Find("Button")->states[1].wholeImage);

  // Rounded buttons: the corners are see-through to the hit test, the middle is not.
  ui::UISprite button;
  ASSERT_TRUE(button.Create("button_off", {0, 0}, {1, 1}, false));
  // The mask must exist before the hit tests below can tell opaque texels from clear ones.
  ASSERT_TRUE(button.CreateMask());
  button.position = {0.25f, 0.25f};
  // Hit tests take screen positions, so the middle is the position plus half the size, and the
  // position alone is the top-left corner, which the rounding leaves clear.
  EXPECT_TRUE(button.HitTestMask(button.position + button.size * 0.5f));
  EXPECT_FALSE(button.HitTestMask(button.position));
}

}  // namespace
