// Input files: what each line reads as, lines that do not read, and the replay through a real window.
#include "engine/core/app/input_replay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/core/app/window/window_handler.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using Kind = InputReplay::Kind;

// "frame kind code x y", to compare events as text.
std::vector<std::string> Describe(const InputReplay& replay) {
  static const char* const kNames[] = {"move", "down", "up", "keydown", "keyup", "screenshot", "text"};
  std::vector<std::string> out;
  for (const InputReplay::Event& e : replay.Events())
    out.push_back(std::to_string(e.frame) + " " + kNames[static_cast<int>(e.kind)] + " " + std::to_string(e.code) +
                  " " + std::to_string(e.x) + " " + std::to_string(e.y) + (e.name.empty() ? "" : " " + e.name));
  return out;
}

TEST(InputReplay, EachLineReadsAsItsEvents) {
  struct Case {
    const char* line;
    std::vector<std::string> events;
  } cases[] = {
      {"3 move 10 20", {"3 move 0 10 20"}},
      {"3 down right 1023 767", {"3 down 1 1023 767"}},
      {"0 up middle 0 0", {"0 up 2 0 0"}},
      {"7 click 512 384", {"7 down 0 512 384", "8 up 0 512 384"}},
      {"4 keydown 13", {"4 keydown 13 0 0"}},
      {"4 keyup 27", {"4 keyup 27 0 0"}},
      {"9 key 65", {"9 keydown 65 0 0", "10 keyup 65 0 0"}},
      {"12 screenshot trip_1-b", {"12 screenshot 0 0 0 trip_1-b"}},
      {"6 text Mika_2", {"6 text 0 0 0 Mika_2"}},
      // What an input method sends goes on as bytes, valid UTF-8 or not: the window decodes it.
      {"6 text \xC3\xA9\xE5\x90\x8D\xF0\x9F\x8C\xB4", {"6 text 0 0 0 \xC3\xA9\xE5\x90\x8D\xF0\x9F\x8C\xB4"}},
      {"6 text a\xFF\xC3", {"6 text 0 0 0 a\xFF\xC3"}},
      {"  5\tmove   1 2  \r", {"5 move 0 1 2"}},
      {"# 1 move 2 3", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    InputReplay replay;
    EXPECT_EQ(replay.Parse(c.line, "case", 1024, 768), 0) << c.line;
    EXPECT_EQ(Describe(replay), c.events) << c.line;
  }
}

TEST(InputReplay, LinesThatDoNotReadAreLoggedAndSkipped) {
  const char* const bad[] = {
      "move 1 2",           "x move 1 2",     "-1 move 1 2",    "1 move 1024 0",     "1 move 0 768",
      "1 move -1 0",        "1 move 1 2 3",   "1 move 1",       "1 down 1 2",        "1 down left 1",
      "1 down sideways 1 2", "1 key 0",       "1 key 512",      "1 key 13 14",       "1 keydown",
      "1 jump 1 2",         "1 click 1.5 2",  "1 move 0x10 2",  "99999999999 move 1 2",
      // A screenshot's name cannot leave the working folder or be empty.
      "1 screenshot",       "1 screenshot ../up", "1 screenshot a/b", "1 screenshot a b",
      // Typed characters are one word of at most 31.
      "1 text", "1 text a b", "1 text abcdefghijklmnopqrstuvwxyz012345",
  };
  // Typed bytes stop at 31 (ten three-byte characters and two letters are 32) and at a control
  // character.
  const char* const badText[] = {"1 text 名名名名名名名名名名ab", "1 text a\x7F", "1 text a\x01"};
  std::vector<const char*> lines(std::begin(bad), std::end(bad));
  lines.insert(lines.end(), std::begin(badText), std::end(badText));
  for (const char* line : lines) {
    testing_support::LogCapture log;
    InputReplay replay;
    EXPECT_EQ(replay.Parse(std::string("1 move 5 5\n") + line + "\n2 move 6 6\n", "bad.txt", 1024, 768), 1) << line;
    EXPECT_EQ(replay.Events().size(), 2u) << line;
    EXPECT_EQ(log.Count("Input file bad.txt line 2 skipped"), 1) << line;
  }
}

TEST(InputReplay, EventsRunInFrameOrderAndFileOrderWithinAFrame) {
  InputReplay replay;
  replay.Parse("5 key 13\n2 move 1 1\n5 move 2 2\n6 move 3 3\n", "order", 1024, 768);
  EXPECT_EQ(Describe(replay),
            (std::vector<std::string>{"2 move 0 1 1", "5 keydown 13 0 0", "5 move 0 2 2", "6 keyup 13 0 0",
                                      "6 move 0 3 3"}));
}

TEST(InputReplay, AMissingFileIsLoggedAndReplaysNothing) {
  testing_support::LogCapture log;
  InputReplay replay;
  EXPECT_FALSE(replay.Load("/nonexistent/input.txt", 1024, 768));
  EXPECT_TRUE(replay.Events().empty());
  EXPECT_EQ(log.Count("Unable to read the input file /nonexistent/input.txt"), 1);
}

// The events reach the window as the player's would: through its queue and its pump.
TEST(InputReplay, FramesArePushedThroughTheWindowsQueue) {
  const fs::path root = fs::temp_directory_path() / ("velandra_replay_" + std::to_string(getpid()));
  fs::create_directories(root);
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  input::KeyboardManager::Instance().Reset();
  input::MouseManager::Instance().Reset();
  auto handler = std::make_unique<WindowHandlerSDL>();
  handler->sleep = [](unsigned int) {};
  ASSERT_TRUE(handler->Create("Velandra", "Velandra", 1024, 768));
  handler->Show();
  handler->PumpMessages(0.0f);
  handler->active = true;

  InputReplay replay;
  replay.Parse("1 move 256 192\n2 down left 512 384\n3 up left 512 384\n4 key 13\n", "frames", 1024, 768);
  const WindowHandler::Rect rect = handler->GetGameRect();
  input::MouseManager& mouse = input::MouseManager::Instance();
  input::KeyboardManager& keys = input::KeyboardManager::Instance();

  EXPECT_EQ(replay.PushFrame(0, rect, 1024, 768), 0);
  EXPECT_EQ(replay.PushFrame(1, rect, 1024, 768), 1);
  handler->PumpMessages(0.0f);
  EXPECT_EQ(handler->mouseRawX, 256);
  EXPECT_EQ(handler->mouseRawY, 192);
  EXPECT_FLOAT_EQ(mouse.position.x, 0.25f);
  EXPECT_EQ(replay.PushFrame(2, rect, 1024, 768), 1);
  handler->PumpMessages(0.0f);
  EXPECT_TRUE(mouse.buttons[0].down);
  EXPECT_FLOAT_EQ(mouse.position.y, 0.5f);
  EXPECT_EQ(replay.PushFrame(3, rect, 1024, 768), 1);
  handler->PumpMessages(0.0f);
  EXPECT_FALSE(mouse.buttons[0].down);
  EXPECT_EQ(replay.PushFrame(4, rect, 1024, 768), 1);
  handler->PumpMessages(0.0f);
  EXPECT_TRUE(keys.IsDown(13));
  EXPECT_EQ(replay.PushFrame(5, rect, 1024, 768), 1);
  handler->PumpMessages(0.0f);
  EXPECT_FALSE(keys.IsDown(13));

  // Game pixels go through the game rectangle: in a letterboxed window at twice the size, the
  // pixel (100, 50) is the window point (128 + 200, 16 + 100) and a bit.
  InputReplay scaled;
  scaled.Parse("0 move 100 50\n", "scaled", 1024, 768);
  WindowHandler::Rect letterbox;
  letterbox.x = 128;
  letterbox.y = 16;
  letterbox.width = 2048;
  letterbox.height = 1536;
  EXPECT_EQ(scaled.PushFrame(0, letterbox, 1024, 768), 1);
  handler->PumpMessages(0.0f);
  EXPECT_EQ(handler->mouseRawX, 128 + 201);
  EXPECT_EQ(handler->mouseRawY, 16 + 101);

  // Events of frames already gone are dropped, never pushed late.
  InputReplay late;
  late.Parse("1 move 1 1\n2 move 2 2\n", "late", 1024, 768);
  EXPECT_EQ(late.PushFrame(2, rect, 1024, 768), 1);
  handler.reset();
  fs::remove_all(root);
}

}  // namespace
