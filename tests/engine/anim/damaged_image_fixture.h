// Drawing from the sprite set on the real GL renderer where an image's header reads and its body
// does not decode (it waits for its first draw, as the game's images do): a folder on disk with a
// sprite table naming a whole and a damaged picture, and a green panel drawn first so that its
// texture is the one bound when a drawer goes on without binding its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/res_man.h"
#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_sprite.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace anim_test {

class DamagedImageFixture : public render_test::DiskImagesFixture<64, 48> {
 protected:
  static constexpr uint32_t kCleared = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

  explicit DamagedImageFixture(std::string folder) : DiskImagesFixture(std::move(folder)) {}
  void SetUp() override {
    DiskImagesFixture::SetUp();
    ui::SpriteSet::Get().Clear();
    const std::vector<uint8_t> red = testing_support::EncodePng(8, 8, std::vector<uint32_t>(64, kRed));
    std::vector<uint8_t> broken = red;
    for (size_t i = 41; i + 12 < broken.size(); ++i) broken[i] = static_cast<uint8_t>(i * 37);  // the image data
    Write("img/whole.png", red);
    Write("img/broken.png", broken);
    Write("img/green.png", testing_support::EncodePng(8, 8, std::vector<uint32_t>(64, kGreen)));
    const std::string table =
        "Sprites = {\n"
        "{ Name = 'whole', ImageFile = 'img/whole.png', SpriteC = 1 },\n"
        "{ Name = 'broken', ImageFile = 'img/broken.png', SpriteC = 1 },\n"
        "}\n";
    Write("tables/sprites.lua", std::vector<uint8_t>(table.begin(), table.end()));
    res::ResMan::Instance().SetMakeLater(true);
    ASSERT_TRUE(ui::SpriteSet::Get().Load("tables/sprites.lua"));
  }
  void TearDown() override {
    panel_.Release();
    ui::SpriteSet::Get().Clear();
    res::ResMan::Instance().SetMakeLater(false);
    DiskImagesFixture::TearDown();
  }
  // Clears the window and draws the green panel in its top left corner (8 x 8 pixels).
  void ClearAndDrawPanel() {
    g->Clear(kCleared, 1.0f, 0, 1);
    if (!panel_.HasImage()) {
      ASSERT_TRUE(panel_.Create("img/green.png", {0, 0}, {1, 1}, false));
    }
    panel_.position = math::Vec2(0.0f, 0.0f);
    ASSERT_TRUE(panel_.Render());
  }
  // Pixels right of the panel's column that are not the cleared colour.
  int DrawnPixels() {
    int n = 0;
    for (uint32_t p : Read(16, 0, kWidth - 16, kHeight)) n += p != kCleared ? 1 : 0;
    return n;
  }

 private:
  ui::UISprite panel_;
};

}  // namespace anim_test
