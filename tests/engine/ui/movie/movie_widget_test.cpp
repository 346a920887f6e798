// The movie widget in a panel on the GL renderer: the sample clip's frames read back against the
// pictures it was encoded from, scripts pausing, looping and hearing the end of a clip, the panel
// keys saved and loaded again, a clip that does not play, and the video going with its widget,
// also when the widget's own end script deletes it or the renderer goes first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/services/console/console.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/avi.h"
#include "engine/ui/manager/ui_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_movie.h"
#include "platform/lua/script_kit.h"
#include "platform/video/avi_writer.h"
#include "tests/engine/render/render_fixture.h"
#include "tools/videogen/sample_frames.h"

namespace {

namespace fs = std::filesystem;
using render_test::Captured;

// Checks a video widget by drawing it off screen and comparing pixels, frame indexes and script
// variables with known values. Each test writes a panel file into its own temporary directory,
// loads it through the UI manager and then drives time with Frame, which clears, ticks and renders
// in that order. Results come back three ways: pixels read from the renderer, globals set by Lua
// scripts and lines captured from the log. The fixture removes the widgets first, then the console
// and then the renderer, and on the way checks that no widget or video is left over.
constexpr uint32_t kBlack = 0xFF000000;
constexpr int kClipWidth = 160;
constexpr int kClipHeight = 120;
constexpr int kClipFrames = 40;

// VELANDRA_VIDEO_DIR is a macro supplied by the build. The path must not depend on the working
// directory, because SetUp changes it.
std::string SampleClip() { return std::string(VELANDRA_VIDEO_DIR) + "/island_intro.avi"; }

// Gives one 8-bit channel as a signed int, so that two channels can be subtracted without
// wrapping. Shift 16 is red, 8 green and 0 blue: Channel(0xFF102030, 8) is 0x20, or 32.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Mean per-channel difference of two ARGB pictures, and the share of pixels off by more than the
// codec's loss (4:2:0 chroma blurs sharp edges).
struct Difference {
  double mean = 0;
  double outliers = 0;
};
// Ignores alpha. Pictures of different size, or empty ones, get the worst score {255, 1}, so a
// failed read cannot pass a "less than" check.
Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return {255, 1};
  Difference d;
  double sum = 0;
  size_t off = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
      const int e = std::abs(Channel(a[i], shift) - Channel(b[i], shift));
      sum += e;
      worst = std::max(worst, e);
    }
    // A pixel counts once, by its worst channel. Channel errors of 0, 10 and 30 add 40 to the sum
    // and make one outlier.
    if (worst > 24) ++off;
  }
  d.mean = sum / (3.0 * static_cast<double>(a.size()));
  d.outliers = static_cast<double>(off) / static_cast<double>(a.size());
  return d;
}

// Counts the captured lines that contain the text anywhere. SetUp empties the capture near its
// end, so the counts belong to the running test alone.
size_t CountLines(const std::string& text) {
  return static_cast<size_t>(std::count_if(Captured().begin(), Captured().end(),
                                           [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// 320 x 240 pixels: the panel "P" covers the middle quarter, and its movie child fills it, so the
// 160 x 120 clip lands one texel per pixel on 80..240 x 60..180.
class MovieWidgetTest : public render_test::GlGraphicsFixture<320, 240> {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("velandra_movie_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "ui");
    fs::create_directories(dir_ / "scripts");
    old_ = fs::current_path();
    // The panel and console paths below are relative, so the directory has to change before
    // anything is loaded or saved.
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    GlGraphicsFixture::SetUp();
    std::ofstream("scripts/console.lua") << "Console = {}\n";
    console_ = std::make_unique<console::Console>();
    console_->LoadSettings("scripts/console.lua");
    console_->echo = false;
    ui::RegisterUIManager(console_->GetState());
    // The console took the log's hook; the tests read the lines.
    util::Log::Instance().hook = render_test::CaptureLine;
    Captured().clear();
    ui::UIManager& m = ui::GetUIMan();
    // Removed widgets are held until FlushDeleted, so both calls are needed before the live
    // widgets are counted.
    m.Clear();
    m.FlushDeleted();
    m.EnableInput(false);
    m.shown = true;
    // Taken after the clean-up, so TearDown compares only what this test created.
    baseline_ = ui::LiveWidgetCount();
  }
  // The order matters: widgets go while the console and the renderer still exist, then the
  // console, then the renderer. The working directory is restored before the temporary one is
  // deleted.
  void TearDown() override {
    ui::UIManager& m = ui::GetUIMan();
    m.Clear();
    m.FlushDeleted();
    EXPECT_EQ(ui::LiveWidgetCount(), baseline_) << "widgets left alive";
    // The renderer may already be gone here, since one test destroys it itself.
    if (g_graphics) {
      EXPECT_TRUE(g_graphics->Videos().empty()) << "a video outlived its widget";
    }
    m.EnableInput(true);
    console_.reset();
    GlGraphicsFixture::TearDown();
    fs::current_path(old_);
    // With an error code the removal reports failure instead of throwing, so leftover files cannot
    // fail a test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  ui::UIWidget* Panel(const std::string& file, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before AddPanel reads it.
    std::ofstream("ui/" + file) << text;
    vfs::FileSystem::Instance().ForgetDiskListings();
    return ui::GetUIMan().AddPanel("ui/" + file);
  }
  // The panel "P" with its movie "Movie" drawn upright (videos hold the bottom row first), the
  // movie's further keys given, and more children after it.
  static std::string MoviePanel(const std::string& keys, const std::string& more = "") {
    // The child's size is a share of the screen, not of its parent: 0.5 x 320 is 160 pixels, the
    // panel's own width. The further keys are pasted straight after UV2, so they must begin with a
    // comma.
    return "Panel = { Name = 'P', Pos = { 0.25, 0.25 }, Size = { 0.5, 0.5 }, Children = {\n"
           "  { Name = 'Movie', Type = 'movie', Pos = { 0, 0 }, Size = { 0.5, 0.5 }, UV1 = { 0, 1 }, UV2 = { 1, 0 }" +
           keys + " },\n" + more + "} }\n";
  }
  // Lua's long brackets take backslashes and quotes as they are, which suits file paths. The text
  // itself must not contain "]]".
  static std::string Quoted(const std::string& text) { return "[[" + text + "]]"; }
  // Looks the widget up afresh on each call and gives null when the panel or its movie child is
  // gone, so a test can use it to see whether the widget survived.
  ui::UIMovieWidget* Movie() {
    ui::UIWidget* panel = ui::GetUIMan().GetPanel("P");
    return panel ? panel->GetMovieWidgetByName("Movie") : nullptr;
  }
  // Clearing first means that black pixels show nothing was drawn, rather than a picture left from
  // the frame before.
  void Frame(float dt) {
    g->Clear(kBlack, 1.0f, 0, 1);
    ui::GetUIMan().Tick(dt);
    ui::GetUIMan().Render();
  }
  std::vector<uint32_t> MovieArea() { return Read(80, 60, kClipWidth, kClipHeight); }
  bool AreaIsBlack() {
    const std::vector<uint32_t> px = MovieArea();
    return std::all_of(px.begin(), px.end(), [](uint32_t p) { return p == kBlack; });
  }
  void Run(const std::string& script) { console_->Do(script); }
  // An unset global, or one that is not a number, reads as -1. The counters used here start at 0
  // or 1, so -1 means that the script has not run.
  double Number(const char* name) {
    const luakit::Object value = console_->GetState()->GetGlobal(name);
    return value.IsNumber() ? value.GetNumber() : -1.0;
  }
  // A clip of `frames` flat frames, `fps` per second, the red level of frame n being 20 n.
  std::string WriteClip(const std::string& name, int frames, int fps) {
    const std::string path = (dir_ / name).string();
    platform::video::AviWriterSettings settings;
    settings.width = 16;
    settings.height = 16;
    settings.framesPerSecond = fps;
    platform::video::AviWriter writer;
    std::string error;
    EXPECT_TRUE(writer.Open(path, settings, error)) << error;
    for (int n = 0; n < frames; ++n) {
      // The red level must stay within a byte: frame 12 gives 240, while frame 13 would already
      // need 260. The longest clip written here has 10 frames and ends at 180.
      std::vector<uint32_t> px(16 * 16, videogen::Argb(20 * n, 128, 64));
      EXPECT_TRUE(writer.WriteFrame(reinterpret_cast<const uint8_t*>(px.data()), 16 * 4, error)) << error;
    }
    // Finish comes after the last frame. The EXPECT macros do not stop the function, so the path
    // is returned even when writing failed.
    EXPECT_TRUE(writer.Finish(error)) << error;
    return path;
  }

  std::unique_ptr<console::Console> console_;
  size_t baseline_ = 0;
  fs::path dir_, old_;
};

TEST_F(MovieWidgetTest, APanelPlaysTheSampleClipUprightInTheWidgetsRectangle) {
  ASSERT_NE(Panel("movie.ui", MoviePanel(", Clip = " + Quoted(SampleClip()))), nullptr);
  ui::UIMovieWidget* movie = Movie();
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->GetType(), "movie");
  AVI* video = movie->GetVideo();
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(video->TextureReady());
  ASSERT_EQ(g->Videos().size(), 1u);
  EXPECT_TRUE(movie->IsLooping());
  EXPECT_FALSE(movie->IsPaused());

  Frame(0.0f);
  Difference d = Compare(MovieArea(), videogen::SampleFrame(0, kClipFrames, kClipWidth, kClipHeight));
  EXPECT_LT(d.mean, 3.0);
  EXPECT_LT(d.outliers, 0.03);
  // These four points lie one pixel outside the rectangle: its columns run from 80 to 239 and its
  // rows from 60 to 179.
  EXPECT_EQ(Pixel(79, 100), kBlack);
  EXPECT_EQ(Pixel(240, 100), kBlack);
  EXPECT_EQ(Pixel(150, 59), kBlack);
  EXPECT_EQ(Pixel(150, 180), kBlack);

  // The tick's time moves the clip: 0.79 s is 19 frames of 40 ms.
  Frame(0.79f);
  // 0.79 / 0.04 is 19.75, so the time falls well inside frame 19 and float rounding cannot tip it
  // into frame 20.
  EXPECT_EQ(video->frameIndex, 19);
  const std::vector<uint32_t> shown = MovieArea();
  d = Compare(shown, videogen::SampleFrame(19, kClipFrames, kClipWidth, kClipHeight));
  EXPECT_LT(d.mean, 3.0);
  EXPECT_LT(d.outliers, 0.03);
  // Guards against a clip that never moved: the picture must be clearly further from frame 0 than
  // from frame 19.
  EXPECT_GT(Compare(shown, videogen::SampleFrame(0, kClipFrames, kClipWidth, kClipHeight)).mean, d.mean + 1.0);

  // Moving the panel moves the picture with it.
  ui::GetUIMan().GetPanel("P")->SetPosition(math::Vec2(0.0f, 0.0f));
  Frame(0.0f);
  EXPECT_LT(Compare(Read(0, 0, kClipWidth, kClipHeight), shown).mean, 1.0);
  // This point was inside the old rectangle and is outside the new one, which ends at column 159
  // and row 119.
  EXPECT_EQ(Pixel(200, 150), kBlack);

  // Hidden, it draws nothing.
  ui::GetUIMan().GetPanel("P")->SetPosition(math::Vec2(0.25f, 0.25f));
  movie->SetIsVisible(false);
  Frame(0.0f);
  EXPECT_TRUE(AreaIsBlack());

  // The video goes with the widget.
  ASSERT_TRUE(ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("P")));
  ui::GetUIMan().FlushDeleted();
  EXPECT_TRUE(g->Videos().empty());
}

TEST_F(MovieWidgetTest, ScriptsPauseLoopRewindAndHearTheEndOfTheClip) {
  const std::string clip = WriteClip("ten.avi", 10, 10);  // 100 ms a frame
  // The script looks its widget up by name and flips the pause state, so two releases bring the
  // clip back to playing. The inner strings use single quotes because the whole script sits in
  // double quotes.
  const std::string toggle =
      "  { Name = 'Toggle', Pos = { 0, 0 }, Size = { 0.1, 0.1 }, lmb_release = \"local m = "
      "GetUIMan():GetPanel('P'):GetMovieWidgetByName('Movie'); m:PauseClip(not m:IsPaused()); "
      "paused = m:IsPaused() and 1 or 0\" },\n";
  ASSERT_NE(Panel("movie.ui", MoviePanel(", Clip = " + Quoted(clip) +
                                             ", Looping = false, clip_ended = \"ended = (ended or 0) + 1\"",
                                         toggle)),
            nullptr);
  ui::UIMovieWidget* movie = Movie();
  ASSERT_NE(movie, nullptr);
  AVI* video = movie->GetVideo();
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(video->TextureReady());
  EXPECT_FALSE(movie->IsLooping());
  // m is deliberately a global: later Run calls are separate chunks and would not see a local.
  Run("m = GetUIMan():GetPanel('P'):GetMovieWidgetByName('Movie'); looping = m:IsLooping() and 1 or 0");
  EXPECT_EQ(Number("looping"), 0);

  // Not looping: the end is heard once, and the last frame stays on screen.
  Frame(0.85f);
  // The time is now 0.95 s of a 1 s clip, which is inside frame 9, the last one.
  Frame(0.1f);
  EXPECT_EQ(video->frameIndex, 9);
  EXPECT_EQ(Number("ended"), -1) << "reaching the last frame is not yet the end";
  // Four more ticks reach 1.35 s, well past the end, so a script that ran on every tick after it
  // would count more than one.
  for (int i = 0; i < 4; ++i) Frame(0.1f);
  EXPECT_EQ(video->frameIndex, 9);
  EXPECT_EQ(Number("ended"), 1);
  // Frame 9 was written with red 180. The margin of 8 allows for the codec's loss.
  EXPECT_NEAR(Channel(Pixel(160, 120), 16), 180, 8);

  // Rewound, it plays to the end again and is heard again.
  Run("m:Reset()");
  EXPECT_EQ(video->frameIndex, 0);
  for (int i = 0; i < 12; ++i) Frame(0.1f);
  EXPECT_EQ(Number("ended"), 2);

  // Paused from a click's script: still drawn, not advanced.
  Run("m:Reset()");
  // 0.25 s at 100 ms a frame lands in the middle of frame 2, away from a frame boundary.
  Frame(0.25f);
  const int index = video->frameIndex;
  ui::UIWidget* button = ui::GetUIMan().GetPanel("P")->GetWidgetByName("Toggle");
  ASSERT_NE(button, nullptr);
  // Fires the event directly on the widget, so no cursor position or input is involved.
  EXPECT_TRUE(button->FireEvent(ui::kEventLmbRelease));
  EXPECT_EQ(Number("paused"), 1);
  EXPECT_TRUE(movie->IsPaused());
  Frame(0.5f);
  EXPECT_EQ(video->frameIndex, index);
  EXPECT_NEAR(Channel(Pixel(160, 120), 16), 20 * index, 8);
  EXPECT_TRUE(button->FireEvent(ui::kEventLmbRelease));
  EXPECT_EQ(Number("paused"), 0);
  Frame(0.1f);
  EXPECT_GT(video->frameIndex, index);

  // Looping: every wrap is heard.
  Run("m:SetLoop(true); looping = m:IsLooping() and 1 or 0");
  EXPECT_EQ(Number("looping"), 1);
  const double before = Number("ended");
  int wraps = 0;
  int last = video->frameIndex;
  // 25 ticks of 0.1 s make 2.5 s of a 1 s clip, hence at least two wraps. A tick is a tenth of the
  // clip, so a wrap shows as a falling frame index.
  for (int i = 0; i < 25; ++i) {
    Frame(0.1f);
    if (video->frameIndex < last) ++wraps;
    last = video->frameIndex;
  }
  EXPECT_GE(wraps, 2);
  EXPECT_EQ(Number("ended") - before, wraps);

  // The same clip again rewinds instead of loading it again.
  const size_t loads = CountLines("Loading AVI file ");
  Run("m:SetClip(" + Quoted(clip) + ")");
  EXPECT_EQ(CountLines("Trying to re-set the file. Reset instead?"), 1u);
  EXPECT_EQ(CountLines("Loading AVI file "), loads);
  EXPECT_EQ(movie->GetVideo(), video);
  EXPECT_EQ(video->frameIndex, 0);

  // An empty clip takes the video away; the flags then read false.
  Run("m:SetClip(''); looping = m:IsLooping() and 1 or 0; paused = m:IsPaused() and 1 or 0");
  EXPECT_EQ(movie->GetVideo(), nullptr);
  EXPECT_TRUE(g->Videos().empty());
  EXPECT_EQ(Number("looping"), 0);
  EXPECT_EQ(Number("paused"), 0);
  Frame(0.1f);
  EXPECT_TRUE(AreaIsBlack());
  EXPECT_EQ(CountLines("[MSG_ERROR]"), 0u);
}

TEST_F(MovieWidgetTest, KeysSurviveSaveAndLoad) {
  const std::string ten = WriteClip("ten.avi", 10, 10);
  // Each child covers one case: no Looping key, no clip at all, and a missing file with Looping
  // given as a number instead of a boolean.
  const std::string more =
      "  { Name = 'Default', Type = 'movie', Pos = { 0.1, 0.2 }, Size = { 0.05, 0.06 }, Clip = " + Quoted(ten) +
      " },\n"
      "  { Name = 'Plain', Type = 'movie', Pos = { 0.2, 0.1 }, Size = { 0.1, 0.1 } },\n"
      "  { Name = 'Missing', Type = 'movie', Clip = 'videos/not_there.avi', Looping = 0 },\n";
  ASSERT_NE(Panel("movie.ui", MoviePanel(", Clip = " + Quoted(SampleClip()) + ", Looping = false", more)), nullptr);
  ui::UIManager& m = ui::GetUIMan();
  m.SavePanel(m.GetPanel("P"), "ui/saved.ui");
  std::ifstream in1("ui/saved.ui");
  // The extra parentheses around the first iterator keep the compiler from reading this line as a
  // function declaration.
  const std::string first((std::istreambuf_iterator<char>(in1)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(first.empty());
  // Three widgets have a video (the missing clip's video plays nothing but keeps its name).
  size_t clips = 0, loops = 0;
  for (size_t at = first.find("Clip = "); at != std::string::npos; at = first.find("Clip = ", at + 1)) ++clips;
  for (size_t at = first.find("Looping = "); at != std::string::npos; at = first.find("Looping = ", at + 1)) ++loops;
  EXPECT_EQ(clips, 3u) << first;
  EXPECT_EQ(loops, 3u) << first;
  // Movie was given the boolean false, yet the file holds numbers: the flag is saved as 0 or 1.
  EXPECT_NE(first.find("Looping = 0"), std::string::npos);
  EXPECT_NE(first.find("Looping = 1"), std::string::npos);
  EXPECT_NE(first.find("videos/not_there.avi"), std::string::npos);

  // The old panel has to be gone before the saved one is loaded, or the lookups and the video
  // count could still see its widgets.
  ASSERT_TRUE(m.RemovePanel(m.GetPanel("P")));
  m.FlushDeleted();
  ASSERT_TRUE(g->Videos().empty());
  ASSERT_NE(m.AddPanel("ui/saved.ui"), nullptr);
  ui::UIWidget* panel = m.GetPanel("P");
  struct Expect {
    const char* name;
    std::string clip;
    bool looping;
    bool plays;
  };
  // Default shows that a clip loops when no key says otherwise. Plain has no video and therefore
  // reads as not looping.
  for (const Expect& e : {Expect{"Movie", SampleClip(), false, true}, Expect{"Default", ten, true, true},
                          Expect{"Plain", "", false, false}, Expect{"Missing", "videos/not_there.avi", false, false}}) {
    SCOPED_TRACE(e.name);
    ui::UIMovieWidget* movie = panel->GetMovieWidgetByName(e.name);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetClip(), e.clip);
    EXPECT_EQ(movie->IsLooping(), e.looping);
    // Plain fails the first half, having no video, and Missing the second, since its video never
    // gets a texture.
    EXPECT_EQ(movie->GetVideo() != nullptr && movie->GetVideo()->TextureReady(), e.plays);
  }
  EXPECT_EQ(g->Videos().size(), 3u);
  m.SavePanel(panel, "ui/again.ui");
  std::ifstream in2("ui/again.ui");
  const std::string second((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  // Saving what was just loaded must give the same text, so repeated saves do not drift.
  EXPECT_EQ(second, first);

  // A clone takes the widget's settings but no video.
  ui::UIMovieWidget* source = panel->GetMovieWidgetByName("Default");
  std::unique_ptr<ui::UIWidget> clone = source->Clone();
  auto* copy = dynamic_cast<ui::UIMovieWidget*>(clone.get());
  ASSERT_NE(copy, nullptr);
  // Searching backwards from position 0 can only match at the start, so this is a "starts with"
  // test.
  EXPECT_EQ(copy->GetName().rfind("Clone_", 0), 0u);
  EXPECT_EQ(copy->GetTypeNumber(), ui::kTypeMovie);
  EXPECT_EQ(copy->GetPosition().x, source->GetPosition().x);
  EXPECT_EQ(copy->GetVideo(), nullptr);
  EXPECT_EQ(g->Videos().size(), 3u);
  // The panel owns the clone from here on, so it is covered by the widget count in TearDown.
  ASSERT_TRUE(panel->AddChild(std::move(clone)));
}

TEST_F(MovieWidgetTest, AClipThatIsNotThereLogsOneErrorAndDrawsNothing) {
  ASSERT_NE(Panel("movie.ui", MoviePanel(", Clip = 'videos/not_there.avi'")), nullptr);
  EXPECT_EQ(CountLines("[MSG_ERROR]"), 1u);
  EXPECT_EQ(CountLines("Unable to load Video videos/not_there.avi"), 1u);
  ui::UIMovieWidget* movie = Movie();
  ASSERT_NE(movie, nullptr);
  ui::GetUIMan().widgetsDrawn = 0;
  for (int i = 0; i < 3; ++i) Frame(0.5f);
  EXPECT_TRUE(AreaIsBlack());
  EXPECT_GT(ui::GetUIMan().widgetsDrawn, 0) << "the widget still counts as drawn";
  EXPECT_FALSE(movie->IsPaused());
  // Still the one error from loading: the three frames neither try the file again nor report it
  // again.
  EXPECT_EQ(CountLines("[MSG_ERROR]"), 1u);
}

TEST_F(MovieWidgetTest, AnEndScriptMayDeleteOrEmptyItsOwnWidget) {
  const std::string clip = WriteClip("three.avi", 3, 10);
  struct Case {
    const char* what;
    const char* script;
    bool widgetStays;
  };
  // The scripts are pasted into a double-quoted key, so they may use single quotes only.
  const Case cases[] = {
      {"deletes its widget", "local p = GetUIMan():GetPanel('P'); p:DeleteChild(p:GetMovieWidgetByName('Movie'))",
       false},
      {"removes its panel", "GetUIMan():RemovePanel(GetUIMan():GetPanel('P'))", false},
      {"empties its clip", "GetUIMan():GetPanel('P'):GetMovieWidgetByName('Movie'):SetClip('')", true},
      {"deletes its widget, then calls it",
       "local p = GetUIMan():GetPanel('P'); local m = p:GetMovieWidgetByName('Movie'); p:DeleteChild(m); "
       "m:PauseClip(true); m:SetClip('x.avi'); m:Reset()",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run("done = 0");
    // The counter is raised after the case's own script, so done reaches 1 only if the script ran
    // on past the deletion.
    ASSERT_NE(Panel("movie.ui", MoviePanel(", Clip = " + Quoted(clip) + ", Looping = false, clip_ended = \"" +
                                           c.script + "; done = done + 1\"")),
              nullptr);
    ASSERT_EQ(g->Videos().size(), 1u);
    // Three frames at 10 per second last 0.3 s. Six ticks go twice as far, which would expose a
    // second call.
    for (int i = 0; i < 6; ++i) Frame(0.1f);
    EXPECT_EQ(Number("done"), 1);
    EXPECT_TRUE(g->Videos().empty());
    EXPECT_EQ(Movie() != nullptr, c.widgetStays);
    // The first case leaves its panel behind and the third its widget too, so both must go before
    // the next case adds another "P".
    ui::GetUIMan().Clear();
    ui::GetUIMan().FlushDeleted();
    EXPECT_EQ(ui::LiveWidgetCount(), baseline_);
  }
  // One line for each of the three calls that the last case makes on its deleted widget. The other
  // cases add none.
  EXPECT_EQ(CountLines("MovieWidget:"), 3u);
}

TEST_F(MovieWidgetTest, AWidgetOutlivingTheRendererLeavesItsVideoAlone) {
  // The widget has no parent and is never given to the UI manager, so this test alone decides when
  // it dies.
  auto movie = std::make_unique<ui::UIMovieWidget>(nullptr, "Orphan");
  movie->Create("Orphan", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
  movie->SetClip(SampleClip());
  ASSERT_NE(movie->GetVideo(), nullptr);
  // The renderer deletes the videos it still lists when it goes.
  DestroyGraphics();
  // The fixture's pointer would otherwise still point at the destroyed renderer.
  g = nullptr;
  EXPECT_EQ(movie->GetVideo(), nullptr);
  EXPECT_FALSE(movie->IsLooping());
  movie->PauseClip(true);
  movie->Tick(0.5f);
  EXPECT_TRUE(movie->Render(false));
  // Destroys the widget while no renderer exists, which is the point of the test: its destructor
  // must not touch the deleted video.
  movie.reset();
}

}  // namespace
