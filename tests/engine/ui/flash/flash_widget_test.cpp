// The flash widget in a panel on the GL renderer: the sample movie drawn inside the widget's
// rectangle, looping, pausing and an inactive widget at fixed frame times, the panel keys saved
// and loaded again, clips set twice, emptied or missing, a device reset, the UI manager's flash
// driver made for the first widget and ended with the manager, and the script class.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/services/console/console.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/flash_movie.h"
#include "engine/render/flash_render_handler.h"
#include "engine/ui/manager/ui_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_flash.h"
#include "platform/lua/script_kit.h"
#include "platform/swf/player.h"
#include "tests/engine/render/render_fixture.h"
#include "tools/swfgen/sample_movies.h"

namespace {

namespace fs = std::filesystem;
using render_test::Captured;
using swfgen::Color;

constexpr uint32_t kBlack = 0xFF000000;

// Counts what the kit asks of the sound handler the driver was given.
struct SoundCounts {
  int handlersMade = 0;
  int handlersGone = 0;
  int created = 0;
  int played = 0;
};
SoundCounts g_sounds;

class CountingSoundHandler : public swf::SoundHandler {
 public:
  ~CountingSoundHandler() override { ++g_sounds.handlersGone; }
  int CreateSound(const void*, int, int, swf::SoundFormat, int, bool) override { return g_sounds.created++; }
  void PlaySound(int, int) override { ++g_sounds.played; }
  void StopSound(int) override {}
  void DeleteSound(int) override {}
};

size_t CountLines(const std::string& text) {
  size_t n = 0;
  for (const std::string& line : Captured())
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// 320 x 240 pixels: the panel "P" covers the middle quarter, and its flash widget "F" fills it,
// so the 160 x 120 sample movie lands one pixel per pixel on 80..240 x 60..180.
class FlashWidgetTest : public render_test::GlGraphicsFixture<320, 240> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velandra_flash_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    for (const char* sub : {"ui", "scripts", "swf"}) fs::create_directories(dir_ / sub);
    for (const char* movie : {"shapes.swf", "sprite.swf"})
      fs::copy_file(fs::path(VELANDRA_SWF_DIR) / movie, dir_ / "swf" / movie);
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    GlGraphicsFixture::SetUp();
    if (HasFatalFailure()) return;
    std::ofstream("scripts/console.lua") << "Console = {}\n";
    console_ = std::make_unique<console::Console>();
    console_->LoadSettings("scripts/console.lua");
    console_->echo = false;
    ui::RegisterUIManager(console_->GetState());
    util::Log::Instance().hook = render_test::CaptureLine;
    Captured().clear();
    g_sounds = SoundCounts();
    SetFlashSoundHandlerFactory([] {
      ++g_sounds.handlersMade;
      return std::make_unique<CountingSoundHandler>();
    });
    ui::UIManager& m = ui::GetUIMan();
    m.Clear();
    m.EnableInput(false);
    m.shown = true;
    // Each test starts as a program that has shown no flash widget yet.
    m.flashEnabled = false;
    baseline_ = ui::LiveWidgetCount();
  }
  void TearDown() override {
    ui::UIManager& m = ui::GetUIMan();
    m.Clear();
    EXPECT_EQ(ui::LiveWidgetCount(), baseline_) << "widgets left alive";
    EXPECT_EQ(m.GetFlashDriver(), nullptr) << "the driver outlived the manager's Clear";
    EXPECT_EQ(GetFlashDriver(), nullptr);
    EXPECT_EQ(swf::GetRenderHandler(), nullptr);
    EXPECT_EQ(swf::GetSoundHandler(), nullptr);
    EXPECT_EQ(g_sounds.handlersGone, g_sounds.handlersMade);
    SetFlashSoundHandlerFactory(nullptr);
    m.EnableInput(true);
    console_.reset();
    GlGraphicsFixture::TearDown();
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  ui::UIWidget* Panel(const std::string& file, const std::string& text) {
    std::ofstream("ui/" + file) << text;
    vfs::FileSystem::Instance().ForgetDiskListings();
    return ui::GetUIMan().AddPanel("ui/" + file);
  }
  // The panel "P" with the flash widget "F" and its further keys.
  ui::UIFlashWidget* FlashPanel(const std::string& keys) {
    ui::UIWidget* panel = Panel("flash.ui",
                                "Panel = { Name = 'P', Pos = { 0.25, 0.25 }, Size = { 0.5, 0.5 }, Children = {\n"
                                "  { Name = 'F', Type = 'flash', Pos = { 0, 0 }, Size = { 0.5, 0.5 }" +
                                    keys + " },\n} }\n");
    return panel ? panel->GetFlashWidgetByName("F") : nullptr;
  }
  static int FrameOf(const ui::UIFlashWidget* w) {
    return w->GetMovie() && w->GetMovie()->Movie() ? w->GetMovie()->Movie()->GetCurrentFrame() : -1;
  }
  void Frame(float dt) {
    g->Clear(kBlack, 1.0f, 0, 1);
    ui::GetUIMan().Tick(dt);
    ui::GetUIMan().Render();
  }
  static bool Near(uint32_t argb, Color c, int tolerance = 3) {
    const int r = (argb >> 16) & 0xFF, gg = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return std::abs(r - c.r) <= tolerance && std::abs(gg - c.g) <= tolerance && std::abs(b - c.b) <= tolerance;
  }
  std::string ReadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Run(const std::string& script) { console_->Do(script); }
  luakit::Object Global(const char* name) { return console_->GetState()->GetGlobal(name); }

  std::unique_ptr<console::Console> console_;
  size_t baseline_ = 0;
  fs::path dir_, old_;
};

TEST_F(FlashWidgetTest, DrawsTheMoviesFrameInsideItsRectangleOnly) {
  ui::UIFlashWidget* flash = FlashPanel(", FlashMovie = 'swf/shapes.swf'");
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->GetType(), "flash");
  ASSERT_NE(flash->GetMovie(), nullptr);
  ASSERT_NE(flash->GetMovie()->Movie(), nullptr) << "the sample movie did not load";

  Frame(0.0f);
  EXPECT_TRUE(Near(Pixel(82, 62), swfgen::kShapesRed)) << std::hex << Pixel(82, 62);
  EXPECT_TRUE(Near(Pixel(150, 120), swfgen::kShapesRed)) << std::hex << Pixel(150, 120);
  EXPECT_TRUE(Near(Pixel(170, 120), swfgen::kShapesGreen)) << std::hex << Pixel(170, 120);
  EXPECT_TRUE(Near(Pixel(237, 177), swfgen::kShapesGreen)) << std::hex << Pixel(237, 177);
  for (auto [x, y] : {std::pair{78, 120}, {242, 120}, {160, 58}, {160, 182}, {5, 5}, {315, 235}})
    EXPECT_EQ(Pixel(x, y), kBlack) << x << "," << y;

  // The next frame at the movie's 10 frames a second: the blue circle in the middle.
  Frame(0.1f);
  EXPECT_TRUE(Near(Pixel(160, 120), swfgen::kShapesBlue)) << std::hex << Pixel(160, 120);

  // The picture follows the panel, and a hidden widget draws nothing.
  ui::GetUIMan().GetPanel("P")->SetPosition(math::Vec2(0.0f, 0.0f));
  Frame(0.0f);
  EXPECT_TRUE(Near(Pixel(10, 60), swfgen::kShapesRed)) << std::hex << Pixel(10, 60);
  EXPECT_EQ(Pixel(200, 60), kBlack);
  EXPECT_EQ(Pixel(10, 150), kBlack);
  flash->SetIsVisible(false);
  Frame(0.0f);
  EXPECT_EQ(Pixel(10, 60), kBlack);
}

TEST_F(FlashWidgetTest, TheSamplePanelPlaysItsMovieBesideTheMainMenu) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/content/game/ui/flash_sample.ui", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  ui::UIWidget* panel = Panel("flash_sample.ui", text);
  ASSERT_NE(panel, nullptr);
  ui::UIFlashWidget* flash = panel->GetFlashWidgetByName("Movie");
  ASSERT_NE(flash, nullptr);
  ASSERT_NE(flash->GetMovie()->Movie(), nullptr);
  EXPECT_TRUE(flash->IsLooping());
  Frame(0.0f);
  // The widget's rectangle in pixels, from its screen position and size.
  const math::Vec2 p = flash->GetPosition(), s = flash->GetSize();
  const int x0 = static_cast<int>(p.x * kWidth), y0 = static_cast<int>(p.y * kHeight);
  const int x1 = static_cast<int>((p.x + s.x) * kWidth), y1 = static_cast<int>((p.y + s.y) * kHeight);
  const int midY = (y0 + y1) / 2;
  EXPECT_TRUE(Near(Pixel(x0 + 3, midY), swfgen::kShapesRed)) << std::hex << Pixel(x0 + 3, midY);
  EXPECT_TRUE(Near(Pixel(x1 - 3, midY), swfgen::kShapesGreen)) << std::hex << Pixel(x1 - 3, midY);
  // Looping: the advance that reaches the last of the three frames goes back to the first.
  for (int i = 0; i < 2; ++i) Frame(0.1f);
  EXPECT_EQ(FrameOf(flash), 0);
}

TEST_F(FlashWidgetTest, LoopingPausedAndInactiveAtFixedFrameTimes) {
  struct Case {
    const char* keys;
    bool looping;
    int frames[4];  // after each tick of 0.1 s
  };
  // The last of the three frames is never kept by a looping movie: the advance that reaches it
  // goes back to the first.
  const Case cases[] = {
      {", FlashMovie = 'swf/shapes.swf', Looping = 1", true, {1, 0, 1, 0}},
      {", FlashMovie = 'swf/shapes.swf', Looping = true", true, {1, 0, 1, 0}},
      {", FlashMovie = 'swf/shapes.swf', Looping = 0", false, {1, 2, 2, 2}},
      {", FlashMovie = 'swf/shapes.swf'", false, {1, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    ui::UIFlashWidget* flash = FlashPanel(c.keys);
    ASSERT_NE(flash, nullptr) << c.keys;
    EXPECT_EQ(flash->IsLooping(), c.looping) << c.keys;
    EXPECT_FALSE(flash->IsPaused());
    EXPECT_EQ(FrameOf(flash), 0);
    for (int i = 0; i < 4; ++i) {
      Frame(0.1f);
      EXPECT_EQ(FrameOf(flash), c.frames[i]) << c.keys << " tick " << i;
    }
    ASSERT_TRUE(ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("P")));
    ui::GetUIMan().FlushDeleted();
  }

  ui::UIFlashWidget* flash = FlashPanel(", FlashMovie = 'swf/shapes.swf'");
  flash->PauseClip(true);
  EXPECT_TRUE(flash->IsPaused());
  Frame(0.25f);
  EXPECT_EQ(FrameOf(flash), 0);
  flash->PauseClip(false);
  Frame(0.1f);
  EXPECT_EQ(FrameOf(flash), 1);

  // An inactive widget keeps its frame but still shows it.
  flash->SetIsActive(false);
  Frame(0.1f);
  EXPECT_EQ(FrameOf(flash), 1);
  EXPECT_TRUE(Near(Pixel(160, 120), swfgen::kShapesBlue)) << std::hex << Pixel(160, 120);
  flash->SetIsActive(true);
  Frame(0.1f);
  EXPECT_EQ(FrameOf(flash), 2);
  EXPECT_TRUE(Near(Pixel(160, 120), swfgen::kShapesYellow)) << std::hex << Pixel(160, 120);
}

TEST_F(FlashWidgetTest, PanelKeysSurviveASaveAndALoad) {
  ui::UIWidget* panel = Panel("keys.ui", R"(
Panel = { Name = 'P', Pos = { 0.1, 0.1 }, Size = { 0.8, 0.8 }, Children = {
  { Name = 'Loop', Type = 'flash', Pos = { 0.05, 0.1 }, Size = { 0.3, 0.2 }, Tip = 'TipMovie',
    FlashMovie = 'swf/shapes.swf', Looping = 1 },
  { Name = 'Once', Type = 'Flash', Pos = { 0.4, 0.1 }, Size = { 0.2, 0.2 }, FlashMovie = 'swf/sprite.swf' },
  { Name = 'Empty', Type = 'flash', Pos = { 0.0, 0.5 }, Size = { 0.1, 0.1 }, Looping = 1 },
  { Name = 'Lost', Type = 'flash', Pos = { 0.2, 0.5 }, Size = { 0.1, 0.1 }, FlashMovie = 'swf/missing.swf',
    Looping = 1 },
} }
)");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(CountLines("Can't create a movie Instance from flash file swf/missing.swf"), 1u);

  struct Expected {
    const char* name;
    const char* clip;
    bool loaded;
    bool looping;
  };
  const Expected expected[] = {{"Loop", "swf/shapes.swf", true, true},
                               {"Once", "swf/sprite.swf", true, false},
                               {"Empty", "", false, false},
                               // A movie that does not load keeps its file for the next save.
                               {"Lost", "swf/missing.swf", false, true}};
  auto check = [&](ui::UIWidget* root, const char* pass) {
    ASSERT_NE(root, nullptr) << pass;
    for (const Expected& e : expected) {
      ui::UIFlashWidget* w = root->GetFlashWidgetByName(e.name);
      ASSERT_NE(w, nullptr) << pass << " " << e.name;
      EXPECT_EQ(w->GetClip(), e.clip) << pass << " " << e.name;
      EXPECT_EQ(w->GetMovie() && w->GetMovie()->Movie(), e.loaded) << pass << " " << e.name;
      EXPECT_EQ(w->IsLooping(), e.looping) << pass << " " << e.name;
    }
    ui::UIWidget* loop = root->GetWidgetByName("Loop");
    EXPECT_NEAR(loop->GetRelativePosition().x, 0.05f, 1e-5f) << pass;
    EXPECT_NEAR(loop->GetSize().x, 0.3f, 1e-5f) << pass;
  };
  check(panel, "loaded");

  ui::UIManager& m = ui::GetUIMan();
  m.SavePanel(panel, "ui/saved.ui");
  const std::string saved = ReadText("ui/saved.ui");
  // The widget without a movie writes neither key.
  const size_t empty = saved.find("\"Empty\"");
  ASSERT_NE(empty, std::string::npos) << saved;
  const size_t lost = saved.find("\"Lost\"");
  ASSERT_NE(lost, std::string::npos) << saved;
  const std::string emptyPart = saved.substr(empty, lost - empty);
  EXPECT_EQ(emptyPart.find("FlashMovie"), std::string::npos) << emptyPart;
  EXPECT_EQ(emptyPart.find("Looping"), std::string::npos) << emptyPart;

  ASSERT_TRUE(m.RemovePanel(panel));
  m.FlushDeleted();
  ui::UIWidget* again = m.AddPanel("ui/saved.ui");
  check(again, "saved and loaded");
  m.SavePanel(again, "ui/saved_again.ui");
  EXPECT_EQ(ReadText("ui/saved_again.ui"), saved);
}

TEST_F(FlashWidgetTest, TheSameClipRestartsAnEmptyOneRemovesTheMovie) {
  ui::UIFlashWidget* flash = FlashPanel(", FlashMovie = 'swf/shapes.swf'");
  ASSERT_NE(flash, nullptr);
  const swf::Root* first = flash->GetMovie()->Movie();
  ASSERT_NE(first, nullptr);
  Frame(0.1f);
  ASSERT_EQ(FrameOf(flash), 1);
  Captured().clear();
  flash->SetFlashClip("swf/shapes.swf");
  EXPECT_EQ(CountLines("Trying to re-set the file. Reset instead?"), 1u);
  EXPECT_EQ(flash->GetMovie()->Movie(), first) << "reloaded instead of restarted";
  EXPECT_EQ(FrameOf(flash), 0);

  // Another file replaces the movie.
  flash->SetFlashClip("swf/sprite.swf");
  ASSERT_NE(flash->GetMovie()->Movie(), nullptr);
  EXPECT_EQ(flash->GetMovie()->FileName(), "swf/sprite.swf");

  flash->PauseClip(true);
  flash->SetLoop(true);
  flash->SetFlashClip("");
  EXPECT_EQ(flash->GetMovie(), nullptr);
  EXPECT_FALSE(flash->IsLooping());
  EXPECT_FALSE(flash->IsPaused());
  Frame(0.1f);
  EXPECT_EQ(Pixel(160, 120), kBlack);

  // A file that does not load leaves a movie that shows nothing; the empty name still removes it.
  Captured().clear();
  flash->SetFlashClip("swf/none.swf");
  EXPECT_EQ(CountLines("Can't create a movie Instance from flash file swf/none.swf"), 1u);
  ASSERT_NE(flash->GetMovie(), nullptr);
  EXPECT_EQ(flash->GetMovie()->Movie(), nullptr);
  Frame(0.1f);
  EXPECT_EQ(Pixel(160, 120), kBlack);
  flash->SetFlashClip("");
  EXPECT_EQ(flash->GetMovie(), nullptr);
  EXPECT_EQ(CountLines("Trying to re-set"), 0u);
}

TEST_F(FlashWidgetTest, ADeviceResetReloadsTheMovieFromItsFirstFrame) {
  ui::UIFlashWidget* flash = FlashPanel(", FlashMovie = 'swf/shapes.swf', Looping = 0");
  ASSERT_NE(flash, nullptr);
  flash->PauseClip(false);
  Frame(0.1f);
  ASSERT_EQ(FrameOf(flash), 1);
  ui::UIManager& m = ui::GetUIMan();
  const int handlersBefore = g_sounds.handlersMade;
  m.OnDeviceReset();
  ASSERT_NE(m.GetFlashDriver(), nullptr);
  EXPECT_EQ(GetFlashDriver(), m.GetFlashDriver());
  EXPECT_EQ(g_sounds.handlersMade, handlersBefore + 1) << "the driver was not made again";
  EXPECT_EQ(g_sounds.handlersGone, handlersBefore);
  ASSERT_NE(flash->GetMovie()->Movie(), nullptr);
  EXPECT_EQ(FrameOf(flash), 0);
  EXPECT_FALSE(flash->IsLooping());
  Frame(0.0f);
  EXPECT_TRUE(Near(Pixel(100, 120), swfgen::kShapesRed)) << std::hex << Pixel(100, 120);
}

TEST_F(FlashWidgetTest, TheDriverComesWithTheFirstFlashWidgetAndEndsWithTheManager) {
  ui::UIManager& m = ui::GetUIMan();
  // Without flash switched on there is nothing to make.
  m.CreateFlashDriver();
  EXPECT_EQ(m.GetFlashDriver(), nullptr);
  EXPECT_EQ(g_sounds.handlersMade, 0);

  ui::UIWidget* panel = Panel("two.ui", R"(
Panel = { Name = 'Two', Size = { 1, 1 }, Children = {
  { Name = 'A', Type = 'flash', Size = { 0.5, 0.5 }, FlashMovie = 'swf/sprite.swf', Looping = 1 },
  { Name = 'B', Type = 'flash', Pos = { 0.5, 0.5 }, Size = { 0.5, 0.5 }, FlashMovie = 'swf/sprite.swf' },
} }
)");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(m.flashEnabled);
  FlashDriver* driver = m.GetFlashDriver();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(GetFlashDriver(), driver);
  ASSERT_NE(driver->RenderHandler(), nullptr);
  EXPECT_EQ(swf::GetRenderHandler(), driver->RenderHandler());
  EXPECT_EQ(swf::GetSoundHandler(), driver->SoundHandler());
  EXPECT_EQ(g_sounds.handlersMade, 1) << "one driver for every flash widget";
  // The sample sprite movie starts a sound in its first frame: the movies sound through the
  // handler the application's factory made.
  EXPECT_GT(g_sounds.created, 0);
  Frame(0.1f);
  EXPECT_GT(g_sounds.played, 0);

  // The driver outlives the widgets, and the next widget plays through it again.
  ASSERT_TRUE(m.RemovePanel(panel));
  m.FlushDeleted();
  EXPECT_EQ(m.GetFlashDriver(), driver);
  ui::UIFlashWidget* flash = FlashPanel(", FlashMovie = 'swf/shapes.swf'");
  ASSERT_NE(flash, nullptr);
  EXPECT_NE(flash->GetMovie()->Movie(), nullptr);
  EXPECT_EQ(m.GetFlashDriver(), driver);
  EXPECT_EQ(g_sounds.handlersMade, 1);

  // A clone asks for the driver too, and shares it; it has no movie.
  std::unique_ptr<ui::UIWidget> clone = flash->Clone();
  auto* flashClone = dynamic_cast<ui::UIFlashWidget*>(clone.get());
  ASSERT_NE(flashClone, nullptr);
  EXPECT_EQ(flashClone->GetMovie(), nullptr);
  EXPECT_NEAR(flashClone->GetSize().x, flash->GetSize().x, 1e-6f);
  EXPECT_EQ(m.GetFlashDriver(), driver);
  clone.reset();

  // The manager's Clear ends the driver with both handlers; the fixture checks the kit is left
  // without them. A widget made later brings a new driver.
  m.Clear();
  EXPECT_EQ(m.GetFlashDriver(), nullptr);
  EXPECT_EQ(GetFlashDriver(), nullptr);
  EXPECT_EQ(swf::GetRenderHandler(), nullptr);
  EXPECT_EQ(g_sounds.handlersGone, 1);
  ASSERT_NE(FlashPanel(", FlashMovie = 'swf/shapes.swf'"), nullptr);
  EXPECT_NE(m.GetFlashDriver(), nullptr);
  EXPECT_EQ(g_sounds.handlersMade, 2);
}

TEST_F(FlashWidgetTest, ScriptsControlTheMovieThroughTheFlashWidgetClass) {
  ui::UIFlashWidget* flash = FlashPanel(", FlashMovie = 'swf/shapes.swf'");
  ASSERT_NE(flash, nullptr);
  Frame(0.1f);
  ASSERT_EQ(FrameOf(flash), 1);
  Run(R"(
    local p = GetUIMan():GetPanel('P')
    f = p:GetFlashWidgetByName('F')
    name = f:GetName()
    looping0 = f:IsLooping()
    f:SetLoop(true); looping1 = f:IsLooping()
    f:PauseClip(true); paused = f:IsPaused()
    f:Reset()
    -- Wherever a script is handed the widget, it gets the flash widget's class.
    viaName = p:GetWidgetByName('F').SetFlashClip ~= nil
    viaManager = GetUIMan():GetWidget('F').PauseClip ~= nil
    otherKind = p:GetFlashWidgetByName('P') == nil and p:GetSliderByName('F') == nil
    missing = p:GetFlashWidgetByName('Nobody') == nil
  )");
  EXPECT_EQ(Global("name").GetString(), "F");
  EXPECT_FALSE(Global("looping0").GetBoolean());
  EXPECT_TRUE(Global("looping1").GetBoolean());
  EXPECT_TRUE(Global("paused").GetBoolean());
  for (const char* flag : {"viaName", "viaManager", "otherKind", "missing"}) EXPECT_TRUE(Global(flag).GetBoolean()) << flag;
  EXPECT_TRUE(flash->IsLooping());
  EXPECT_TRUE(flash->IsPaused());
  EXPECT_EQ(FrameOf(flash), 0);

  Run("f:SetFlashClip('swf/sprite.swf')");
  EXPECT_EQ(flash->GetClip(), "swf/sprite.swf");
  Run("f:SetFlashClip(''); emptyLoop = f:IsLooping(); emptyPaused = f:IsPaused()");
  EXPECT_EQ(flash->GetMovie(), nullptr);
  EXPECT_FALSE(Global("emptyLoop").GetBoolean());
  EXPECT_FALSE(Global("emptyPaused").GetBoolean());

  // Once the widget is gone, its script object fails softly.
  ASSERT_TRUE(ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("P")));
  ui::GetUIMan().FlushDeleted();
  Captured().clear();
  Run("ok = pcall(function() f:SetFlashClip('swf/shapes.swf'); f:Reset(); goneLoop = f:IsLooping() end)");
  EXPECT_TRUE(Global("ok").GetBoolean());
  EXPECT_FALSE(Global("goneLoop").GetBoolean());
  EXPECT_EQ(CountLines("FlashWidget:SetFlashClip called on a widget that no longer exists"), 1u);
}

}  // namespace
