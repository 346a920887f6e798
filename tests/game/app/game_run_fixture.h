// End-to-end tests that start the real game: each run gets a folder of its own under a scratch
// root, with the packed content and, for a tester's run, a store holding one tester's profile, whose
// cheat keys work in a level. A game a failed check left running is killed at the test's end.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/profile_store.h"
#include "tests/game/app/game_process.h"

namespace shell_test {

// The game's name for a tester's profile.
inline const char* kTesterProfile = "harbor_quilmont";

class GameRunTest : public ::testing::Test {
 protected:
  explicit GameRunTest(std::string tag) : tag_(std::move(tag)) {}

  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGame)) << kGame;
    root = fs::temp_directory_path() / ("velandra_" + tag_ + "_" + std::to_string(getpid()));
    fs::remove_all(root);
  }
  void TearDown() override {
    for (const pid_t pid : std::vector<pid_t>(g_started)) {
      kill(pid, SIGKILL);
      Wait(pid);
    }
    fs::remove_all(root);
  }

  // The store file a run of that save name keeps its profiles in.
  static fs::path StoreOf(const fs::path& folder, const std::string& saveFile) {
    return folder / "data/Tamblex" / ("velandra_" + saveFile + ".rms");
  }

  // The run folder, its store holding the tester's profile.
  fs::path PrepareTesterRun(const std::string& run, const std::string& saveFile, const std::string& input) {
    const fs::path folder = PrepareRunFolder(root, run, saveFile, input);
    VDAGameRMS store(StoreOf(folder, saveFile).string());
    store.SetCheatProfileName(kTesterProfile);
    EXPECT_TRUE(store.AddProfile(kTesterProfile, "english", "Harbour"));
    EXPECT_TRUE(store.Save());
    return folder;
  }

  // The run folder with the whole built game, its store holding a player who has won the first
  // island, so that the map offers Coral Bay.
  fs::path PrepareCoralBayRun(const std::string& run, const std::string& saveFile, const std::string& input) {
    const fs::path folder = PrepareRunFolder(root, run, saveFile, input);
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = '" << saveFile << "' }\n";
    VDAGameRMS store(StoreOf(folder, saveFile).string());
    EXPECT_TRUE(store.AddProfile("Islander", "english", "Harbour"));
    store.SetProfile(0);
    store.SetLevelStatus("level_1", 2);
    EXPECT_TRUE(store.Save());
    return folder;
  }

  // The game in the run folder, headless, playing its input script with a fixed seed and frame
  // time (seconds, as the variable reads it) until it has run that many frames. `inChild` and
  // `errFile` as for Start.
  static pid_t StartScripted(const fs::path& folder, int frames, int seed = 7, const char* frameTime = "0.05",
                             const std::function<void()>& inChild = {}, const fs::path& errFile = fs::path()) {
    return Start(folder / "base", folder / "data", errFile,
                 {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                  {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(frames)},
                  {"VELANDRA_SEED", std::to_string(seed)},
                  {"VELANDRA_FRAME_TIME", frameTime},
                  {"VELANDRA_INPUT_FILE", "clicks.txt"},
                  {"LC_ALL", "C"}},
                 inChild);
  }

  // The game in the run folder played as StartScripted plays it, to its end; its log.
  static std::string PlayScripted(const fs::path& folder, int frames, int seed = 7, const char* frameTime = "0.05",
                                  const std::function<void()>& inChild = {}) {
    const pid_t pid = StartScripted(folder, frames, seed, frameTime, inChild);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return std::string();
    const int ended = Wait(pid);
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    EXPECT_EQ(ended, kRunEnded) << log;
    return log;
  }

  fs::path root;

 private:
  std::string tag_;
};

}  // namespace shell_test
