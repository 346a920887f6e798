// Game logic without a window: a panel with a real image file, a state's frames through the flow
// and an audio manager's cycle, on the null renderer and the silent sound device, with SDL's
// video never started and no GL context made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_manager.h"
#include "engine/audio/bass_audio.h"
#include "engine/render/null_graphics.h"
#include "engine/render/res_man.h"
#include "platform/audio/null_device.h"
#include "tests/engine/gameflow/flow_fixture.h"
#include "tests/support/gl/test_window.h"
#include "tests/support/png_bytes.h"
#include "tests/support/synthetic_input.h"

namespace gameflow_test {
namespace {

// Runs a button click, three game frames and some audio calls on a null renderer and a null sound
// device, then checks that neither SDL video nor GL was started. The fixture swaps its own
// renderer into the global pointer and hides any SDL driver setting until teardown. The catalogue
// offers one theme, one sound and one loop, whose names must match the files and sound bank the
// test writes.
class OneThemeCatalogue : public audio::AudioData {
 public:
  int GetThemeCount() const override { return 1; }
  int GetStingCount() const override { return 0; }
  int GetSoundCount() const override { return 1; }
  int GetLoopCount() const override { return 1; }
  std::string GetMusicName(int) const override { return "island_theme"; }
  std::string GetStingName(int) const override { return ""; }
  std::string GetSoundName(int) const override { return "click"; }
  std::string GetLoopName(int) const override { return "waves"; }
};

class HeadlessTest : public FlowTest {
 protected:
  void SetUp() override {
    // The value is copied because unsetenv may invalidate the pointer from getenv; the optional
    // keeps an unset variable apart from an empty one.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) videoDriver_ = driver;
    ::unsetenv("SDL_VIDEODRIVER");
    FlowTest::SetUp();
    previous_ = g_graphics;
    g_graphics = &graphics;
    ASSERT_TRUE(graphics.CreateDevice(800, 600, false, false));
  }
  void TearDown() override {
    // The null renderer dies with the fixture, so the global must let go of it here, while the
    // base fixture's renderer still exists.
    g_graphics = previous_;
    res::ResMan::Instance().Clear();
    FlowTest::TearDown();
    if (videoDriver_) ::setenv("SDL_VIDEODRIVER", videoDriver_->c_str(), 1);
  }
  NullGraphics graphics;

 private:
  Graphics* previous_ = nullptr;
  std::optional<std::string> videoDriver_;
};

TEST_F(HeadlessTest, PanelsStatesAndSoundRunWithoutAWindow) {
  // The button's image is opaque on its left half only, so its hit mask decides clicks.
  std::vector<uint32_t> px(8 * 4);
  // Both halves are white and differ only in the top byte, alpha: 0xFF in columns 0 to 3, zero in
  // columns 4 to 7.
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 8 < 4) ? 0xFFFFFFFFu : 0x00FFFFFFu;
  const std::vector<uint8_t> png = testing_support::EncodePng(8, 4, px);
  Write("ui_img/button.png", std::string(png.begin(), png.end()));
  Write("ui/island.ui",
        "Panel = { Name = 'Island', Pos = {0,0}, Size = {1,1}, Children = {\n"
        "  { Name = 'Build', Pos = {0.1,0.1}, Size = {0.2,0.1}, MouseOff = 'ui_img/button.png', UseMask = true,\n"
        "    lmb_release = 'builds = (builds or 0) + 1' } } }");
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/island.ui");
  ASSERT_NE(panel, nullptr);
  ui::UIWidget* build = panel->GetWidgetByName("Build");
  ASSERT_NE(build, nullptr);
  Image* image = build->images[0].GetImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 8);
  EXPECT_EQ(image->height, 4);
  // The button spans x 0.1 to 0.3, so 0.28 lies 0.18 / 0.2 = 0.9 across, in clear column 7; 0.11
  // lies 0.05 across, in opaque column 0.
  testing_support::Click(math::Vec2(0.28f, 0.15f));
  EXPECT_TRUE(IsNil("builds")) << "the clear half of the image takes no click";
  testing_support::Click(math::Vec2(0.11f, 0.15f));
  EXPECT_EQ(Number("builds"), 1.0);

  audio::BassAudio backend(platform::sound::CreateNullDevice());
  for (const char* f : {"sounds/island_theme.ogg", "sounds/click.ogg", "sounds/waves.ogg"}) Write(f, "any sound");
  Write("sounds/soundbank.lua", "SoundBank = { { Name = 'click', Filename = 'sounds/click.ogg' },\n"
                                "  { Name = 'waves', Filename = 'sounds/waves.ogg' } }");
  {
    audio::AudioManager manager(&backend);
    manager.Init(new OneThemeCatalogue(), true);
    EXPECT_EQ(manager.GetCurrentTheme(), 0);
    manager.PlayLoop("waves");
    manager.PlaySound("click");
    flow->audio = &backend;
    flow->host = &host;
    AddJournalState("Island");
    flow->GoState("Island", 0.0f);
    // With no state current, the first frame only enters Island; the second and third update and
    // render it.
    for (int frame = 0; frame < 3; ++frame) {
      flow->Update(0.05f);
      manager.Update();
      ui::GetUIMan().Render();
    }
    EXPECT_EQ(manager.GetLoopHolders(0), 1);
    EXPECT_FALSE(manager.IsSoundQueued(0));
    // The flow outlives the backend, a local of this test, so it gets the fixture's recorder back
    // before the backend shuts down.
    flow->audio = &sound;
  }
  backend.Shutdown();

  EXPECT_EQ(flow->GetCurrentStateName(), "Island");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "update Island"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "render Island"), journal.end());
  EXPECT_FALSE(log->Contains("Cannot decode")) << log->All();
  EXPECT_FALSE(testing_support::VideoOrGlStarted());
}

}  // namespace
}  // namespace gameflow_test
