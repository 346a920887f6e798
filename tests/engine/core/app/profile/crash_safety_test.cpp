// A save interrupted at any point by the process dying leaves a file that
// loads as either the old or the new store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "engine/core/app/profile/game_rms.h"
#include "tests/engine/core/app/profile/rms_test_util.h"

namespace {

TEST(GameRMSCrash, KilledDuringSavesLeavesOldOrNew) {
  rmstest::ScratchDir dir;
  const std::string path = dir.File("store");
  std::string oldBytes, newBytes;
  {
    GameRMS store(path);
    store.Load();
    ASSERT_TRUE(store.AddProfile("Old", "english", "Before"));
    ASSERT_TRUE(store.Save());
    oldBytes = store.Serialize();
    ASSERT_TRUE(store.AddProfile("New", "english", "After"));
    store.SetInt(100, 12345);
    newBytes = store.Serialize();
  }
  ASSERT_NE(oldBytes, newBytes);

  // Kills are spread over about three saves' time after the child starts saving.
  std::chrono::microseconds saveTime;
  {
    GameRMS timing(dir.File("timing"));
    timing.Reset();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(timing.Save());
    saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  std::mt19937 random(20240611);
  std::uniform_int_distribution<long> delayUs(0, 3 * saveTime.count() + 100);
  int sawOld = 0, sawNew = 0;
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    rmstest::WriteFile(path, oldBytes);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the new store over and over until killed.
      GameRMS store(path);
      store.Load();
      store.AddProfile("New", "english", "After");
      store.SetInt(100, 12345);
      char go = 1;
      (void)!::write(ready[1], &go, 1);
      for (;;) store.Save();
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string survived = rmstest::ReadFile(path);
    ASSERT_TRUE(survived == oldBytes || survived == newBytes)
        << "round " << round << ": " << survived.size() << " bytes";
    (survived == oldBytes ? sawOld : sawNew)++;

    // And it loads as that store, leftover temporary file or not.
    GameRMS check(path);
    check.Load();
    EXPECT_FALSE(rmstest::Exists(path + ".bad"));
    EXPECT_TRUE(check.Serialize() == survived) << "round " << round;
  }
  // Where the kills land depends on the machine's load, so which outcomes
  // happened is reported, not asserted.
  std::printf("kills left the old store %d times, the new one %d times\n", sawOld, sawNew);
}

}  // namespace
