// Exact bytes of log lines: prefix, tags, buffer arithmetic, sinks, banner.
#include "engine/core/base/log/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// These tests compare log output byte for byte by collecting what the log hands to its hook.
// HookedLog sends its levels to Capture, which appends each delivery to this shared list, so the
// number of entries shows how the buffer was split as well as what was written. A line is made by
// Begin, any number of pieces, then EndLine. The tests of Open add the file sink and read the file
// back while the log is still alive.
std::vector<std::string> g_hooked;
void Capture(const char* text) { g_hooked.emplace_back(text); }

// A free-standing log that reports to the hook only.
struct HookedLog : util::Log {
  // Building a HookedLog empties the shared list, even while an earlier one is still in scope, so
  // counts start over with each new log.
  HookedLog() {
    g_hooked.clear();
    hook = Capture;
    for (int level = 0; level < kLevelCount; ++level) SetLevelMask(level, util::kLogSinkHook);
  }
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string,
// which the callers' checks then reject.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct LineCase {
  bool enabled;
  int level;
  std::vector<std::string> pieces;
  std::string expected;
};

TEST(Log, LinesHavePrefixPiecesAndTag) {
  // Pieces are joined with nothing between them. The tag brings two spaces of its own, so an empty
  // text leaves three after the bracket: one from the prefix and two from the tag. Level 6 has no
  // prefix, and a disabled log writes the bare text, a space and a newline at either level tried.
  const LineCase cases[] = {
      {true, 0, {"boom"}, "game.cpp(12)> boom  [MSG_FATAL]\n"},
      {true, 1, {"ab", "cd"}, "game.cpp(12)> abcd  [MSG_ERROR]\n"},
      {true, 2, {"w"}, "game.cpp(12)> w  [MSG_WARNING]\n"},
      {true, 3, {"Logfile created"}, "game.cpp(12)> Logfile created  [MSG_INIT]\n"},
      {true, 4, {"x"}, "game.cpp(12)> x  [MSG_LOAD]\n"},
      {true, 5, {""}, "game.cpp(12)>   [MSG_COMMENT]\n"},
      {true, 6, {"print"}, "print  [MSG_SCRIPT]\n"},
      {true, 9, {"odd"}, "game.cpp(12)> odd  [MSG_UNKNOWN]\n"},
      {true, -1, {"odd"}, "game.cpp(12)> odd  [MSG_UNKNOWN]\n"},
      {false, 1, {"a"}, "a \n"},
      {false, 6, {"a", "b"}, "ab \n"},
  };
  for (const auto& c : cases) {
    HookedLog log;
    log.enabled = c.enabled;
    log.Begin(c.level, "game.cpp", 12);
    for (const auto& p : c.pieces) log.Write(p);
    log.EndLine();
    // One entry means prefix, pieces and tag were gathered in the buffer and delivered together.
    ASSERT_EQ(g_hooked.size(), 1u) << c.expected;
    EXPECT_EQ(g_hooked[0], c.expected);
    EXPECT_EQ(log.Level(), util::kLogNoLine);
  }
}

// The prefix names the source file and line as given, and is cut to 255 bytes however long
// the file name.
TEST(Log, PrefixNamesTheSourceAndIsCutAt255Bytes) {
  const std::string longName(300, 'f');
  struct Case {
    const char* file;
    int line;
    std::string expected;
  };
  // Skipping 50 of the 300 letters leaves 250; with the six characters of "(12)> " that makes 256,
  // so the cut at 255 takes just the final space. With all 300 letters the line number is lost
  // entirely. A null name is treated like an empty one.
  const Case cases[] = {
      {"a.cpp", 0, "a.cpp(0)> "},
      {"a.cpp", 2147483647, "a.cpp(2147483647)> "},
      {"a.cpp", -2147483647 - 1, "a.cpp(-2147483648)> "},
      {nullptr, 7, "(7)> "},
      {"", 7, "(7)> "},
      {longName.c_str(), 7, longName.substr(0, 255)},
      {longName.c_str() + 50, 12, longName.substr(0, 250) + "(12)>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    HookedLog log;
    log.Begin(util::kLogError, c.file, c.line);
    log.EndLine();
    ASSERT_EQ(g_hooked.size(), 1u);
    EXPECT_EQ(g_hooked[0], c.expected + "  [MSG_ERROR]\n");
  }
}

TEST(Log, IntegersAndOtherPiecesFormat) {
  HookedLog log;
  log.Begin(util::kLogLoad, "f.cpp", 1);
  // 4000000000 does not fit a signed int, so it shows that unsigned values keep their own
  // formatting. A bool prints as 1 and a char as the character.
  log << "n=" << -42 << " u=" << 4000000000u << " c=" << 'x' << " b=" << true << " s=" << std::string("str")
      << " v=" << std::string_view("view");
  log.EndLine();
  ASSERT_EQ(g_hooked.size(), 1u);
  EXPECT_EQ(g_hooked[0], "f.cpp(1)> n=-42 u=4000000000 c=x b=1 s=str v=view  [MSG_LOAD]\n");
}

TEST(Log, OversizedPieceIsDroppedAndFullBufferFlushesFirst) {
  {
    HookedLog log;
    log.Begin(util::kLogError, "f.cpp", 1);
    // A piece too large for the buffer is dropped whole, not shortened, and the line carries on
    // with the next piece.
    log.Write(std::string(5000, 'x'));
    log.Write("kept");
    log.EndLine();
    ASSERT_EQ(g_hooked.size(), 1u);
    EXPECT_EQ(g_hooked[0], "f.cpp(1)> kept  [MSG_ERROR]\n");
  }
  {
    // A 4095-character piece is the largest that fits; behind the prefix it
    // does not, so the prefix goes out first and the line is split.
    HookedLog log;
    log.Begin(util::kLogError, "f.cpp", 1);
    log.Write(std::string(4095, 'y'));
    log.EndLine();
    // The full-size piece leaves no room for the tag either, so the tag is a third delivery.
    ASSERT_EQ(g_hooked.size(), 3u);
    EXPECT_EQ(g_hooked[0], "f.cpp(1)> ");
    EXPECT_EQ(g_hooked[1], std::string(4095, 'y'));
    EXPECT_EQ(g_hooked[2], "  [MSG_ERROR]\n");
  }
  {
    // Exactly at the edge: length + n == capacity flushes.
    HookedLog log;
    log.Begin(util::kLogError, "", 0);  // prefix "(0)> " = 5 characters, length 6
    log.Write(std::string(4090, 'z'));  // 6 + 4091 > 4096: flush first
    log.EndLine();
    ASSERT_EQ(g_hooked.size(), 3u);
    HookedLog fits;
    fits.Begin(util::kLogError, "", 0);
    fits.Write(std::string(4089, 'z'));  // 6 + 4090 = 4096: still flushes (>=)
    fits.EndLine();
    ASSERT_EQ(g_hooked.size(), 3u);
    HookedLog under;
    under.Begin(util::kLogError, "", 0);
    under.Write(std::string(4088, 'z'));  // 6 + 4089 < 4096: one piece of text
    // An empty piece still counts one for its terminator: 6 + 4088 + 1 = 4095, below 4096, so it
    // causes no flush. The tag no longer fits and becomes the second entry.
    under.Write("");
    under.EndLine();
    ASSERT_EQ(g_hooked.size(), 2u);
    EXPECT_EQ(g_hooked[0], "(0)> " + std::string(4088, 'z'));
  }
}

TEST(Log, WithoutFlushEveryLineLinesCollectUntilFlush) {
  HookedLog log;
  // EndLine then leaves the finished line in the buffer, so both lines later arrive in a single
  // delivery.
  log.flushEveryLine = false;
  log.Begin(util::kLogComment, "a.cpp", 1);
  log.Write("one");
  log.EndLine();
  log.Begin(util::kLogComment, "a.cpp", 2);
  log.Write("two");
  log.EndLine();
  EXPECT_TRUE(g_hooked.empty());
  log.Flush();  // no line open: goes to every sink, index never out of range
  ASSERT_EQ(g_hooked.size(), 1u);
  EXPECT_EQ(g_hooked[0], "a.cpp(1)> one  [MSG_COMMENT]\na.cpp(2)> two  [MSG_COMMENT]\n");
}

TEST(Log, LevelMasksChooseSinks) {
  HookedLog log;
  // A mask of 0 chooses no sink, so the line is discarded.
  log.SetLevelMask(util::kLogLoad, 0);
  log.Begin(util::kLogLoad, "a.cpp", 1);
  log.Write("hidden");
  log.EndLine();
  EXPECT_TRUE(g_hooked.empty());
  EXPECT_EQ(log.LevelMask(util::kLogNoLine), 14u);
  // A plain Log shows the starting mask, which HookedLog has replaced in its own levels.
  EXPECT_EQ(util::Log().LevelMask(util::kLogScript), 14u);
}

TEST(Log, OpenWritesBannerAndWarnsOnSecondOpen) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("velandra_log_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "velandra.log";
  {
    HookedLog log;
    // Both levels need the file sink: the banner is logged as init, the complaint about a second
    // Open as a warning.
    log.SetLevelMask(util::kLogInit, util::kLogSinkFile | util::kLogSinkHook);
    log.SetLevelMask(util::kLogWarning, util::kLogSinkFile | util::kLogSinkHook);
    log.Open(path.string());
    EXPECT_EQ(log.FileName(), path.string());
    log.Begin(util::kLogInit, "app.cpp", 7);
    log << "Logfile created";
    log.EndLine();
    log.Open((dir / "other.log").string());
    // Everything that reached the file is there at once, line by line.
    const std::string text = ReadFile(path);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the banner's prefix.
    ASSERT_EQ(text.rfind("log.cpp(", 0), 0u) << text;
    std::istringstream lines(text);
    std::string l1, l2, l3, l4, l5;
    std::getline(lines, l1);
    std::getline(lines, l2);
    std::getline(lines, l3);
    std::getline(lines, l4);
    std::getline(lines, l5);
    EXPECT_NE(l1.find(")> --------------------------- SESSION STARTING -------------------------"), std::string::npos);
    // The banner's text ends in a newline of its own, which pushes its tag onto a separate line.
    EXPECT_EQ(l2, "  [MSG_INIT]");
    EXPECT_NE(l3.find(")>  Date : "), std::string::npos);
    EXPECT_NE(l3.find(", Time : "), std::string::npos);
    EXPECT_EQ(l3.substr(l3.size() - 12), "  [MSG_INIT]");
    EXPECT_EQ(l4, "app.cpp(7)> Logfile created  [MSG_INIT]");
    EXPECT_NE(l5.find(")> Log already open.. why are you trying to open again?  [MSG_WARNING]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.log"));
    // Five lines in the file are four deliveries, because the banner and its tag went out as one.
    EXPECT_EQ(g_hooked.size(), 4u);
  }
  std::filesystem::remove_all(dir);
}

// Why the start failed (no video, another instance) is often logged before
// the file opens: those lines follow the banner, in order, only once.
TEST(Log, LinesBeforeOpenReachTheFileWhenItOpens) {
  const auto dir = std::filesystem::temp_directory_path() / ("velandra_log_early_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "velandra.log";
  {
    HookedLog log;
    for (int level = 0; level < util::Log::kLevelCount; ++level)
      log.SetLevelMask(level, util::kLogSinkFile | util::kLogSinkHook);
    log.Begin(util::kLogError, "window.cpp", 3);
    log << "Video system did not start: no display";
    log.EndLine();
    // From here comments go to the hook alone, so the next line must be missing from the file even
    // though it was logged before Open.
    log.SetLevelMask(util::kLogComment, util::kLogSinkHook);
    log.Begin(util::kLogComment, "window.cpp", 4);
    log << "hook only";
    log.EndLine();
    log.Begin(util::kLogWarning, "window.cpp", 5);
    log << "second";
    log.EndLine();
    EXPECT_EQ(g_hooked.size(), 3u);
    log.Open(path.string());
    log.Begin(util::kLogInit, "app.cpp", 7);
    log << "Logfile created";
    log.EndLine();
    const std::string text = ReadFile(path);
    std::istringstream lines(text);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    // Three banner lines, the two early lines meant for the file and the one logged after Open.
    ASSERT_EQ(got.size(), 6u) << text;
    EXPECT_NE(got[0].find("SESSION STARTING"), std::string::npos);
    EXPECT_NE(got[2].find(" Date : "), std::string::npos);
    EXPECT_EQ(got[3], "window.cpp(3)> Video system did not start: no display  [MSG_ERROR]");
    EXPECT_EQ(got[4], "window.cpp(5)> second  [MSG_WARNING]");
    EXPECT_EQ(got[5], "app.cpp(7)> Logfile created  [MSG_INIT]");
  }
  {
    // More than the log keeps: the rest is counted, and the buffer stays bounded.
    HookedLog log;
    log.SetLevelMask(util::kLogError, util::kLogSinkFile);
    const std::string piece(1000, 'e');
    // 100 lines of more than 1000 bytes each exceed what is kept before Open.
    for (int i = 0; i < 100; ++i) {
      log.Begin(util::kLogError, "a.cpp", 1);
      log << piece;
      log.EndLine();
    }
    log.Open(path.string());
    const std::string text = ReadFile(path);
    // The extra 1024 bytes leave room for the banner and the note about what was left out.
    EXPECT_LE(text.size(), util::Log::kMaxEarlyBytes + 1024);
    EXPECT_NE(text.find("more bytes logged before the log opened are not kept"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST(Log, UnopenableFileLeavesOtherSinksWorking) {
  HookedLog log;
  log.SetLevelMask(util::kLogInit, util::kLogSinkFile | util::kLogSinkHook);
  log.Open("/nonexistent-folder-velandra/x.log");
  log.Begin(util::kLogInit, "a.cpp", 1);
  log.Write("still here");
  log.EndLine();
  // Open may have logged something itself, so only the last entry is compared; back() needs a list
  // that is not empty.
  ASSERT_FALSE(g_hooked.empty());
  EXPECT_EQ(g_hooked.back(), "a.cpp(1)> still here  [MSG_INIT]\n");
}

TEST(Log, MacrosUseTheSourceBaseNameAndTheSingleton) {
  util::Log& log = util::Log::Instance();
  g_hooked.clear();
  // The singleton outlives this test, so its hook is saved and put back before the first ASSERT,
  // which could leave the function early.
  const util::Log::Hook old = log.hook;
  log.hook = Capture;
  // LOG_ERROR must stay on the very next line, or the expected number no longer matches.
  const int line = __LINE__ + 1;
  LOG_ERROR("Cannot open file " << std::string("x.png") << " (" << 5 << ")");
  LOG_SCRIPT("from a script");
  log.hook = old;
  ASSERT_EQ(g_hooked.size(), 2u);
  EXPECT_EQ(g_hooked[0], "log_test.cpp(" + std::to_string(line) + ")> Cannot open file x.png (5)  [MSG_ERROR]\n");
  EXPECT_EQ(g_hooked[1], "from a script  [MSG_SCRIPT]\n");
}

}  // namespace
