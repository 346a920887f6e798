// The console: settings, script text, log lines, typed commands, history and key bindings.
#include "engine/core/services/console/console.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font_manager.h"
#include "tests/support/gl/test_window.h"
#include "platform/lua/script_kit.h"
#include "tests/engine/core/services/console/console_fixture.h"
#include "tests/support/recording_graphics.h"
#include "tests/support/fixed_font.h"
#include "tests/support/synthetic_input.h"

namespace {

using console_test::ConsoleTest;
using testing_support::PressKey;
using testing_support::PressKeyWith;
using testing_support::TypeText;

// Drives a console through settings files, script text, log lines and simulated key presses, and
// checks its public state after each step. Typed text goes into the input, Return runs it in the
// console's Lua state and files it in the history, and results are read back as Lua globals. Cases
// that run scripts call Load or LoadSettings first, since a console without a state runs nothing.
// The log hook, the text entry query, the font manager and the clipboard outlive a single test, so
// tests that change them reset them.
double Global(console::Console& c, const char* name) { return c.GetState()->GetGlobal(name).GetNumber(); }

TEST_F(ConsoleTest, SettingsFileSetsTheLayoutAndMakesTheState) {
  WriteFile("scripts/console.lua", "Console = { TextHeight = 0.5, PromptPos = 0.25, BackgroundHeight = 0.6 }\n");
  // Made before LoadSettings, because the background image is fetched while the settings load;
  // without a renderer it stays null, as the next test shows.
  testing_support::RecordingGraphics graphics(1000, 800);
  graphics.AddImageFile("ui_img/blue.png", 4, 4);
  console->LoadSettings("scripts/console.lua");
  ASSERT_NE(console->GetState(), nullptr);
  EXPECT_FLOAT_EQ(console->textHeight, 0.5f);
  EXPECT_FLOAT_EQ(console->promptPos, 0.25f);
  EXPECT_FLOAT_EQ(console->backgroundHeight, 0.6f);
  ASSERT_NE(console->GetBackground(), nullptr);
  EXPECT_EQ(console->GetBackground()->name, "ui_img/blue.png");
}

TEST_F(ConsoleTest, MissingOrBrokenSettingsKeepTheDefaultsAndStillMakeTheState) {
  struct Case {
    const char* file;  // null: no file
    float textHeight;
    bool warned;
  };
  const Case cases[] = {
      {nullptr, 0.35f, true},
      {"Console = { TextHeight = ", 0.35f, true},              // does not compile
      {"Console = { TextHeight = '0.9' }", 0.35f, false},      // a string is not a float
      {"Console = { BackgroundHeight = 0.7 }", 0.35f, false},  // keys left out keep theirs
  };
  for (const Case& c : cases) {
    // A new console for each case, so neither values nor warning lines carry over from the one
    // before.
    console = std::make_unique<console::Console>();
    if (c.file) WriteFile("scripts/console.lua", c.file);
    console->LoadSettings(c.file ? "scripts/console.lua" : "scripts/none.lua");
    SCOPED_TRACE(c.file ? c.file : "(missing)");
    EXPECT_NE(console->GetState(), nullptr);
    EXPECT_FLOAT_EQ(console->textHeight, c.textHeight);
    EXPECT_FLOAT_EQ(console->promptPos, 0.4f);
    // The text stops at the folder, so it matches none.lua and console.lua alike: a file that does
    // not compile is reported like a missing one.
    EXPECT_EQ(HasLine("Unable to open Console file scripts/"), c.warned);
    EXPECT_EQ(console->GetBackground(), nullptr);  // no renderer in this case
  }
}

TEST_F(ConsoleTest, DoRunsTextAndEchoesIt) {
  Load();
  console->Do("x = 6 * 7");
  EXPECT_EQ(Global(*console, "x"), 42.0);
  EXPECT_EQ(console->Lines().back(), "x = 6 * 7");

  console->echo = false;
  const size_t before = console->Lines().size();
  console->Do("x = 1");
  EXPECT_EQ(Global(*console, "x"), 1.0);
  EXPECT_EQ(console->Lines().size(), before);

  console->Do("");
  EXPECT_EQ(console->Lines().size(), before);
}

TEST_F(ConsoleTest, ScriptErrorsAreLoggedNeverThrown) {
  Load();
  console->echo = false;
  EXPECT_NO_THROW(console->Do("this is not lua"));
  EXPECT_NO_THROW(console->Do("NoSuchFunction()"));
  EXPECT_NO_THROW(console->Do("error('raised by the script')"));
  // The log reaches the console through its hook: each compile or run error left a line.
  EXPECT_TRUE(HasLine("NoSuchFunction"));
  console->Do("after = 1");
  EXPECT_EQ(Global(*console, "after"), 1.0);
}

TEST_F(ConsoleTest, NothingRunsWithoutAState) {
  // Load was not called. The text is dropped before the echo, so not even the command appears as a
  // line.
  console->Do("x = 1");
  EXPECT_TRUE(console->Lines().empty());
  console->BindKey(65, "x = 1");
  PressKey(65);
  EXPECT_TRUE(console->Lines().empty());
}

TEST_F(ConsoleTest, ScriptsReachTheirConsoleThroughGetConsole) {
  Load();
  console->echo = false;
  // The word do is a Lua keyword, so c:do(...) would not parse; the method is fetched by string
  // and c is passed as its self argument.
  console->Do("local c = GetConsole(); c['do'](c, 'inner = 5')");
  EXPECT_EQ(Global(*console, "inner"), 5.0);
  // A second console's state answers with that console, not the first.
  console::Console other;
  other.LoadSettings("scripts/console.lua");
  other.echo = false;
  other.Do("local c = GetConsole(); c['do'](c, 'mine = 1')");
  EXPECT_EQ(Global(other, "mine"), 1.0);
  EXPECT_EQ(console->GetState()->GetGlobal("mine").GetType(), luakit::Type::Nil);
}

TEST_F(ConsoleTest, LinesKeepTheNewestFiftyWithoutLineBreaks) {
  for (int i = 1; i <= 51; ++i) console->AddLine("line " + std::to_string(i) + "\n");
  console->AddLine("");
  console->AddLine("crlf\r\n");
  ASSERT_EQ(console->Lines().size(), 50u);
  EXPECT_EQ(console->Lines().front(), "line 3");
  EXPECT_EQ(console->Lines()[47], "line 50");
  EXPECT_EQ(console->Lines().back(), "crlf");
}

TEST_F(ConsoleTest, LogLinesBecomeConsoleLinesUntilTheConsoleIsGone) {
  LOG_COMMENT("hello from the log");
  ASSERT_FALSE(console->Lines().empty());
  EXPECT_NE(console->Lines().back().find("hello from the log"), std::string::npos);
  EXPECT_NE(console->Lines().back().back(), '\n');

  // Static, because the hook below captures nothing and must still reach it; cleared in case the
  // test runs more than once in a process.
  static std::vector<std::string> seen;
  seen.clear();
  util::Log& log = util::Log::Instance();
  // The fixture's console goes first, so that the hook set next is the one inner finds and has to
  // restore.
  console.reset();
  log.hook = [](const char* text) { seen.push_back(text); };
  auto inner = std::make_unique<console::Console>();
  inner.reset();  // gives the hook back to the one it took it from
  LOG_COMMENT("after the console");
  log.hook = nullptr;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("after the console"), std::string::npos);
  console = std::make_unique<console::Console>();
}

TEST_F(ConsoleTest, F11OpensAndClosesAndTypingOnlyCountsWhileOpen) {
  TypeText("a");
  EXPECT_EQ(console->Input(), "");
  PressKey(console::Console::kKeyToggle);
  EXPECT_TRUE(console->IsOpen());
  // C3 88 is UTF-8 for U+00C8, code 200. The literal is split because c is a hex digit and would
  // be read as part of the escape before it.
  TypeText(
      "ab\xC3\x88"
      "c");  // code 200 is not taken
  // Code 127 is taken as an ordinary character, so the first Back below removes it and the second
  // removes c.
  console->OnChar(127);
  EXPECT_EQ(console->Input(), "abc\x7F");
  PressKey(input::key::Back);
  PressKey(input::key::Back);
  EXPECT_EQ(console->Input(), "ab");
  PressKey(console::Console::kKeyToggle);
  EXPECT_FALSE(console->IsOpen());

  console->SetHidden(true);
  PressKey(console::Console::kKeyToggle);
  EXPECT_FALSE(console->IsOpen());
  console->SetHidden(false);
  PressKey(console::Console::kKeyToggle);
  // Hiding an open console stops typing too, but the input from before survives closing, reopening
  // and hiding.
  console->SetHidden(true);
  TypeText("z");
  EXPECT_EQ(console->Input(), "ab");
}

TEST_F(ConsoleTest, EnterRunsTheInputAndKeepsItInTheHistory) {
  Load();
  PressKey(console::Console::kKeyToggle);
  TypeText("y = 3");
  PressKey(input::key::Return);
  EXPECT_EQ(Global(*console, "y"), 3.0);
  EXPECT_EQ(console->Input(), "");
  EXPECT_EQ(console->History(), std::vector<std::string>{"y = 3"});
  EXPECT_EQ(CountLines("y = 3"), 2);  // once as typed, once as run

  console->echo = false;
  TypeText("y = 4");
  PressKey(input::key::Return);
  // The typed line is kept whatever echo says; only the line from the run goes away, hence 1.
  EXPECT_EQ(CountLines("y = 4"), 1);
}

TEST_F(ConsoleTest, UpAndDownWalkTheHistory) {
  Load();
  PressKey(console::Console::kKeyToggle);
  PressKey(input::key::Up);  // empty history
  EXPECT_EQ(console->Input(), "");
  for (const char* command : {"a = 1", "b = 2", "c = 3"}) {
    TypeText(command);
    PressKey(input::key::Return);
  }
  // Each step: key, then the input it leaves.
  const std::pair<int, const char*> steps[] = {
      {input::key::Down, ""},    {input::key::Up, "c = 3"},   {input::key::Up, "b = 2"},   {input::key::Up, "a = 1"},
      {input::key::Up, "a = 1"}, {input::key::Down, "b = 2"}, {input::key::Down, "c = 3"}, {input::key::Down, "c = 3"},
  };
  int step = 0;
  // The history is a = 1, b = 2, c = 3. Down before any Up changes nothing; Up stops at the oldest
  // entry and Down stops at the newest, without going back to an empty input.
  for (const auto& [key, input] : steps) {
    PressKey(key);
    EXPECT_EQ(console->Input(), input) << "step " << step++;
  }
}

TEST_F(ConsoleTest, BoundKeysRunWhetherOpenClosedOrHidden) {
  Load();
  console->BindKey(114, "hits = (hits or 0) + 1");
  // An empty command still counts as a binding, so three calls for two keys give two entries.
  console->BindKey(115, "");
  console->BindKey(114, "hits = (hits or 0) + 10");  // replaces, not adds
  ASSERT_EQ(console->Bindings().size(), 2u);

  PressKey(114);
  EXPECT_EQ(Global(*console, "hits"), 10.0);
  EXPECT_EQ(console->Lines().back(), "hits = (hits or 0) + 10");
  console->SetHidden(true);
  PressKey(114);
  console->SetHidden(false);
  PressKey(console::Console::kKeyToggle);
  PressKey(114);
  EXPECT_EQ(Global(*console, "hits"), 30.0);
  const size_t lines = console->Lines().size();
  PressKey(115);  // bound to nothing
  EXPECT_EQ(console->Lines().size(), lines);
}

TEST_F(ConsoleTest, BoundKeysWaitWhileATextFieldTakesTyping) {
  Load();
  console->BindKey(13, "enters = (enters or 0) + 1");
  console->BindKey(27, "escapes = (escapes or 0) + 1");
  bool typing = true;
  console::Console::SetTextEntryQuery([&typing] { return typing; });
  // Clears the query however the test ends. The query refers to the local typing and would outlive
  // it if left behind; declared after typing, restore is destroyed before it.
  struct Restore {
    ~Restore() { console::Console::SetTextEntryQuery(nullptr); }
  } restore;
  PressKey(13);
  PressKey(27);
  EXPECT_EQ(Global(*console, "enters"), 0.0);
  EXPECT_EQ(Global(*console, "escapes"), 0.0);
  // The console's own keys still work: F11 is no binding.
  PressKey(console::Console::kKeyToggle);
  EXPECT_TRUE(console->IsOpen());
  PressKey(console::Console::kKeyToggle);
  typing = false;
  PressKey(13);
  PressKey(27);
  EXPECT_EQ(Global(*console, "enters"), 1.0);
  EXPECT_EQ(Global(*console, "escapes"), 1.0);
  console::Console::SetTextEntryQuery(nullptr);
  PressKey(13);
  EXPECT_EQ(Global(*console, "enters"), 2.0);
}

TEST_F(ConsoleTest, ShiftInsertAppendsTheClipboard) {
  testing_support::TestWindow window;
  std::string error;
  ASSERT_TRUE(window.Open(16, 16, error)) << error;
  input::SetClipboardText(u"print('pasted')");
  PressKey(console::Console::kKeyToggle);
  TypeText("x = 1; ");
  PressKey(input::key::Insert);  // without Shift: nothing
  EXPECT_EQ(console->Input(), "x = 1; ");
  PressKeyWith(input::key::Shift, input::key::Insert);
  EXPECT_EQ(console->Input(), "x = 1; print('pasted')");

  // Backspace takes a pasted character whole, whatever its length in bytes.
  input::SetClipboardText(u"\u00E9\u540D\U0001F334");
  // Three characters of 2, 3 and 4 bytes, nine in all; the Back presses below take off 4, then 3,
  // then 2 bytes.
  PressKeyWith(input::key::Shift, input::key::Insert);
  EXPECT_EQ(console->Input(), "x = 1; print('pasted')\xC3\xA9\xE5\x90\x8D\xF0\x9F\x8C\xB4");
  const char* const afterEach[] = {"x = 1; print('pasted')\xC3\xA9\xE5\x90\x8D", "x = 1; print('pasted')\xC3\xA9",
                                   "x = 1; print('pasted')"};
  for (const char* expected : afterEach) {
    PressKey(input::key::Back);
    EXPECT_EQ(console->Input(), expected);
  }
  input::SetClipboardText(u"");
}

TEST_F(ConsoleTest, RenderDrawsBackgroundLinesAndInputOnlyWhileOpen) {
  testing_support::RecordingGraphics graphics(1000, 800);
  graphics.AddImageFile("ui_img/blue.png", 4, 4);
  testing_support::FixedFont* font = new testing_support::FixedFont("Default");
  FontManager& fonts = FontManager::Instance();
  fonts.Add("Default", font);
  fonts.SetDefaultFont(font);
  Load();
  console->echo = false;
  // More lines than fit, so the count below tests where drawing stops, not how many lines exist.
  for (int i = 0; i < 30; ++i) console->AddLine("line " + std::to_string(i));

  console->Render();
  EXPECT_TRUE(graphics.draws.empty());
  EXPECT_TRUE(font->draws.empty());

  PressKey(console::Console::kKeyToggle);
  TypeText("typed");
  console->Render();
  ASSERT_EQ(graphics.draws.size(), 1u);
  const auto& quad = graphics.draws[0];
  EXPECT_EQ(quad.texture, console->GetBackground());
  float maxX = 0, maxY = 0;
  for (const ScreenVertex& v : quad.vertices) {
    maxX = std::max(maxX, v.x);
    maxY = std::max(maxY, v.y);
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
  }
  EXPECT_NEAR(maxX, 1000.0f, 1.0f);
  EXPECT_NEAR(maxY, 0.45f * 800.0f, 1.0f);

  // Newest line first, each 20 - 5 pixels above the one before, while y stays above 0.
  ASSERT_GE(font->draws.size(), 3u);
  EXPECT_EQ(font->draws[0].text, u"line 29");
  EXPECT_NEAR(font->draws[0].position.y, 0.35f - 15.0f / 800.0f, 1e-5f);
  EXPECT_NEAR(font->draws[0].position.x, 0.02f, 1e-6f);
  EXPECT_EQ(font->draws[1].text, u"line 28");
  // The last draw is the input, so it is taken off. From 280 pixels, 18 steps of 15 reach 10,
  // still above 0, and one more line is drawn: 19.
  const size_t shownLines = font->draws.size() - 1;
  EXPECT_EQ(shownLines, 19u);  // 0.35 * 800 / 15 = 18.7: the 19th starts above 0
  EXPECT_EQ(font->draws.back().text, u"typed");
  // The input sits one 20 pixel line above the background's lower edge: 360 - 20 = 340, or 0.425
  // of the height.
  EXPECT_NEAR(font->draws.back().position.y, 0.45f - 20.0f / 800.0f, 1e-5f);

  console->SetHidden(true);
  font->draws.clear();
  console->Render();
  EXPECT_TRUE(font->draws.empty());
  // The manager outlives the test; its default is dropped before Clear so that it does not keep
  // pointing at a removed font.
  fonts.SetDefaultFont(nullptr);
  fonts.Clear();
}

// Finalisers that content made and that never return (a userdata's __gc, a script class's
// __finalize, one that catches what stops it, one that resumes a coroutine made earlier) end at
// the step budget of the close: the game's process ends after its shutdown. Run in a child so
// that a close that never ends fails the test instead of hanging it.
TEST_F(ConsoleTest, ShutdownEndsThoughContentsFinalisersNeverReturn) {
  // The pieces join into one line of Lua, so the spaces between them matter. newproxy(true) yields
  // a userdata with a metatable of its own, where __gc can be set, and Keep holds all four objects
  // so that none is finalised before the close.
  const char* finalisers =
      "Keep = {} "
      "local function finalised(f) local p = newproxy(true) getmetatable(p).__gc = f Keep[#Keep + 1] = p end "
      "finalised(function() while true do end end) "
      "finalised(function() while true do pcall(function() while true do end end) end end) "
      "local co = coroutine.create(function() while true do end end) "
      "finalised(function() coroutine.resume(co) end) "
      "class 'Stuck' "
      "function Stuck:__init() end "
      "function Stuck:__finalize() while true do end end "
      "Keep[#Keep + 1] = Stuck()";
  // The child must leave with 0 and have written the message to stderr. The alarm ends it by
  // signal after 60 seconds, which counts as a failure, and code 3 means the script did not build
  // its four finalised objects. _Exit skips exit handlers and static destructors, so the result
  // speaks for Shutdown alone.
  EXPECT_EXIT(
      {
        ::alarm(60);
        Load();
        console->Do(finalisers);
        if (console->GetState()->GetGlobal("Keep").GetLength() != 4) std::_Exit(3);
        console->Shutdown();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "finalisers ran past their step budget while it closed");
}

}  // namespace
