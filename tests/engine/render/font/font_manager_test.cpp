// The font manager: fonts by name, face registration from "fonts/", and the debug print queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/base/vfs/file_system.h"
#include "engine/render/font/font_manager.h"
#include "platform/font/font_face.h"
#include "tests/engine/render/font/font_fixture.h"

namespace font_test {
namespace {

// Each test gets a fresh FontManager from the fixture, so the print queue and the default font
// start out empty. Print calls only queue text with its position, colour and font; DrawPrints
// turns the queue into draws, which the tests read back from the recorded graphics and the
// captured log. FixedFont gives predictable glyph sizes and counts its binds, showing which font
// served a print. The last test instead loads real font files into the process-wide face registry,
// so it has to unregister them before it ends.
class FontManagerTest : public RecordingTest {
 protected:
  FontManager fonts;
};

TEST_F(FontManagerTest, PrintsWithoutAnyFontWarnAndStayQueuedUpToTheCap) {
  fonts.Print({0.1f, 0.1f}, "frame %d", 1);
  fonts.DrawPrints();
  EXPECT_EQ(LoggedCount("Invalid default font!"), 1);
  EXPECT_EQ(LoggedCount("No valid fonts!!"), 1);
  EXPECT_EQ(fonts.Prints().size(), 1u);
  for (int i = 0; i < 3000; ++i) {
    fonts.Print({0, 0}, "%d", i);
    fonts.DrawPrints();
  }
  // With the first print, 3001 are attempted, and the DrawPrints calls in between free no room
  // because there is no font. The queue therefore stops at the cap, and the refusals share a
  // single warning.
  EXPECT_EQ(fonts.Prints().size(), FontManager::kMaxPrints);
  EXPECT_EQ(LoggedCount("Too many debug prints"), 1);
  EXPECT_TRUE(graphics.draws.empty());
}

TEST_F(FontManagerTest, DrawPrintsFallsBackToSmallFontAndEmptiesTheQueue) {
  auto* other = new FixedFont("Other");
  auto* small = new FixedFont("SmallFont");
  fonts.Add("Other", other);
  fonts.Add("SmallFont", small);
  fonts.printColor = 0xFF00FF00u;
  fonts.Print({0.0f, 0.0f}, "AB %s", "C");
  // The colour is taken when a print is queued, so changing it here must leave the first print
  // green.
  fonts.printColor = 0xFFFF0000u;
  fonts.PrintWithFont(other, {0.5f, 0.0f}, "%03d", 7);
  fonts.DrawPrints();
  EXPECT_EQ(LoggedCount("Invalid default font!"), 1);
  EXPECT_EQ(fonts.GetDefaultFont(), small);
  ASSERT_EQ(graphics.draws.size(), 2u);
  // Four glyphs at six vertices each, two triangles a quad, make 24.
  EXPECT_EQ(graphics.draws[0].vertices.size(), 24u);  // "AB C": the space is a glyph too
  EXPECT_EQ(graphics.draws[0].vertices[0].color, 0xFF00FF00u);
  EXPECT_EQ(graphics.draws[1].vertices[0].color, 0xFFFF0000u);
  EXPECT_EQ(small->binds, 1);
  EXPECT_EQ(other->binds, 1);
  EXPECT_TRUE(fonts.Prints().empty());
  EXPECT_EQ(fonts.printColor, 0xFFFFFFFFu);
  // The warning count stays at 1, since SmallFont is now the stored default and nothing is queued.
  fonts.DrawPrints();
  EXPECT_EQ(LoggedCount("Invalid default font!"), 1);
}

TEST_F(FontManagerTest, APrintWhoseFontWasDeletedUsesTheDefaultFont) {
  auto* def = new FixedFont("SmallFont");
  fonts.Add("SmallFont", def);
  fonts.SetDefaultFont(def);
  auto* gone = new FixedFont("Gone");
  fonts.Add("Gone", gone);
  fonts.PrintWithFont(gone, {0, 0}, "A");
  // The font goes away while a queued print still refers to it, so drawing must not touch the old
  // pointer.
  fonts.Remove("Gone", true);
  fonts.DrawPrints();
  ASSERT_EQ(graphics.draws.size(), 1u);
  EXPECT_EQ(def->binds, 1);
}

TEST_F(FontManagerTest, PrintTextIsCutAndCentredPrintsMoveByHalfTheSize) {
  const std::string longText(3000, 'x');
  fonts.Print({0, 0}, "%s", longText.c_str());
  // One place of the buffer is kept for the terminating zero, so the 3000 characters are cut to
  // one less than its size.
  EXPECT_EQ(fonts.Prints().at(0).text.size(), FontManager::kPrintBufferSize - 1);

  fonts.PrintCentered({0.5f, 0.5f}, "AB");  // no font at all: the point is kept
  EXPECT_FLOAT_EQ(fonts.Prints().at(1).position.x, 0.5f);
  auto* def = new FixedFont("Default");
  fonts.Add("Default", def);
  fonts.SetDefaultFont(def);
  fonts.PrintCentered({0.5f, 0.5f}, "AB");
  // "AB" measures 20 by 20 pixels on a 1024x768 screen, so the point moves back 10 pixels each
  // way: x becomes about 0.4902.
  EXPECT_FLOAT_EQ(fonts.Prints().at(2).position.x, 0.5f - 10.0f / 1024.0f);
  EXPECT_FLOAT_EQ(fonts.Prints().at(2).position.y, 0.5f - 10.0f / 768.0f);
}

TEST_F(FontManagerTest, CreateFontRefusesEmptyNamesAndBadHeights) {
  EXPECT_EQ(fonts.CreateFont("", "Verdana", 0, 12, 400, 0), nullptr);
  EXPECT_EQ(fonts.CreateFont("a", "", 0, 12, 400, 0), nullptr);
  EXPECT_EQ(fonts.CreateFont("zero", "Verdana", 0, 0, 400, 0), nullptr);
  EXPECT_EQ(fonts.CreateFont("negative", "Verdana", 0, -3, 400, 0), nullptr);
  EXPECT_EQ(LoggedCount("is not positive"), 2);
  EXPECT_EQ(graphics.fontsCreated, 0);
  Font* f = fonts.CreateFont("Title", "Verdana", 0, 14, 700, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->face, "Verdana");
  EXPECT_EQ(f->height, 14);
  EXPECT_EQ(f->weight, 700);
  EXPECT_EQ(fonts.Find("title"), f);
  // Names match regardless of case, and a name already taken returns the existing font, ignoring
  // the new face and height.
  EXPECT_EQ(fonts.CreateFont("TITLE", "Arial", 0, 30, 400, 0), f);
  EXPECT_EQ(f->height, 14);
  EXPECT_EQ(graphics.fontsCreated, 1);
}

TEST_F(FontManagerTest, InitRegistersTheFacesOfTheFontsFolder) {
  ScratchDir dir;
  namespace fs = std::filesystem;
  for (const char* f : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "faces.lua"})
    fs::copy_file(fs::path(VELANDRA_FONT_DIR) / f, dir.Path() / "fonts" / f);
  std::ofstream(dir.Path() / "fonts" / "broken.ttf") << "no font here";
  // The files were only just written, so directory listings remembered from earlier must be
  // dropped before Init looks for fonts.
  vfs::FileSystem::Instance().ForgetDiskListings();

  auto& registry = platform::font::FaceRegistry::Instance();
  fonts.Init("times new roman", 6, 12);
  // A file that fails to register is logged and skipped; the faces checked below still load.
  EXPECT_EQ(LoggedCount("Unable to register font file fonts/broken.ttf"), 1);
  EXPECT_NE(registry.Find("times new roman", 400).path.find("DejaVuSerif.ttf"), std::string::npos);
  EXPECT_NE(registry.Find("Verdana", 400).path.find("DejaVuSans.ttf"), std::string::npos);
  Font* def = fonts.GetDefaultFont();
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(fonts.Find("Default"), def);
  EXPECT_EQ(def->face, "times new roman");
  EXPECT_EQ(def->weight, 500);

  fonts.UnregisterTTFs();
  EXPECT_EQ(fonts.GetDefaultFont(), nullptr);
  EXPECT_TRUE(fonts.Empty());
  EXPECT_TRUE(registry.Find("times new roman", 400).path.empty());

  fonts.Init("", 6, 12);
  EXPECT_EQ(fonts.GetDefaultFont(), nullptr);
  // The registry outlives this test, so faces left in it would be visible to later ones.
  fonts.UnregisterTTFs();
}

}  // namespace
}  // namespace font_test
