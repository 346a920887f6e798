// Each island of the sample left by the HUD's Menu and resumed from the map at many points of its
// play: early, during its intro, with a building going up, with research running, with an upgrade
// bought and a consultant hired, with fields tilled and apples growing, and on the timed island
// across a day's change. At each point the player leaves, comes back, and at once leaves again: the
// two saves of the island, the one before the resume and the one the resumed island writes, must
// hold the same island (its buildings and their state, fields, tiles, gold, research, upgrades,
// consultants, goals, counters, day, tutorial states, trophies), up to the second of play between.
// The store the game writes at each leave is caught as it is renamed into place, the game held
// at the rename until the test has read it. Each visit is
// greeted with the island's intro until the player has seen it out, then with "Welcome back"; an
// island left under its stage summary shows it again.
#include <gtest/gtest.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/profile_records.h"
#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"
#include "tests/game/app/rename_filter.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

constexpr int kMenuX = 970, kMenuY = 685;
constexpr int kPlayY = 238;
constexpr int kSpeedX = 850, kSpeedY = 71;

// The frames a leave and its two resumes take: the Menu, Play and the island on the map, the
// island left again as soon as it runs, then Play and the island once more.
constexpr int kCycleFrames = 110;

// A player's input on one island, in the island's own frames: each leave and resume puts its frames
// in between, so that what follows it is played as it would have been without.
class Sweep {
 public:
  explicit Sweep(int mapY) : mapY_(mapY) {}

  void Click(int f, int x, int y) { r_.Click(f + shift_, x, y); }
  void FieldToolOnStrip(int f, int toolY) { r_.FieldToolOnStrip(f + shift_, toolY); }
  void HarvestThree(int f) { r_.HarvestThree(f + shift_); }
  int Place(int f, int option, const std::vector<std::pair<int, int>>& spots, int tries) {
    return r_.Place(f + shift_, option, spots, tries) - shift_;
  }
  // From the start: Play, and the island on the map.
  void Enter() {
    r_.Click(3, 512, kPlayY);
    r_.Click(7, 512, mapY_);
  }
  // At island frame f: Menu (the first save), Play and the island; once it runs, Menu again (the
  // second save), then Play and the island, where the input goes on (at the top speed again when
  // it was played so).
  // Left by the HUD's Menu, or where a popup takes every press over the map (the summaries) by
  // Escape and the pause menu's Menu.
  enum class By { Hud, PauseMenu };
  void LeaveAndResume(int f, const std::string& what, bool topSpeed = false, By by = By::Hud) {
    const int a = f + shift_;
    auto leave = [&](int at) {
      if (by == By::Hud) {
        r_.Click(at, kMenuX, kMenuY);
      } else {
        r_.Key(at, 27);
        r_.Click(at + 4, 512, 392);
      }
    };
    leave(a);
    r_.Click(a + 20, 512, kPlayY);
    r_.Click(a + 30, 512, mapY_);
    leave(a + 34);
    r_.Click(a + 70, 512, kPlayY);
    r_.Click(a + 80, 512, mapY_);
    if (topSpeed) r_.Click(a + kCycleFrames - 10, kSpeedX, kSpeedY);
    shift_ += kCycleFrames;
    points_.push_back(what);
  }
  // The island's frame f as a frame of the run.
  int RunFrame(int f) const { return f + shift_; }
  const std::vector<std::string>& Points() const { return points_; }
  std::string Text() const { return r_.Text(); }

 private:
  InputSteps r_;
  int mapY_;
  int shift_ = 0;
  std::vector<std::string> points_;
};

// The island as a saved store holds it, fact by fact: each with its value and how far the second of
// play between the two saves may move it.
struct Fact {
  double value = 0.0;
  double slack = 0.0;
};
using Picture = std::map<std::string, Fact>;

Picture PictureOf(VDAGameRMS& store, const std::string& level) {
  Picture p;
  auto add = [&p](const std::string& key, double value, double slack = 0.0) { p[key] = {value, slack}; };
  store.SetProfile(0);
  const saves::LevelSaveRecord* r = store.FindLevelRecord(level);
  if (!r) {
    add("no saved island", 1);
    return p;
  }
  add("level uid", r->levelUid);
  add("day", r->day);
  add("units today", r->unitsToday, 1);
  add("unit progress", r->unitProgress, 0.5);
  add("game mode", r->gameMode);
  for (size_t i = 0; i < r->modeState.size(); ++i) add("mode cell " + std::to_string(i), r->modeState[i], 0);
  add("camera x", r->cameraX);
  add("camera y", r->cameraY);
  // The island's figures: counts, and a few floats' bits (told by their size), which the second
  // of play may move a little.
  for (size_t i = 0; i + 4 <= r->statistics.size(); i += 4) {
    int32_t cell = 0;
    std::memcpy(&cell, r->statistics.data() + i, 4);
    float f = 0.0f;
    std::memcpy(&f, &cell, 4);
    if (std::abs(cell) > (1 << 24) && std::isfinite(f))
      add("statistics cell " + std::to_string(i / 4), f, std::fabs(f) * 0.05 + 0.5);
    else
      add("statistics cell " + std::to_string(i / 4), cell, 2);
  }
  add("start eco", r->startEco);
  add("start pollution", r->startPollution);
  add("start land", r->startLand);
  add("start jungle", r->startJungle);
  for (const saves::TileSaveEntry& t : r->tiles) {
    const std::string at = "tile " + std::to_string(t.x) + "," + std::to_string(t.y);
    add(at + " kind", t.kind);
    add(at + " prime", t.prime);
    add(at + " eco", t.eco);
    add(at + " beach", t.beach);
    add(at + " litter", t.trash);
  }
  for (const saves::RemovedBuildingEntry& b : r->replacedBuildings)
    add("replaced " + b.name + " at " + std::to_string(b.x) + "," + std::to_string(b.y), 1);
  std::map<std::string, int> seen;
  for (const saves::BuildingSaveEntry& b : r->buildings) {
    const std::string id = b.name + " at " + std::to_string(b.x) + "," + std::to_string(b.y);
    const std::string at = "building " + id + (seen[id]++ ? " #" + std::to_string(seen[id]) : "");
    add(at + " state", b.progressState);
    add(at + " progress", b.progress, 0.05);
    add(at + " demolition ordered", b.demolitionOrdered);
    add(at + " counts for goals", b.countsForGoals);
    add(at + " scaffold", b.scaffold[0]);
    // Guests inside, who may come out in that second.
    for (size_t i = 0; i < b.classData.size(); ++i) add(at + " cell " + std::to_string(i), b.classData[i], 1);
    if (!b.incidentName.empty()) {
      add(at + " incident " + b.incidentName, 1);
      add(at + " incident elapsed", b.incidentElapsed, 1.5);
    }
  }
  std::map<std::string, int> critters;
  for (const saves::CritterSaveEntry& c : r->critters)
    ++critters["critters of kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode)];
  int critterCount = 0;
  for (const auto& [key, count] : critters) critterCount += count;
  add("critters", critterCount, 2);
  for (const saves::ResourceSaveEntry& e : r->resources) {
    add("resource " + std::to_string(e.index) + " amount", e.amount, e.index == 31 ? 20 : 2);
    add("resource " + std::to_string(e.index) + " price", e.price);
  }
  for (size_t i = 0; i < r->consultants.size(); ++i) {
    const saves::ConsultantSaveEntry& c = r->consultants[i];
    add("consultant " + std::to_string(i) + " " + c.name + " hired", c.hired);
    add("consultant " + std::to_string(i) + " " + c.name + " timer", c.timer, 2);
  }
  for (const saves::TutorialStateEntry& t : r->tutorials) {
    add("tutorial " + t.name + " 0", t.values[0]);
    add("tutorial " + t.name + " 1", t.values[1]);
  }
  for (size_t i = 0; i < r->upgrades.size(); ++i) add("upgrade " + std::to_string(i) + " " + r->upgrades[i], 1);
  for (const saves::FieldSaveEntry& f : r->fields) {
    const std::string at = "field " + std::to_string(f.x) + "," + std::to_string(f.y);
    add(at + " crop " + (f.crop.empty() ? "none" : f.crop), 1);
    add(at + " stage", f.stage);
    add(at + " seconds left", f.timeLeft, 1.5);
    add(at + " seed", f.seed);
    add(at + " uproot", f.uproot);
  }
  for (const saves::CounterSaveEntry& c : r->counters) {
    add("counter " + std::to_string(c.counter) + " of the level", c.level, 20);
    add("counter " + std::to_string(c.counter) + " of the day", c.day, 20);
  }
  const saves::ProfileExtra* extra = store.CurrentExtra();
  for (const saves::GoalSaveEntry& g : extra->goals)
    for (size_t i = 0; i < g.progress.size(); ++i)
      add("goal " + g.name + " " + std::to_string(i), g.progress[i], 5);
  for (const saves::BlueprintStateEntry& b : extra->research) {
    add("research " + b.name + " state", b.state);
    // Whole seconds; a blueprint owned has no use for its progress.
    if (b.state == 1) add("research " + b.name + " progress", b.progress, 2);
  }
  for (const saves::LevelStatusEntry& s : extra->statuses) add("status of " + s.name, s.status);
  // The profile's values; the seconds played go on through the menus between the two saves.
  for (int i = 0; i < rms::kValueCount; ++i)
    if (const int v = store.GetInt(i); v || i == profile_value::kSecondsPlayed)
      add("profile value " + std::to_string(i), v, i == profile_value::kSecondsPlayed ? 30 : 0);
  for (int i = 0; i < rms::kTrophyCount; ++i)
    if (const int v = store.GetTrophyValue(i)) add("trophy " + std::to_string(i), v);
  return p;
}

// What one picture has that the other lacks or holds otherwise, one line each.
std::string Differences(const Picture& before, const Picture& after) {
  std::ostringstream out;
  for (const auto& [key, fact] : before) {
    const auto it = after.find(key);
    if (it == after.end())
      out << "  lost: " << key << " = " << fact.value << "\n";
    else if (std::fabs(it->second.value - fact.value) > fact.slack)
      out << "  " << key << ": " << fact.value << " -> " << it->second.value << "\n";
  }
  for (const auto& [key, fact] : after)
    if (!before.count(key)) out << "  gained: " << key << " = " << fact.value << "\n";
  return out.str();
}

// How many facts of the picture left at that point have a key holding every one of the parts and
// the value.
int FactsAt(const std::vector<Picture>& left, const Sweep& sweep, const std::string& point,
            const std::vector<std::string>& parts, double value) {
  int found = 0;
  for (size_t k = 0; k < left.size() && k < sweep.Points().size(); ++k) {
    if (sweep.Points()[k] != point) continue;
    for (const auto& [key, fact] : left[k]) {
      bool all = fact.value == value;
      for (const std::string& part : parts) all = all && key.find(part) != std::string::npos;
      if (all) ++found;
    }
  }
  return found;
}

// The text of the first line at or after `from` that holds the mark, from the mark to the line's
// end without the log's kind.
std::string LineWith(const std::string& log, const std::string& mark, size_t from) {
  const size_t at = log.find(mark, from);
  if (at == std::string::npos) return "";
  const std::string line = log.substr(at, log.find('\n', at) - at);
  return line.substr(0, line.find("  ["));
}

// The advisor greets each visit of the island with its intro until the player has seen that out,
// then with "Welcome back": an island left during its intro shows it again. At least `intros`
// visits begin with it (the first, and the one after leaving during it).
void ExpectGreetings(const std::string& log, const std::string& level, int intros) {
  std::vector<std::string> greetings;
  for (size_t at = log.find("Level " + level + " loaded"); at != std::string::npos;
       at = log.find("Level " + level + " loaded", at + 1))
    greetings.push_back(LineWith(log, "Advisor shows", at).substr(std::min<size_t>(14, LineWith(log, "Advisor shows", at).size())));
  std::string seen;
  for (const std::string& g : greetings) seen += g + " ";
  int shown = 0;
  while (shown < static_cast<int>(greetings.size()) && greetings[static_cast<size_t>(shown)].find("_INTRO") != std::string::npos)
    ++shown;
  EXPECT_GE(shown, intros) << seen;
  for (size_t i = static_cast<size_t>(shown); i < greetings.size(); ++i)
    EXPECT_EQ(greetings[i], "WELCOME_BACK") << seen;
}

class Resume : public GameRunTest {
 protected:
  Resume() : GameRunTest("resume") {}

  // Runs the game to its end and keeps every store it wrote, in order. Each write is a rename of a
  // finished temporary file over the store: the game hands each of its renames to the test and
  // waits in it until the test has read the file it renames. A watch on the folder read whenever
  // the test next ran lost stores on a loaded machine: a game that got two leaves further than
  // the test in the meantime had replaced a store before the test read it.
  std::vector<std::string> RunCatchingStores(const fs::path& folder, const std::string& saveFile, int frames) {
    std::vector<std::string> stores;
    const std::string name = StoreOf(folder, saveFile).filename().string();
    int channel[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
    const pid_t pid = StartScripted(folder, frames, 7, "0.1", [&] { HandRenamesTo(channel[1]); });
    EXPECT_GT(pid, 0);
    close(channel[1]);
    const int listener = ReceiveDescriptor(channel[0]);
    close(channel[0]);
    EXPECT_GE(listener, 0) << "the game's renames could not be held (seccomp)";
    bool ended = pid <= 0;
    while (!ended) {
      pollfd fd{listener, POLLIN, 0};
      if (listener >= 0 && poll(&fd, 1, 20) > 0 && (fd.revents & POLLIN)) {
        seccomp_notif call;
        std::memset(&call, 0, sizeof call);
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) == 0) {
          const auto [from, to] = RenamedPaths(call);
          if (to.filename() == name) stores.push_back(Read(from));
          seccomp_notif_resp answer;
          std::memset(&answer, 0, sizeof answer);
          answer.id = call.id;
          answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
          ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        }
        continue;
      }
      if (listener < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        g_started.erase(std::remove(g_started.begin(), g_started.end(), pid), g_started.end());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRunEnded) << status;
        ended = true;
      }
    }
    if (listener >= 0) close(listener);
    return stores;
  }

  // The run folder with the whole built game, its store holding a player who has won the first two
  // islands, so that the map offers the timed one.
  fs::path PrepareTimedIslandRun(const std::string& run, const std::string& input) {
    const fs::path folder = PrepareRunFolder(root, run, "resume", input);
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'resume' }\n";
    VDAGameRMS store(StoreOf(folder, "resume").string());
    EXPECT_TRUE(store.AddProfile("Islander", "english", "Harbour"));
    store.SetProfile(0);
    store.SetLevelStatus("level_1", 2);
    store.SetLevelStatus("level_2", 2);
    store.SetLevelStatus("level_3", 1);
    EXPECT_TRUE(store.Save());
    return folder;
  }

  // The pictures of the island in each pair of stores (left, and left again right after the
  // resume) agree; every difference is reported with the point it was found at.
  // The pictures of the island as left at each point, before its resume.
  std::vector<Picture> ExpectKeptAtEveryPoint(const fs::path& folder, const std::vector<std::string>& stores,
                                              const Sweep& sweep, const std::string& level) {
    std::vector<Picture> left;
    KeptAtEveryPoint(folder, stores, sweep, level, left);
    return left;
  }
  void KeptAtEveryPoint(const fs::path& folder, const std::vector<std::string>& stores, const Sweep& sweep,
                        const std::string& level, std::vector<Picture>& left) {
    const size_t points = sweep.Points().size();
    // A rename missed by the watch would pair the wrong stores: the test says so rather than
    // comparing them.
    ASSERT_GE(stores.size(), 2 * points) << "stores caught";
    for (size_t k = 0; k < points; ++k) {
      Picture pictures[2];
      for (int i = 0; i < 2; ++i) {
        const fs::path file = folder / ("caught_" + std::to_string(2 * k + i) + ".rms");
        std::ofstream(file, std::ios::binary) << stores[2 * k + static_cast<size_t>(i)];
        VDAGameRMS store(file.string());
        store.Load();
        pictures[i] = PictureOf(store, level);
      }
      left.push_back(pictures[0]);
      EXPECT_EQ(pictures[0].count("no saved island"), 0u) << sweep.Points()[k];
      EXPECT_EQ(Differences(pictures[0], pictures[1]), "") << "left and resumed " << sweep.Points()[k];
    }
  }
};

// Coral Bay, for a player who has won Palm Cove: left during its intro; with the hotel going up
// (and an incident at the cafe); with a consultant hired and an upgrade bought; with land tilled;
// with apples planted and sprouting; twice more while they grow; once they are harvested; with the
// strip flagged for uprooting; tilled again; planted again.
TEST_F(Resume, CoralBayKeepsWhatWasBuiltPlantedAndBoughtAtEveryLeave) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  Sweep s(292);
  s.Enter();
  s.LeaveAndResume(14, "during the intro");
  const int g = s.Place(30, 2, {{450, 280}, {600, 280}, {300, 280}}, 9);
  s.LeaveAndResume(g + 2, "with the hotel going up");
  // The consultants' button, the first slot's Hire, the panel's close; the Upgrades button, the
  // first row's Buy and the offer's Close.
  s.Click(g + 10, 128, 712);
  s.Click(g + 20, 481, 238);
  s.Click(g + 30, 128, 712);
  s.Click(g + 40, 922, 728);
  s.Click(g + 50, 747, 177);
  s.Click(g + 60, 747, 580);
  s.LeaveAndResume(g + 70, "with a consultant hired and an upgrade bought");
  s.FieldToolOnStrip(g + 80, InputSteps::kTillY);
  s.LeaveAndResume(g + 110, "with land tilled");
  s.FieldToolOnStrip(g + 220, InputSteps::kPlantApplesY);
  s.LeaveAndResume(g + 260, "with apples planted");
  s.LeaveAndResume(g + 330, "with apples sprouting");
  s.LeaveAndResume(g + 400, "with apples growing");
  const int h = g + 460;
  s.Click(h - 10, 512, 380);
  s.HarvestThree(h);
  s.LeaveAndResume(h + 90, "with three apples harvested");
  // The strip flagged for uprooting, left and resumed while flagged; once the island has taken the
  // crops back it is tilled again, left and resumed, and planted once more.
  const int u = h + 100;
  s.FieldToolOnStrip(u, InputSteps::kUprootY);
  s.LeaveAndResume(u + 30, "with the strip flagged for uprooting");
  s.FieldToolOnStrip(u + 150, InputSteps::kTillY);
  s.LeaveAndResume(u + 300, "with the strip tilled again");
  s.FieldToolOnStrip(u + 310, InputSteps::kPlantApplesY);
  s.LeaveAndResume(u + 360, "with apples planted again");
  const int frames = s.RunFrame(u + 420);

  const fs::path folder = PrepareCoralBayRun("bay", "resume", s.Text());
  const std::vector<std::string> stores = RunCatchingStores(folder, "resume", frames);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << log;
  const std::vector<Picture> left = ExpectKeptAtEveryPoint(folder, stores, s, "level_2");
  ASSERT_EQ(left.size(), s.Points().size());
  // What each point was meant to show was there: the strip's tiles 11..18 of row 27 set aside for
  // tilling or fields, then bearing apples, flagged, fields again and bearing apples again.
  const auto strip = [&](const char* point, const char* what) {
    int found = 0;
    for (size_t k = 0; k < left.size(); ++k)
      if (s.Points()[k] == point)
        for (int x = 11; x <= 18; ++x) {
          const auto it = left[k].find("field " + std::to_string(x) + ",27" + what);
          const auto tile = left[k].find("tile " + std::to_string(x) + ",27 kind");
          if (what[0] ? it != left[k].end() && it->second.value == 1
                      : tile != left[k].end() && (tile->second.value == 3 || tile->second.value == 4))
            ++found;
        }
    return found;
  };
  EXPECT_EQ(FactsAt(left, s, "with the hotel going up", {"building Hotel", " state"}, 0), 1);
  EXPECT_EQ(FactsAt(left, s, "with a consultant hired and an upgrade bought", {"consultant ", " hired"}, 1), 1);
  EXPECT_EQ(FactsAt(left, s, "with a consultant hired and an upgrade bought", {"upgrade 0 QuickHands"}, 1), 1);
  EXPECT_EQ(strip("with land tilled", ""), 8);
  EXPECT_EQ(strip("with apples planted", " crop Apple"), 8);
  EXPECT_EQ(strip("with the strip flagged for uprooting", " uproot"), 8);
  EXPECT_EQ(strip("with the strip tilled again", ""), 8);
  EXPECT_EQ(strip("with apples planted again", " crop Apple"), 8);
  ExpectGreetings(log, "level_2", 2);
}

// Palm Cove for a new player: left during its intro; with its first cabin going up; with the
// kitchen going up; with research bought; under the first stage's summary; with a cabin going up on
// the north road; with the ice stalls placed; twice at the top speed while it earns. Then, as it is
// won and its trophy and victory wait, the Menu, which they keep from the HUD: the island counts as
// won. Under the stage summary, which also takes every press, it is left by Escape and the pause
// menu.
TEST_F(Resume, PalmCoveKeepsWhatWasBuiltAndResearchedAtEveryLeave) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  Sweep s(238);
  s.Enter();
  s.LeaveAndResume(14, "during the intro");
  int f = s.Place(30, 1, {{305, 500}}, 1);
  s.LeaveAndResume(f + 2, "with a cabin going up");
  f = s.Place(f + 5, 4, {{210, 500}}, 5);
  s.LeaveAndResume(f + 2, "with the kitchen going up");
  s.Click(f + 20, 353, 706);
  s.LeaveAndResume(f + 40, "with research running");
  s.LeaveAndResume(240, "with the stage summary up", false, Sweep::By::PauseMenu);
  s.Click(250, 512, 669);
  f = s.Place(276, 1, {{420, 272}, {300, 272}, {700, 272}}, 12);
  s.LeaveAndResume(f + 2, "after the stage summary");
  f = s.Place(f + 4, 5, {{285, 615}, {215, 630}, {470, 272}}, 9);
  f = s.Place(f + 4, 5, {{215, 630}, {285, 615}, {470, 272}}, 9);
  s.LeaveAndResume(f + 2, "with the ice stalls placed");
  s.Click(f + 4, kSpeedX, kSpeedY);
  s.LeaveAndResume(f + 100, "while it earns at the top speed", true);
  s.LeaveAndResume(f + 200, "later while it earns at the top speed", true);
  // Won at about f + 290: its trophy and the victory wait for a click over the paused island, and
  // take every press over it, the HUD's Menu too.
  s.Click(f + 340, kMenuX, kMenuY);
  const int frames = s.RunFrame(f + 400);

  const fs::path folder = PrepareRunFolder(root, "cove", "resume", s.Text());
  CopyGameFolder(folder / "base");
  std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'resume' }\n";
  {
    VDAGameRMS store(StoreOf(folder, "resume").string());
    ASSERT_TRUE(store.AddProfile("Islander", "english", "Harbour"));
    ASSERT_TRUE(store.Save());
  }
  const std::vector<std::string> stores = RunCatchingStores(folder, "resume", frames);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << log;
  const std::vector<Picture> left = ExpectKeptAtEveryPoint(folder, stores, s, "level_1");
  EXPECT_EQ(FactsAt(left, s, "with a cabin going up", {"building Cabin", " state"}, 0), 1);
  EXPECT_EQ(FactsAt(left, s, "with the kitchen going up", {"building Kitchen", " state"}, 0), 1);
  EXPECT_EQ(FactsAt(left, s, "with research running", {"research Hotel state"}, 1), 1);
  ExpectGreetings(log, "level_1", 2);
  // Left under the first stage's summary, the island shows it again, and its Next stage begins the
  // second stage with its intro; the island goes on to be won.
  const size_t stageOne = log.find("Completed Goal: L1_KITCHEN");
  const size_t stageTwo = log.find("Advisor shows LEVEL_1_INTRO_STAGE_1");
  ASSERT_NE(stageOne, std::string::npos) << log;
  ASSERT_NE(stageTwo, std::string::npos) << "the second stage began\n" << log;
  EXPECT_NE(log.rfind("Level level_1 loaded", stageTwo), log.rfind("Level level_1 loaded", stageOne))
      << "the stage summary was left and came back";
  // Won, the island counts as won at once, and the Menu under its victory leaves nothing.
  const size_t won = log.find("ShowTrophyPopup 1");
  ASSERT_NE(won, std::string::npos) << log;
  EXPECT_EQ(log.find("Entering game state MainMenu", won), std::string::npos) << "the island stayed";
  VDAGameRMS store(StoreOf(folder, "resume").string());
  store.Load();
  store.SetProfile(0);
  EXPECT_EQ(store.GetLevelStatus("level_1"), 2);
}

// The timed island at the top speed: left during its intro, then four times in its first days,
// one of them just before the first day ends and one just after.
TEST_F(Resume, TheTimedIslandKeepsItsDayAndEarningsAtEveryLeave) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  Sweep s(346);
  s.Enter();
  s.LeaveAndResume(14, "during the intro");
  s.Click(30, kSpeedX, kSpeedY);
  s.LeaveAndResume(150, "in the first day", true);
  s.LeaveAndResume(300, "just before the first day ends", true);
  s.LeaveAndResume(340, "just after the first day ended", true);
  s.LeaveAndResume(600, "in the second day", true);
  const int frames = s.RunFrame(640);

  const fs::path folder = PrepareTimedIslandRun("timed", s.Text());
  const std::vector<std::string> stores = RunCatchingStores(folder, "resume", frames);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << log;
  const std::vector<Picture> left = ExpectKeptAtEveryPoint(folder, stores, s, "level_3");
  // The day is the store's count from 0.
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(left[2].at("day").value, 0);
  EXPECT_EQ(left[3].at("day").value, 1);
  ExpectGreetings(log, "level_3", 2);
}

// The timed island at the top speed, left and resumed 25 times in a row a few frames apart. Every
// resume gives back the island's clock to within the few frames it ran before it was left again,
// never behind it; where no time unit ended in those frames (its income and arrivals), the two
// saves hold the same island, its gold and every critter's tile: nothing creeps from one resume
// to the next.
TEST_F(Resume, TheTimedIslandLeftAndResumedManyTimesInARowKeepsItsClockGoldAndCritters) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  constexpr size_t kResumes = 25;
  Sweep s(346);
  s.Enter();
  s.Click(30, kSpeedX, kSpeedY);
  for (size_t i = 0; i < kResumes; ++i)
    s.LeaveAndResume(100 + 4 * static_cast<int>(i), "resume " + std::to_string(i + 1), true);
  const int frames = s.RunFrame(220);

  const fs::path folder = PrepareTimedIslandRun("many", s.Text());
  const std::vector<std::string> stores = RunCatchingStores(folder, "resume", frames);
  EXPECT_EQ(Read(folder / "data/Tamblex/velandra.log").find("attempt to"), std::string::npos);
  ASSERT_GE(stores.size(), 2 * kResumes) << "stores caught";

  // The island as a store holds it, with its seconds since its start (a day of 12 units of 10 s),
  // its gold and its critters' tiles.
  struct Island {
    Picture picture;
    int32_t unit = -1;
    double seconds = 0.0;
    int32_t gold = -1;
    std::multiset<std::pair<int32_t, int32_t>> critters;
  };
  const auto islandIn = [&](size_t k) {
    Island island;
    const fs::path file = folder / ("caught_" + std::to_string(k) + ".rms");
    std::ofstream(file, std::ios::binary) << stores[k];
    VDAGameRMS store(file.string());
    store.Load();
    island.picture = PictureOf(store, "level_3");
    const saves::LevelSaveRecord* r = store.FindLevelRecord("level_3");
    if (!r) return island;
    island.unit = r->day * 12 + r->unitsToday;
    island.seconds = (island.unit + r->unitProgress) * 10.0;
    for (const saves::ResourceSaveEntry& e : r->resources)
      if (e.index == 31) island.gold = e.amount;
    for (const saves::CritterSaveEntry& c : r->critters) island.critters.insert({c.x, c.y});
    return island;
  };
  std::vector<double> ran;
  for (size_t k = 0; k < kResumes; ++k) {
    const Island left = islandIn(2 * k), again = islandIn(2 * k + 1);
    SCOPED_TRACE(s.Points()[k]);
    ASSERT_GE(left.unit, 0) << "a saved island";
    // The resumed island runs the same few frames each time before it is left again (a unit's end
    // among them drops its overshoot).
    EXPECT_GE(again.seconds, left.seconds - 1e-3);
    EXPECT_LE(again.seconds, left.seconds + 1.0);
    if (again.unit != left.unit) continue;
    ran.push_back(again.seconds - left.seconds);
    EXPECT_NEAR(ran.back(), ran.front(), 0.01) << "the island's time after this resume";
    EXPECT_EQ(Differences(left.picture, again.picture), "");
    EXPECT_EQ(again.gold, left.gold);
    EXPECT_EQ(again.critters, left.critters);
  }
  // A unit ends in the frames of a few resumes at most.
  EXPECT_GE(ran.size(), kResumes - 3);
}

}  // namespace
