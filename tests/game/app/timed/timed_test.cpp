// The timed island in the real game, played from the map at the top speed to its end: the level
// ends by itself after its last day, its summary shows the profit of each of its days, their
// total and the player's best there, and every day that made a profit was sent to the score server
// (here a stand-in on the loopback). Left by the HUD's Menu late on its second day and resumed
// from the map, it counts that day whole; no eighth day begins in the second it waits after the
// seventh, and after it the island stands still. Its caption stays with it: the next island
// played does not show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/platform/http/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

class Timed : public GameRunTest {
 protected:
  Timed() : GameRunTest("timed") {}
};

// Play, then the map's timed island (open: the store has it reached); the HUD's speed button
// once the level runs, for top speed. Late on the second day the HUD's Menu, Play and the timed
// island again, and top speed. Then no input until the summary, and two pictures of it nine
// seconds apart.
const char* kTimedClicks =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 346\n"
    "14 click 512 346\n"
    "40 move 850 71\n"
    "42 click 850 71\n"
    "46 move 500 450\n"
    "580 move 970 685\n"
    "582 click 970 685\n"
    "600 move 512 238\n"
    "602 click 512 238\n"
    "610 move 512 346\n"
    "612 click 512 346\n"
    "640 move 850 71\n"
    "642 click 850 71\n"
    "646 move 500 450\n"
    "2300 screenshot summary\n"
    "2390 screenshot later\n";

// Seven days on the island's own clock at top speed (a day is 12 units of 10 s, at speed 4 300
// frames of 0.1 s: the timed island has no incident whose warning would drop the speed), about
// 2,150 frames and the 60 frames of the leave and resume, then the second the timed level waits
// before it ends.
constexpr int kFrames = 2400;

// "Make 10,000 Gold of profit on one island".
constexpr int kTycoon = 5;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST_F(Timed, TheTimedIslandEndsAfterItsDaysWithItsSummaryAndEachDaysScore) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  testhttp::BypassProxies();
  std::mutex lock;
  std::vector<std::string> requests;
  testhttp::Server server([&](testhttp::Connection& c, const std::string& request, int) {
    {
      std::lock_guard<std::mutex> hold(lock);
      requests.push_back(request);
    }
    c.Reply(200, "OK");
  });
  const fs::path folder = PrepareRunFolder(root, "run", "timed", kTimedClicks);
  std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'timed', UploadHighScore = true, "
                                            << "HighScoreServer = '127.0.0.1:" << server.port() << "' }\n";
  {
    VDAGameRMS store(StoreOf(folder, "timed").string());
    ASSERT_TRUE(store.AddProfile("Ann", "english", "Harbour"));
    store.SetLevelStatus("level_3", 1);
    ASSERT_TRUE(store.Save());
  }
  const pid_t pid = StartScripted(folder, kFrames, 7, "0.1");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  ASSERT_NE(log.find("Level level_3 runs in the timed mode"), std::string::npos) << log;
  const size_t at = log.find("Timed summary: ");
  ASSERT_NE(at, std::string::npos) << "the level ended by itself\n" << log;
  // "Timed summary: d1 .. d7 total t best b": the island's seven days and no row past them, their
  // total, and the best this player made on the island: this first run's.
  std::string line = log.substr(at + 15, log.find('\n', at) - at - 15);
  line = line.substr(0, line.find("  [MSG"));
  const std::vector<std::string> words = Words(line);
  ASSERT_EQ(words.size(), 11u) << log.substr(at, 200);
  ASSERT_EQ(words[7], "total");
  ASSERT_EQ(words[9], "best");
  std::vector<long> days;
  long sum = 0;
  for (int i = 0; i < 7; ++i) days.push_back(std::stol(words[static_cast<size_t>(i)]));
  for (int i = 0; i < 7; ++i) sum += days[static_cast<size_t>(i)];
  const long total = std::stol(words[8]);
  EXPECT_EQ(total, sum);
  EXPECT_EQ(std::stol(words[10]), sum);

  // The level's profit the money trophies read is the summary's total, and the profit trophy
  // ("10,000 Gold of profit on one island") is the player's exactly when that total reaches it.
  const std::regex totals("Level level_3 complete: revenue (-?[0-9]+), expenses (-?[0-9]+)");
  std::smatch figures;
  ASSERT_TRUE(std::regex_search(log, figures, totals)) << log;
  EXPECT_EQ(std::stol(figures[1]) - std::stol(figures[2]), total) << figures[0];
  {
    VDAGameRMS store(StoreOf(folder, "timed").string());
    store.Load();
    store.SetProfile(0);
    EXPECT_EQ(store.GetTrophyValue(kTycoon - 1) != 0, total >= 10000) << "total " << total;
  }

  // Behind the summary the island stands still: its gold is what its days made, seconds later
  // too. The trophy the third day earned, its popup not yet closed, is in front of the summary:
  // its Close button shows where the summary's day rows lie.
  const Bitmap summary = ReadBitmap(folder / "base/summary.bmp");
  const Bitmap later = ReadBitmap(folder / "base/later.bmp");
  ASSERT_EQ(summary.width, 1024);
  ASSERT_EQ(later.width, 1024);
  int goldChanged = 0;
  for (int y = 34; y < 61; ++y)
    for (int x = 10; x < 159; ++x) goldChanged += summary.At(x, y) != later.At(x, y);
  EXPECT_EQ(goldChanged, 0) << "the gold still changed behind the summary";
  EXPECT_NE(log.find("ShowTrophyPopup 4"), std::string::npos);
  EXPECT_GT(GreenPixels(later, 452, 449, 572, 475), 1000) << "the trophy's popup is hidden by the summary";

  // The island came back with the gold it had earned, and its second day counts what was earned
  // before the leave too: the gold then, less the start's 2,000 and the first day's profit.
  const size_t left = log.find("Entering game state MainMenu", log.find("runs in the timed mode"));
  ASSERT_NE(left, std::string::npos) << log;
  const size_t loaded = log.find("Level level_3 loaded", left);
  ASSERT_NE(loaded, std::string::npos) << log;
  const size_t goldAt = log.find(" with ", loaded);
  std::string gold = log.substr(goldAt + 6, log.find(" gold", goldAt) - goldAt - 6);
  gold.erase(std::remove(gold.begin(), gold.end(), ','), gold.end());
  const long beforeLeaving = std::stol(gold) - 2000 - days[0];
  EXPECT_GT(beforeLeaving, 0) << log.substr(loaded, 200);
  EXPECT_GE(days[1], beforeLeaving) << "day 2 counts from its start, not from the resume";
  EXPECT_NE(log.find("The HUD shows day 2", loaded), std::string::npos) << "resumed on its second day";
  // The seventh day is the last: no eighth begins, on the HUD or in a notice, before the summary.
  EXPECT_NE(log.find("The HUD shows day 7"), std::string::npos);
  EXPECT_EQ(log.find("The HUD shows day 8"), std::string::npos);
  EXPECT_EQ(log.find("Day 8 begins"), std::string::npos);

  // Each day with a profit went to the server as a timed score of level 3, in day order.
  std::vector<long> expected;
  for (int i = 0; i < 7; ++i)
    if (days[static_cast<size_t>(i)] > 0) expected.push_back(days[static_cast<size_t>(i)]);
  ASSERT_FALSE(expected.empty()) << "the ready resort earns on its first days: " << log.substr(at, 200);
  std::vector<long> sent;
  std::lock_guard<std::mutex> hold(lock);
  const std::regex score("Score=(-?[0-9]+)");
  for (const std::string& r : requests) {
    EXPECT_NE(r.find("Action=add_score"), std::string::npos) << r;
    EXPECT_NE(r.find("Mode=1"), std::string::npos) << r;
    EXPECT_NE(r.find("LevelID=3"), std::string::npos) << r;
    std::smatch m;
    if (std::regex_search(r, m, score)) sent.push_back(std::stol(m[1]));
  }
  EXPECT_EQ(sent, expected);
}

// Play, the timed island, and a few seconds there; the HUD's Menu, Play and Palm Cove. A picture
// on each island once its level runs.
const char* kTimedThenPalmCove =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 346\n"
    "14 click 512 346\n"
    "40 move 600 450\n"
    "60 screenshot timed\n"
    "70 move 970 685\n"
    "72 click 970 685\n"
    "90 move 512 238\n"
    "92 click 512 238\n"
    "100 move 512 238\n"
    "102 click 512 238\n"
    "130 move 600 450\n"
    "160 screenshot palm\n";

// The level screen's line beside the goals, where a timed island shows its caption and its day.
constexpr int kModeLine[] = {368, 100, 573, 142};

// The white of the HUD's writing on the island's sand: pixels of the rectangle (ends left out)
// light in all three colours, which sand, sea and roads are not.
int WhitePixels(const Bitmap& shot, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = shot.At(x, y);
      count += (p >> 16 & 0xFF) >= 235 && (p >> 8 & 0xFF) >= 235 && (p & 0xFF) >= 235;
    }
  return count;
}

// The timed island's caption and day do not follow the player to the next island, in either
// language: Palm Cove, played in the normal mode, shows nothing there.
TEST_F(Timed, TheTimedIslandsCaptionStaysWithIt) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    const fs::path folder = PrepareRunFolder(root, std::string("caption_") + language, "timed", kTimedThenPalmCove);
    // The whole game, with its faces for the Japanese text, in the player's language.
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'timed', Language = '" << language << "' }\n";
    {
      VDAGameRMS store(StoreOf(folder, "timed").string());
      ASSERT_TRUE(store.AddProfile("Ann", language, "Harbour"));
      store.SetLevelStatus("level_3", 1);
      ASSERT_TRUE(store.Save());
    }
    const std::string log = PlayScripted(folder, 170, 7, "0.1");
    const size_t timed = log.find("Level level_3 runs in the timed mode");
    ASSERT_NE(timed, std::string::npos) << log;
    ASSERT_NE(log.find("Level level_1 loaded", timed), std::string::npos) << log;
    const Bitmap onTimed = ReadBitmap(folder / "base/timed.bmp");
    const Bitmap onPalmCove = ReadBitmap(folder / "base/palm.bmp");
    ASSERT_EQ(onTimed.width, 1024);
    ASSERT_EQ(onPalmCove.width, 1024);
    const auto& [x0, y0, x1, y1] = kModeLine;
    // The caption and the day are there on the timed island: the place looked at is the right one.
    EXPECT_GT(WhitePixels(onTimed, x0, y0, x1, y1), 50);
    EXPECT_EQ(WhitePixels(onPalmCove, x0, y0, x1, y1), 0) << "a timed island's line on Palm Cove";
  }
}

}  // namespace
