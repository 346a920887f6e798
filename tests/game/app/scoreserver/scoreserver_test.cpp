// The score server misbehaving, in the real game: the timed island sends its first day's profit to
// a stand-in on the loopback that answers nonsense, too much, half an answer or nothing at all, and
// the high-score screen's online table is fetched from one that answers rows of the wrong kind. The
// game logs the failure on one line of its own, keeps playing and saving, quits at once while a
// request still waits, and shows only rows that are ranks and scores.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/platform/http/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

class ScoreServer : public GameRunTest {
 protected:
  ScoreServer() : GameRunTest("scoreserver") {}

  // A run folder whose store holds a player who has reached the timed island, and whose
  // config.ini sends scores to the server.
  fs::path Prepare(const std::string& run, const std::string& clicks, int port) {
    const fs::path folder = PrepareRunFolder(root, run, "scores", clicks);
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'scores', UploadHighScore = true, "
                                              << "HighScoreServer = '127.0.0.1:" << port << "' }\n";
    VDAGameRMS store(StoreOf(folder, "scores").string());
    EXPECT_TRUE(store.AddProfile("Ann", "english", "Harbour"));
    store.SetLevelStatus("level_3", 1);
    EXPECT_TRUE(store.Save());
    return folder;
  }
};

// Play, the map's timed island, and the HUD's speed button for top speed: its first day ends near
// frame 340 (a day of 120 s at speed 4 in steps of 0.1 s) and its profit goes to the server.
const char* kToTheFirstDaysEnd =
    "5 move 512 238\n8 click 512 238\n12 move 512 346\n14 click 512 346\n40 move 850 71\n42 click 850 71\n"
    "46 move 500 450\n";

// The main menu's High scores, then its Online tab.
const char* kToTheOnlineTable = "5 move 512 399\n8 click 512 399\n30 move 450 115\n32 click 450 115\n";

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct SubmitCase {
  const char* name;
  std::function<void(testhttp::Connection&)> answer;
  const char* logged;  // a log line's text, or empty when the answer counts as taken
};

TEST_F(ScoreServer, AnAnswerOfAnyKindIsLoggedAndTheIslandPlaysAndSavesOn) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  testhttp::BypassProxies();
  const std::string status = "HTTP/1.0 200 OK\r\n";
  const std::vector<SubmitCase> cases = {
      // A page of the server's own, with line breaks and a terminal's escape in it.
      {"html",
       [&](testhttp::Connection& c) {
         c.Reply(200, "<html><body>@@Error@@\nForged)> Island saved  [MSG_COMMENT]\r\n\x1b[31mred</body></html>");
       },
       "Score server: <html><body>@@Error@@\\nForged)> Island saved  [MSG_COMMENT]\\r\\n\\027[31mred</body></html>"},
      // 100 MB announced and sent as fast as the game reads: it keeps 64 KB.
      {"huge",
       [&](testhttp::Connection& c) {
         c.Send(status + "Content-Length: 104857600\r\n\r\n");
         const std::string block(1 << 16, '@');
         for (int i = 0; i < 1600; ++i) c.Send(block);
       },
       ""},
      {"endless chunks",
       [&](testhttp::Connection& c) {
         c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         const std::string chunk = "1000\r\n" + std::string(4096, 'x') + "\r\n";
         for (int i = 0; i < 4000; ++i) c.Send(chunk);
       },
       ""},
      {"half a body", [&](testhttp::Connection& c) { c.Send(status + "Content-Length: 1000\r\n\r\n@1@Ann"); },
       "HTTP request failed after 1 attempt(s): transfer closed with 994 bytes remaining to read"},
      {"not http", [&](testhttp::Connection& c) { c.Send("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03 garbage"); },
       "HTTP request failed after 1 attempt(s): Received HTTP/0.9 when not allowed"},
      {"redirect to a file",
       [&](testhttp::Connection& c) {
         c.Send("HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
       },
       "HTTP request failed after 1 attempt(s): server answered with status 302"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const SubmitCase& k = cases[i];
    SCOPED_TRACE(k.name);
    testhttp::Server server([&](testhttp::Connection& c, const std::string&, int) { k.answer(c); });
    const fs::path folder = Prepare("submit" + std::to_string(i), kToTheFirstDaysEnd, server.port());
    const pid_t pid = StartScripted(folder, 500, 7, "0.1");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), kRunEnded);
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    ASSERT_EQ(server.hits(), 1) << "the first day's profit was sent once\n" << log;
    if (*k.logged) {
      EXPECT_NE(log.find(k.logged), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    }
    // No line of the log starts with what the server wrote.
    for (const std::string& line : LinesOf(log)) {
      EXPECT_NE(line.rfind("Forged", 0), 0u) << line;
      EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    // An answer that came within the frame never paused the island; one that came later let it go on.
    const size_t paused = log.find("Island paused");
    if (paused != std::string::npos) {
      EXPECT_NE(log.find("Island runs again", paused), std::string::npos) << "the island went on after the answer";
    }
    EXPECT_NE(log.find("profile store saved", log.find("frame loop ended")), std::string::npos);
    EXPECT_TRUE(fs::exists(StoreOf(folder, "scores")));
  }
}

TEST_F(ScoreServer, AQuitWhileTheServerKeepsSilentEndsAtOnceAndSaves) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  testhttp::BypassProxies();
  std::atomic<int64_t> askedAt{0};
  testhttp::Server server([&](testhttp::Connection& c, const std::string&, int) {
    askedAt = Clock::now().time_since_epoch().count();
    c.Wait(-1);  // never answers; holds the connection until the game lets it go
  });
  // The quit comes some 60 frames after the day's end, while the request waits.
  const fs::path folder = Prepare("silent", kToTheFirstDaysEnd, server.port());
  const pid_t pid = StartScripted(folder, 400, 7, "0.1");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const Clock::time_point ended = Clock::now();
  ASSERT_EQ(server.hits(), 1);
  const auto waited = ended - Clock::time_point(Clock::duration(askedAt.load()));
  // The request's own limit is 30 s; the quit does not wait for it.
  EXPECT_LT(waited, std::chrono::seconds(15));
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_EQ(log.find("HTTP request timed out"), std::string::npos);
  EXPECT_NE(log.find("profile store saved", log.find("frame loop ended")), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(StoreOf(folder, "scores")));
}

struct TableCase {
  const char* name;
  std::string reply;
  const char* shown;  // the log line of the table the player was shown
};

TEST_F(ScoreServer, TheOnlineTableShowsOnlyRanksAndScores) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  testhttp::BypassProxies();
  const std::vector<TableCase> cases = {
      {"a well-formed table", "@1@Ann@Harbour@5000@3@2@Bob@@4000@1@",
       "High-score table of 2 rows, best 5000 on LEVEL_TIMED_NAME, ranks 1 to 2"},
      // Ranks below 1 are the rows' places; a negative score ends the table as a padding row does.
      {"ranks and scores out of range",
       "@-5@Neg@Here@700@1@9223372036854775808@Big@There@600@2@3@Owe@X@-100@1@4@D@Y@500@1@",
       "High-score table of 2 rows, best 700 on LEVEL_1_NAME, ranks 1 to 99+"},
      {"a score past 2^63", "@0@Max@Here@9223372036854775808@2@", "High-score table of 1 rows, best 2147483647"},
      {"words for numbers", "@NaN@Nan@Here@NaN@NaN@", "High-score table empty"},
      {"invalid UTF-8 and zero bytes", "@1@\xff\xfe\xc0\x80@\xed\xa0\x80@300@1@2@a\0b@c@200@1@"s,
       "High-score table of 1 rows, best 300 on LEVEL_1_NAME, ranks 1 to 1"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const TableCase& k = cases[i];
    SCOPED_TRACE(k.name);
    testhttp::Server server([&](testhttp::Connection& c, const std::string&, int) { c.Reply(200, k.reply); });
    const fs::path folder = Prepare("table" + std::to_string(i), kToTheOnlineTable, server.port());
    // The reply comes on the request's worker thread, in wall time: on a loaded machine the
    // frames after the click can run out before it arrives, so the run leaves it room.
    const pid_t pid = StartScripted(folder, 600, 7, "0.1");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), kRunEnded);
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    ASSERT_EQ(server.hits(), 1) << log;
    const size_t fetched = log.find("High-score table", log.find("High-score table") + 1);
    ASSERT_NE(fetched, std::string::npos) << "the online table was shown after the local one\n" << log;
    EXPECT_EQ(log.compare(fetched, std::string(k.shown).size(), k.shown), 0) << log.substr(fetched, 200);
  }
}

}  // namespace
