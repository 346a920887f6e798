// GameScript: font definition files, the language and path rules, the file chooser, and a
// console script that calls every group of the engine's script interface.
#include "engine/core/app/game_script.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/input/key_codes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/app/file_dialog.h"
#include "engine/core/services/console/console.h"
#include "engine/render/font/bitmap_font.h"
#include "engine/render/font/font_manager.h"
#include "engine/script/table_readers.h"
#include "tests/support/fixed_font.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"
#include "tests/support/synthetic_input.h"

namespace {

namespace fs = std::filesystem;

// A TrueType font as the renderer would make it, recording how it was (re)made.
class InitRecordingFont : public testing_support::FixedFont {
 public:
  using FixedFont::FixedFont;
  // The base Init runs first, so face, height and weight are set as usual, and then the two things
  // the tests can't read from Font are noted. A font built once and rebuilt in place has inits at
  // 2, while a replacement object would start again from 0.
  void Init(const std::string& f, int32_t w, int32_t h, int32_t wt, int32_t cs) override {
    Font::Init(f, w, h, wt, cs);
    charset = cs;
    ++inits;
  }
  // Stays -1 until Init runs, which keeps an uninitialised font apart from the real values 0 and 1
  // that the tests expect.
  int32_t charset = -1;
  int inits = 0;
};

class FontGraphics : public testing_support::RecordingGraphics {
 public:
  // Every font made through these graphics is an InitRecordingFont, which the casts in TrueType
  // and in the rebuild test rely on.
  std::unique_ptr<Font> CreateFont(const std::string& name) override {
    return std::make_unique<InitRecordingFont>(name);
  }
};

// Gives each test a scratch folder named by process id, so test processes running side by side
// don't share files. The font manager, the locale and the dialog runner outlive a test, so they
// are put back here and not left to the next test.
class GameScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velandra_script_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    FontManager::Instance().UnregisterTTFs();
    GameScript::SetLocale("");
  }
  void TearDown() override {
    FontManager::Instance().UnregisterTTFs();
    GameScript::SetLocale("");
    GameScript::SetDialogRunner(nullptr);
    fs::remove_all(dir);
  }
  // The name may contain folders, as in "levels/beach.lua"; they are made first because ofstream
  // does not create them. The temporary stream closes at the end of its statement, so the file is
  // complete before the path is returned. Writing the same name again replaces the text.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  // Null has two meanings: no font has this name, or the font is of another kind, such as a
  // BitmapFont.
  InitRecordingFont* TrueType(const std::string& name) {
    return dynamic_cast<InitRecordingFont*>(FontManager::Instance().Find(name));
  }

  fs::path dir;
  // Members are built before SetUp and destroyed after TearDown, so the graphics still exist while
  // the fonts are being unregistered.
  FontGraphics graphics;
};

TEST(GameScriptRules, PathsLanguagesAndCharacterSets) {
  // The last folder and the file name remain, and backslashes become slashes. In "/sky.png" the
  // folder before the name is empty, so the path stays whole, leading slash included.
  const std::pair<const char*, const char*> shorten[] = {
      {"C:\\game\\bg\\sky.png", "bg/sky.png"}, {"bg\\sky.png", "bg/sky.png"}, {"sky.png", "sky.png"},
      {"/abs/bg/sky.png", "bg/sky.png"},       {"/sky.png", "/sky.png"},
  };
  for (const auto& [in, out] : shorten) {
    std::string path = in;
    // The path is edited in place, hence the copy of the table's literal.
    ShortenToLastFolder(path);
    EXPECT_EQ(path, out) << in;
  }
  // A bare word gets both the folder and the extension. A name with an extension or a separator of
  // either kind is taken as a path already and returned unchanged, even "lang\x", whose backslash
  // is kept.
  EXPECT_EQ(GameScript::LanguagePath("french"), "localization/french.bin");
  EXPECT_EQ(GameScript::LanguagePath("lang/test.bin"), "lang/test.bin");
  EXPECT_EQ(GameScript::LanguagePath("test.bin"), "test.bin");
  EXPECT_EQ(GameScript::LanguagePath("lang\\x"), "lang\\x");

  // Case does not matter here, unlike in the FONTS keys of a font file. A language that isn't one
  // of the special ones gets character set 1 and no extra line spacing.
  const std::tuple<const char*, int, int> charsets[] = {
      {"KOREAN", 129, 2},   {"korean", 129, 2}, {"Chinese", 136, 2}, {"taiwanese", 134, 2},
      {"japanese", 128, 2}, {"english", 1, 0},  {"", 1, 0},
  };
  for (const auto& [language, charset, spacing] : charsets) {
    const GameScript::Charset got = GameScript::CharsetFor(language);
    EXPECT_EQ(got.charset, charset) << language;
    EXPECT_EQ(got.extraLineSpacing, spacing) << language;
  }
  EXPECT_EQ(GameScript::FormatCommaNumber(1234567), "1,234,567");
  EXPECT_EQ(GameScript::FormatCommaNumber(-1000), "-1,000");
}

TEST_F(GameScriptTest, FontDefinitionFilesBuildTheLanguagesFonts) {
  // Each key drives one branch of the lookup: "japanese" borrows another entry, "twice" points at
  // an entry that itself only points on, and "English" differs from the requested "english" by its
  // capital.
  const std::string file = Write("fonts.lua", R"(FONTS = {
    default = { { Name = "Body", Face = "Verdana", Height = 18, Weight = 400, Border = true,
                  Color = { 0.5, 0.25, 1, 0.75 } },
                { Name = "Title", Bitmap = "fonts/none.lua", Face = "Ignored", Color = { 0, 0, 0, 0 } } },
    japanese = { MapTo = "default" },
    korean = { { Name = "Body", Face = "Gulim", Height = 22 } },
    twice = { MapTo = "japanese" },
    English = { { Name = "Body", Face = "Arial" } },
  })");
  struct Case {
    const char* name;
    const char* language;
    const char* face;  // of "Body"; null: no font built
    int32_t charset;
    const char* error;  // a log line, or null
  };
  const Case cases[] = {
      {"empty language: default", "", "Verdana", 1, nullptr},
      {"MapTo one hop", "japanese", "Verdana", 128, nullptr},
      {"own entry", "korean", "Gulim", 129, nullptr},
      {"MapTo chain stops after one step", "twice", nullptr, 0, nullptr},
      {"language key matches exactly", "english", nullptr, 0, "No active language english!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed load leaves the registered fonts alone, so without this the "Body" of an earlier
    // case would be found and taken for this one's.
    FontManager::Instance().UnregisterTTFs();
    // A marker that no case uses as its language, so a kept language can be told from one that was
    // set.
    GameScript::SetLocale("before");
    testing_support::LogCapture log;
    GameScript::ResetFonts(file, c.language);
    InitRecordingFont* body = TrueType("Body");
    if (!c.face) {
      EXPECT_EQ(body, nullptr);
      if (c.error) {
        EXPECT_TRUE(log.Contains(std::string("Unable to load font data ") + file + ". " + c.error));
        EXPECT_EQ(GameScript::CurrentLanguage(), "before");  // unchanged on failure
      } else {
        // The second hop's table is taken as the entry list: it holds no fonts.
        EXPECT_FALSE(log.Contains("Unable to load font data"));
        EXPECT_EQ(GameScript::CurrentLanguage(), c.language);
      }
      continue;
    }
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(GameScript::CurrentLanguage(), c.language);
    EXPECT_EQ(body->face, c.face);
    // The character set follows the requested language and not the entry that supplied the font:
    // "japanese" borrows Verdana from "default" but still gets 128, where the default itself gets
    // 1.
    EXPECT_EQ(body->charset, c.charset);
    EXPECT_EQ(body->extraLineSpacing, c.charset == 1 ? 0 : 2);
  }
  // The default entry in detail: border, colour, and a bitmap entry that ignores Face and Color.
  FontManager::Instance().UnregisterTTFs();
  GameScript::ResetFonts(file, "");
  InitRecordingFont* body = TrueType("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->height, 18);
  EXPECT_EQ(body->weight, 400);
  EXPECT_TRUE(body->border);
  EXPECT_FLOAT_EQ(body->colorMask[0], 0.5f);
  EXPECT_FLOAT_EQ(body->colorMask[3], 0.75f);
  Font* title = FontManager::Instance().Find("Title");
  ASSERT_NE(dynamic_cast<BitmapFont*>(title), nullptr);
  // The entry's Color is all zeros, so a mask of 1 shows that it was not applied.
  EXPECT_FLOAT_EQ(title->colorMask[0], 1.0f);
}

TEST_F(GameScriptTest, RebuildingFontsKeepsTheObjectsTextsHold) {
  const std::string file = Write("fonts.lua", R"(FONTS = {
    default = { { Name = "Body", Face = "Verdana", Height = 18 } },
    korean = { { Name = "Body", Face = "Gulim", Height = 22 } },
    bitmap = { { Name = "Body", Bitmap = "fonts/none.lua" } },
  })");
  GameScript::ResetFonts(file, "");
  Font* held = FontManager::Instance().Find("Body");
  GameScript::ResetFonts(file, "korean");
  // The same address together with an inits of 2 means one build and one rebuild of the same
  // object, so pointers held elsewhere stay good. After the switch to a bitmap below, held is no
  // longer used.
  EXPECT_EQ(FontManager::Instance().Find("Body"), held);
  EXPECT_EQ(held->face, "Gulim");
  EXPECT_EQ(static_cast<InitRecordingFont*>(held)->inits, 2);
  // Changing kind needs a new object.
  GameScript::ResetFonts(file, "bitmap");
  EXPECT_NE(dynamic_cast<BitmapFont*>(FontManager::Instance().Find("Body")), nullptr);
}

// A language switch keeps a default font, so the debug prints and the console never go without one:
// a default the set does not name stays as it was, one the set names is taken again as rebuilt,
// even when the rebuild had to make a new object.
TEST_F(GameScriptTest, ALanguageSwitchKeepsADefaultFont) {
  const std::string file = Write("fonts.lua", R"(FONTS = {
    default = { { Name = "Body", Face = "Verdana", Height = 18 } },
    japanese = { { Name = "Body", Face = "VL PGothic", Height = 18 } },
    bitmap = { { Name = "Body", Bitmap = "fonts/none.lua" } },
  })");
  FontManager& fonts = FontManager::Instance();
  GameScript::CreateFont("Default", "times new roman", 6, 12);
  Font* unnamed = fonts.Find("Default");
  ASSERT_NE(unnamed, nullptr);
  fonts.SetDefaultFont(unnamed);
  // The three sets in turn build "Body", rebuild it in place and replace it with another kind.
  // None of them names "Default", so the very same object must remain the default after each.
  for (const char* language : {"", "japanese", "bitmap"}) {
    SCOPED_TRACE(language);
    GameScript::ResetFonts(file, language);
    EXPECT_EQ(fonts.GetDefaultFont(), unnamed);
  }
  // The loop ended on the bitmap set, so this makes "Body" a TrueType font again before it becomes
  // the default. The next two switches then cover a default rebuilt in place and one replaced by a
  // new object.
  GameScript::ResetFonts(file, "");
  fonts.SetDefaultFont(fonts.Find("Body"));
  GameScript::ResetFonts(file, "japanese");
  EXPECT_EQ(fonts.GetDefaultFont(), fonts.Find("Body"));
  GameScript::ResetFonts(file, "bitmap");
  ASSERT_NE(dynamic_cast<BitmapFont*>(fonts.Find("Body")), nullptr);
  EXPECT_EQ(fonts.GetDefaultFont(), fonts.Find("Body"));
  testing_support::LogCapture log;
  fonts.Print({0.0f, 0.0f}, "%s", "frame");
  fonts.DrawPrints();
  EXPECT_FALSE(log.Contains("Invalid default font!"));
}

TEST_F(GameScriptTest, BrokenFontFilesLeaveTheFontsAlone) {
  GameScript::CreateFont("Keep", "Verdana", 0, 12);
  // The second value is the end of the log line and tells the failures apart: "!" for a file that
  // does not run, as for a missing one below, then no FONTS table, then a language entry that is
  // not a table.
  const std::pair<const char*, const char*> cases[] = {
      {"FONTS = {", "!"},
      {"NOTFONTS = {}", ". No active FONTS object!"},
      {"FONTS = { default = 5 }", ". No active language default!"},
  };
  for (const auto& [text, tail] : cases) {
    SCOPED_TRACE(text);
    testing_support::LogCapture log;
    const std::string file = Write("broken.lua", text);
    GameScript::ResetFonts(file, "");
    EXPECT_TRUE(log.Contains(std::string("Unable to load font data ") + file + tail));
    // The fonts may be dropped only once the new set is known to be usable; dropping them first
    // would lose "Keep" here.
    EXPECT_NE(FontManager::Instance().Find("Keep"), nullptr);
  }
  testing_support::LogCapture log;
  GameScript::ResetFonts((dir / "missing.lua").string(), "");
  EXPECT_TRUE(log.Contains("Unable to load font data " + (dir / "missing.lua").string() + "!"));
}

TEST_F(GameScriptTest, TheChooserGivesOnlyPathsInItsFolder) {
  Write("levels/beach.lua", "");
  Write("levels/cove.lua", "");
  Write("levels/.hidden", "");
  fs::create_directories(dir / "levels/sub");
  const std::string folder = (dir / "levels").string();
  {
    // The folder ends in a slash here and has none in the save cases below, yet both give results
    // with a single slash. Key presses name no chooser, so the block ends this one before others
    // are opened.
    FileChooser open(FileDialogRequest{false, "lua", "Load Level", folder + "/"});
    EXPECT_EQ(open.Names(), (std::vector<std::string>{"beach.lua", "cove.lua"}));
    // Opening starts with the first file chosen, so one Down reaches "cove.lua" and the second has
    // nowhere to go.
    EXPECT_EQ(open.TypedName(), "beach.lua");
    testing_support::PressKey(input::key::Down);
    testing_support::PressKey(input::key::Down);  // stays on the last
    testing_support::PressKey(input::key::Return);
    EXPECT_FALSE(open.IsOpen());
    EXPECT_EQ(open.Result(), folder + "/cove.lua");
  }
  struct Case {
    const char* typed;
    const char* result;  // null: still open
  };
  // A dot anywhere counts as having an extension, so "....etcpasswd" gets no ".lua". For ".." and
  // an empty name, Return does nothing and the chooser stays open.
  const Case cases[] = {
      {"island", "/island.lua"},  // the extension is added to a name without one
      {"island.dat", "/island.dat"},
      {"../../etc/passwd", "/....etcpasswd"},  // separators cannot be typed
      {"..", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FileChooser save(FileDialogRequest{true, "lua", "Save Level", folder});
    // Saving starts with nothing selected and an empty name, so what is typed is the whole name.
    EXPECT_EQ(save.Selection(), -1);
    testing_support::TypeText(c.typed);
    testing_support::PressKey(input::key::Return);
    EXPECT_EQ(save.IsOpen(), c.result == nullptr);
    if (c.result) {
      EXPECT_EQ(save.Result(), folder + c.result);
    }
  }
  FileChooser cancelled(FileDialogRequest{true, "lua", "Save Level", folder});
  testing_support::TypeText("x");
  testing_support::PressKey(input::key::Back);
  EXPECT_EQ(cancelled.TypedName(), "");
  testing_support::PressKey(input::key::Escape);
  EXPECT_FALSE(cancelled.IsOpen());
  // An empty result is how a caller recognises a cancelled dialog.
  EXPECT_EQ(cancelled.Result(), "");
  // Without a window there is nothing to choose in.
  EXPECT_EQ(FileChooser::Run(FileDialogRequest{}, nullptr), "");
}

// One console script calls every group: folder listings, fonts, language, window mode,
// screenshots and the filter, the value classes and the file dialogs.
TEST_F(GameScriptTest, AConsoleScriptReachesEveryGroup) {
  Write("list/a.txt", "");
  Write("list/b.txt", "");
  Write("localization/testlang.bin", "not a table");
  std::vector<FileDialogRequest> asked;
  // Answers in place of a window, with a path built from the title, so the script's results show
  // which request they came from. It holds a reference to the local list, so it must not stay set
  // after the test; TearDown clears it.
  GameScript::SetDialogRunner([&](const FileDialogRequest& r) {
    asked.push_back(r);
    return std::string("chosen/") + r.title;
  });
  console::Console console;
  console.LoadSettings((dir / "no_console.lua").string());
  GameScript::RegisterScript(console.GetState());
  const std::string d = dir.string() + "/";
  // Read before the script runs, because ToggleFilter flips whatever state the graphics start in.
  const bool filtering = graphics.IsFiltering();
  // Scripts list folders of the game folder (the working folder of the running game) only.
  const fs::path working = fs::current_path();
  // The working folder belongs to the whole process, so it is changed for this one command and
  // restored at once.
  fs::current_path(dir);
  console.Do("files = SearchDir('list/*.txt'):GetFileC()");
  fs::current_path(working);
  // Order matters: "Small" is made before SetLocale and "Big" after it, so only "Big" gets the
  // Korean character set and spacing. ResizeFont creates "Big", which did not exist, and the call
  // on the unknown "Nobody" must not stop the script, or the globals set after it would be
  // missing.
  console.Do(R"(
    CreateFont("Small", "Verdana", 0, 12)
    SetLocale("korean")
    ResizeFont("Big", "Verdana", 0, 30, 700)
    SetFontBorder("Big", true)
    SetFontColorMask("Big", 1, 0.5, 0.25, 1)
    SetFontBorder("Nobody", true)
    money = FormatCommaNumber(1234567)
    missing = LoadLanguage("no_such_language")
    fullscreen = IsFullscreenMode()
    TakeScreenshot("shot", true)
    ToggleFilter()
    local a = Vec2(3, 4)
    local b = a + Vec2(1, 1) - Vec2(0, 1)
    local c = b * 2
    local n = Vec2(3, 4)
    local copy = n:Normalize()
    vx, vy, mag, sqr, nx, cx = c.x, (c / 4).y, a:Magnitude(), a:MagSqr(), n.x, copy.x
    local v3 = Vec3(0, 0, 2)
    v3:Normalize()
    v3z = v3.z
    v4 = Vec4(1, 2, 3, 4) ~= nil
    saved = GetScript():GetSaveFile("", "")
    opened = GetScript():GetOpenFileEx("txt", "Pick", "levels", "ignored")
    ForceSave()
    ForceRedraw()
    -- The other subsystems' classes and globals come with the engine's registration.
    registered = GetUIMan ~= nil and GameFlowManager ~= nil and GoState ~= nil and SetTransitionEffect ~= nil
                 and Widget ~= nil and SearchDir ~= nil
  )");
  // A second registration (a game that registers on its own too) is harmless.
  GameScript::RegisterScript(console.GetState());
  luakit::State* s = console.GetState();
  // The fallbacks -1 and "?" are values no check expects, so a global the script never set fails
  // its check.
  auto number = [&](const char* name) { return script::ObjectToFloat(script::GetGlobal(s, name), -1.0f); };
  auto text = [&](const char* name) { return script::ObjectToString(script::GetGlobal(s, name), "?"); };
  EXPECT_EQ(number("files"), 2.0f);
  FontManager& fonts = FontManager::Instance();
  ASSERT_NE(TrueType("Small"), nullptr);
  // The script gave CreateFont no weight, so 700 is its default.
  EXPECT_EQ(TrueType("Small")->weight, 700);
  EXPECT_EQ(TrueType("Small")->charset, 0);
  ASSERT_NE(TrueType("Big"), nullptr);
  EXPECT_EQ(TrueType("Big")->charset, 129);
  EXPECT_EQ(TrueType("Big")->extraLineSpacing, 2);
  EXPECT_TRUE(fonts.Find("Big")->border);
  EXPECT_FLOAT_EQ(fonts.Find("Big")->colorMask[2], 0.25f);
  EXPECT_TRUE(script::GetGlobal(s, "registered").GetBoolean());
  EXPECT_EQ(text("money"), "1,234,567");
  EXPECT_FALSE(script::GetGlobal(s, "missing").GetBoolean());
  EXPECT_TRUE(script::GetGlobal(s, "fullscreen").IsBoolean());
  // The game's screenshots are plain names in the game folder.
  EXPECT_EQ(graphics.PendingScreenshot(), "shot");
  EXPECT_EQ(graphics.IsFiltering(), !filtering);
  // With a = (3, 4), b is (3, 4) + (1, 1) - (0, 1) = (4, 4) and c is (8, 8), so c.x is 8 and (c /
  // 4).y is 2. The length of a is 5 and its square 25.
  EXPECT_EQ(number("vx"), 8.0f);
  EXPECT_EQ(number("vy"), 2.0f);
  EXPECT_EQ(number("mag"), 5.0f);
  EXPECT_EQ(number("sqr"), 25.0f);
  // Normalize changes the vector itself and also returns it, so n.x and copy.x are both 3 / 5.
  EXPECT_FLOAT_EQ(number("nx"), 0.6f);
  EXPECT_FLOAT_EQ(number("cx"), 0.6f);
  EXPECT_FLOAT_EQ(number("v3z"), 1.0f);
  EXPECT_TRUE(script::GetGlobal(s, "v4").GetBoolean());
  EXPECT_EQ(text("saved"), "chosen/Save Level");
  EXPECT_EQ(text("opened"), "chosen/Pick");
  // Stops the test here if a dialog call went missing, since the checks below index both requests,
  // in the order the script made them.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(asked[0].extension, "Title");  // an empty extension keeps the preset
  EXPECT_EQ(asked[0].folder, ".");
  EXPECT_FALSE(asked[1].save);
  EXPECT_EQ(asked[1].extension, "txt");
  EXPECT_EQ(asked[1].folder, "levels");
  // The checks above read globals from the console's Lua state, so the shutdown comes after the
  // last of them.
  console.Shutdown();
}

}  // namespace
