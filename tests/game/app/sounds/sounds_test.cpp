// What a player hears off the main road, played through the real game by its input file and
// heard through the mixer's own channels (the game's sound trace): the construction noise while
// the island is paused, after it goes on again and once it is left; the island's stings and
// themes at its start, resume and victory; and the settings' volumes acting on what plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

constexpr int kPauseX = 873, kPauseY = 685;
constexpr int kMenuX = 970, kMenuY = 685;
constexpr int kResumeX = 512, kResumeY = 330;
constexpr const char* kHammering = "sounds/construction_loop.wav";

// One line of the trace: what the output held from that frame on. A sound is named with the
// channel it plays on ("sounds/whoosh.wav@a0000102"); its volume is kept apart.
struct Heard {
  long frame = 0;
  std::string music;  // or "-"
  int musicVolume = 0;
  std::vector<std::string> effects;
};

// "name@channel:volume" split.
std::string SoundOf(const std::string& item, int* volume = nullptr) {
  const size_t colon = item.rfind(':');
  if (volume) *volume = colon == std::string::npos ? 0 : std::atoi(item.c_str() + colon + 1);
  return item.substr(0, colon);
}

std::vector<Heard> ReadTrace(const fs::path& file) {
  std::vector<Heard> trace;
  std::istringstream lines(Read(file));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Heard heard;
    std::string music, effects;
    fields >> heard.frame >> music >> effects;
    heard.music = SoundOf(music.substr(music.find('=') + 1), &heard.musicVolume);
    std::istringstream list(effects.substr(effects.find('=') + 1));
    for (std::string item; std::getline(list, item, ',');) heard.effects.push_back(SoundOf(item));
    trace.push_back(heard);
  }
  return trace;
}

std::string NameOf(const std::string& sound) { return sound.substr(0, sound.find('@')); }

// The channels the sound was started on from frame `from` up to (not including) frame `to`: each
// start plays on a channel of its own, so a channel not heard before `from` began there.
std::set<std::string> StartsOf(const std::vector<Heard>& trace, const std::string& name, long from, long to) {
  std::set<std::string> before, started;
  for (const Heard& heard : trace)
    for (const std::string& sound : heard.effects) {
      if (NameOf(sound) != name) continue;
      if (heard.frame < from)
        before.insert(sound);
      else if (heard.frame < to && !before.count(sound))
        started.insert(sound);
    }
  return started;
}

// The most channels of the sound heard at once from frame `from` on.
size_t MostAtOnce(const std::vector<Heard>& trace, const std::string& name, long from) {
  size_t most = 0;
  for (const Heard& heard : trace) {
    if (heard.frame < from) continue;
    size_t n = 0;
    for (const std::string& sound : heard.effects) n += NameOf(sound) == name ? 1 : 0;
    most = std::max(most, n);
  }
  return most;
}

// The music heard from frame `from` on, one entry per change of piece (a piece started again on a
// new channel counts once).
std::vector<std::string> MusicFrom(const std::vector<Heard>& trace, long from) {
  std::vector<std::string> pieces;
  for (const Heard& heard : trace) {
    if (heard.frame < from) continue;
    const std::string piece = NameOf(heard.music);
    if (pieces.empty() || pieces.back() != piece) pieces.push_back(piece);
  }
  return pieces;
}

// Whether `part` appears in `whole` in order, not necessarily side by side.
bool InOrder(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  size_t at = 0;
  for (const std::string& piece : whole)
    if (at < part.size() && piece == part[at]) ++at;
  return at == part.size();
}

std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& item : list) out += item + " ";
  return out;
}

class Sounds : public GameRunTest {
 protected:
  Sounds() : GameRunTest("sounds") {}

  // The game played by the input as a player has it (the whole built game, a fixed seed, frames of
  // 0.1 s) with its sound trace written; the trace as read.
  std::vector<Heard> Play(const std::string& run, const std::string& input, int frames) {
    const fs::path folder = PrepareRunFolder(root, run, "sounds", input);
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'sounds' }\n";
    const fs::path trace = folder / "trace.txt";
    log = PlayScripted(folder, frames, 7, "0.1", [&trace] { setenv("VELANDRA_SOUND_TRACE", trace.c_str(), 1); });
    return ReadTrace(trace);
  }

  std::string log;
};

// A new player's way onto Palm Cove, where the first cabin goes up beside the west road: its
// builders' hammering is the construction loop, heard from the moment they are all at work.
InputSteps CabinGoingUp() {
  InputSteps r;
  r.Click(3, 512, 238);
  r.Click(7, 512, 238);
  r.Place(30, 1, {{305, 500}}, 1);
  return r;
}

// The builders are at work by this frame, and the pause that follows lasts long enough (seconds of
// the mixer's own time, whatever the machine's speed) for a held loop to come round several times.
constexpr int kPauseAt = 150;
constexpr int kGoOnAt = 1600;

// However the island is paused, the hammering stops with it (the stroke under way plays out) and
// comes back, once, when the island goes on; left for the menu, it is not heard there.
TEST_F(Sounds, TheConstructionNoiseStopsWithThePausedIslandAndComesBackOnceAfter) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  enum class Way { HudPause, PauseMenu, LeftForTheMenu };
  struct PauseCase {
    const char* name;
    Way way;
  };
  for (const PauseCase& c : {PauseCase{"hud_pause", Way::HudPause}, PauseCase{"pause_menu", Way::PauseMenu},
                             PauseCase{"left", Way::LeftForTheMenu}}) {
    SCOPED_TRACE(c.name);
    InputSteps r = CabinGoingUp();
    switch (c.way) {
      case Way::HudPause:
        r.Click(kPauseAt, kPauseX, kPauseY);
        r.Click(kGoOnAt, kPauseX, kPauseY);
        break;
      case Way::PauseMenu:
        r.Key(kPauseAt, 27);
        r.Click(kGoOnAt, kResumeX, kResumeY);
        break;
      case Way::LeftForTheMenu: r.Click(kPauseAt, kMenuX, kMenuY); break;
    }
    const std::vector<Heard> trace = Play(c.name, r.Text(), kGoOnAt + 200);
    ASSERT_FALSE(trace.empty()) << log;
    EXPECT_FALSE(StartsOf(trace, kHammering, 0, kPauseAt).empty()) << "no hammering before the pause\n" << log;
    // A few frames for the click to reach the island.
    EXPECT_EQ(StartsOf(trace, kHammering, kPauseAt + 5, kGoOnAt).size(), 0u) << "hammering during the pause";
    if (c.way == Way::LeftForTheMenu) {
      EXPECT_EQ(StartsOf(trace, kHammering, kGoOnAt, kGoOnAt + 200).size(), 0u) << "hammering on the menu";
      EXPECT_NE(log.find("Entering game state MainMenu", log.find("Exiting game state game")), std::string::npos);
      continue;
    }
    EXPECT_FALSE(StartsOf(trace, kHammering, kGoOnAt, kGoOnAt + 200).empty()) << "no hammering after the pause";
    EXPECT_EQ(MostAtOnce(trace, kHammering, kGoOnAt), 1u) << "the hammering doubled after the pause";
  }
}

// Each island start, and each resume of it from the map, greets the player with the island's
// sting, after which its theme plays; winning it plays the level-complete sting, after which the
// island's theme comes back.
TEST_F(Sounds, TheIslandsStingLeadsIntoItsThemeAtEachStartResumeAndVictory) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  {
    SCOPED_TRACE("start, leave and resume");
    InputSteps r;
    r.Click(3, 512, 238);
    r.Click(7, 512, 238);
    r.Click(200, kMenuX, kMenuY);
    r.Click(230, 512, 238);
    r.Click(240, 512, 238);
    const std::vector<Heard> trace = Play("resume", r.Text(), 600);
    ASSERT_FALSE(trace.empty()) << log;
    EXPECT_EQ(NameOf(trace.front().music), "sounds/theme_main.ogg");
    // The trace reads the mixer once a frame: the first island's loading frame can outlast its
    // sting on a slow machine (under the sanitizers it takes seconds), so the first sting may
    // play out unseen; the resume's, after a shorter load, is checked below.
    const std::vector<std::string> start = MusicFrom(trace, 0);
    EXPECT_TRUE(InOrder(start, {"sounds/theme_main.ogg", "sounds/theme_level1.ogg", "sounds/sting_theme_level1.ogg",
                                "sounds/theme_level1.ogg"}))
        << Joined(start);
    const std::vector<std::string> resumed = MusicFrom(trace, 240);
    EXPECT_TRUE(InOrder(resumed, {"sounds/sting_theme_level1.ogg", "sounds/theme_level1.ogg"})) << Joined(resumed);
  }
  {
    SCOPED_TRACE("victory");
    // Palm Cove built up to its victory, the trophy before it closed; then the victory popup and
    // the summary stay, long enough for the sting to end.
    InputSteps r;
    r.Click(3, 512, 238);
    r.Click(7, 512, 238);
    r.PalmCove(0, 9);
    r.Click(1500, 512, 461);
    const std::vector<Heard> trace = Play("victory", r.Text(), 3200);
    ASSERT_FALSE(trace.empty()) << log;
    ASSERT_NE(log.find("ShowTrophyPopup 1"), std::string::npos) << log;
    const std::vector<std::string> end = MusicFrom(trace, 1000);
    EXPECT_TRUE(InOrder(end, {"sounds/sting_levelcomplete.ogg", "sounds/theme_level1.ogg"})) << Joined(end);
  }
}

// The settings' volumes act on what plays: the music at 0 goes silent on its channel and comes
// back there at the new volume (not started again); effects at 0 start nothing, and once raised
// start at the new volume.
TEST_F(Sounds, TheSettingsVolumesSilenceAndRestoreWhatPlays) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  // The settings popup slides in over the menu; its sliders run from 389 to 645 pixels across, the
  // music's at 469, the sounds' at 531. A slider is dragged off its left end for 0 and clicked at
  // 568 for 69. The pointer resting on Resume is what sounds.
  InputSteps r;
  r.Click(5, 512, 292);
  auto setVolume = [&r](int frame, int y, int x) {
    r.Move(frame, 420, y);
    r.Add(frame, "down left 420 " + std::to_string(y));
    r.Add(frame, "move " + std::to_string(x) + " " + std::to_string(y));
    r.Add(frame, "up left " + std::to_string(x) + " " + std::to_string(y));
  };
  setVolume(20, 469, 380);
  setVolume(24, 531, 380);
  r.Move(40, 512, 684);
  r.Move(50, 512, 600);
  setVolume(60, 469, 568);
  setVolume(64, 531, 568);
  r.Move(80, 512, 684);
  const std::vector<Heard> trace = Play("volumes", r.Text(), 120);
  ASSERT_FALSE(trace.empty()) << log;
  auto at = [&trace](long frame) {
    Heard last;
    for (const Heard& heard : trace)
      if (heard.frame <= frame) last = heard;
    return last;
  };
  // The theme (6.4 s) starts again each time it ends, on a channel of its own, so across a slow
  // run its channel may change between two looks; on the frame after each drag it plays on.
  const std::string theme = at(19).music;
  EXPECT_EQ(NameOf(theme), "sounds/theme_main.ogg");
  EXPECT_EQ(at(21).music, theme);
  EXPECT_EQ(NameOf(at(30).music), "sounds/theme_main.ogg");
  EXPECT_EQ(at(30).musicVolume, 0);
  // (Had the theme ended while at 0, none is started until the volume is raised.)
  if (at(59).music != "-") {
    EXPECT_EQ(at(61).music, at(59).music);
  }
  EXPECT_EQ(NameOf(at(70).music), "sounds/theme_main.ogg");
  EXPECT_EQ(at(70).musicVolume, 69);
  EXPECT_TRUE(StartsOf(trace, "sounds/button_over.wav", 25, 60).empty()) << "a hover sounded at volume 0";
  EXPECT_FALSE(StartsOf(trace, "sounds/button_over.wav", 80, 120).empty()) << "no hover sound once raised";
}

}  // namespace
