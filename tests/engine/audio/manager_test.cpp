// Tests of the audio manager's themes, stings, counted loops and queued sounds.
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/audio_manager.h"

namespace audio_test {
namespace {

// A small catalogue of the tests' own.
class TestCatalogue : public audio::AudioData {
 public:
  // Positions in these lists are the indices the manager uses: "hammer" is loop 0 and "waves" is
  // loop 1.
  std::vector<std::string> themes{"theme_a", "theme_b"};
  std::vector<std::string> stings{"sting_x"};
  std::vector<std::string> sounds{"click", "chime"};
  std::vector<std::string> loops{"hammer", "waves"};
  int nextAfterTheme = -1;  // -1: keep the theme
  // Points to a counter in the test that goes up when the catalogue is deleted, which is how
  // ownership is checked. The counter must outlive the catalogue.
  int* destroyed = nullptr;

  ~TestCatalogue() override {
    if (destroyed) ++*destroyed;
  }
  int GetThemeCount() const override { return static_cast<int>(themes.size()); }
  int GetStingCount() const override { return static_cast<int>(stings.size()); }
  int GetSoundCount() const override { return static_cast<int>(sounds.size()); }
  int GetLoopCount() const override { return static_cast<int>(loops.size()); }
  // at() throws on a bad index, so a manager that failed to check its range would fail the test
  // instead of reading past the list.
  std::string GetMusicName(int i) const override { return themes.at(i); }
  std::string GetStingName(int i) const override { return stings.at(i); }
  std::string GetSoundName(int i) const override { return sounds.at(i); }
  std::string GetLoopName(int i) const override { return loops.at(i); }
  void NextThemeAfterTheme(int& theme) override {
    if (nextAfterTheme >= 0) theme = nextAfterTheme;
  }
};

class ManagerTest : public AudioTest {
 protected:
  // The files and the bank are written before the backend and manager exist. Sounds and loops are
  // named in the bank, while themes and stings are found by file name alone.
  void SetUp() override {
    AudioTest::SetUp();
    for (const char* f :
         {"theme_a.ogg", "theme_b.ogg", "sting_x.ogg", "click.wav", "chime.wav", "hammer.wav", "waves.wav"})
      WriteSound(std::string("sounds/") + f);
    Write("sounds/soundbank.lua", R"(SoundBank = {
  { Name = "click", Filename = "sounds/click.wav" }, { Name = "chime", Filename = "sounds/chime.wav" },
  { Name = "hammer", Filename = "sounds/hammer.wav" }, { Name = "waves", Filename = "sounds/waves.wav" } })");
    auto device = std::make_unique<FakeDevice>();
    // The backend takes ownership of the device, so this plain pointer is good only as long as the
    // backend lives.
    fake = device.get();
    backend = std::make_unique<audio::BassAudio>(std::move(device));
    manager = std::make_unique<audio::AudioManager>(backend.get());
  }
  void TearDown() override {
    // The manager holds a plain pointer to the backend and stops its music on the way out, so it
    // has to go first.
    manager.reset();
    backend.reset();
    AudioTest::TearDown();
  }
  // Passing true hands the catalogue to the manager, which deletes it. The returned pointer is for
  // adjusting the catalogue while the manager still has it.
  TestCatalogue* Start(TestCatalogue* catalogue = new TestCatalogue()) {
    manager->Init(catalogue, true);
    return catalogue;
  }
  // The device sample behind a catalogue file.
  audio::Handle DeviceSample(const std::string& file) {
    // Loading a name again returns the handle it already has, so this finds the very sample the
    // manager plays. The file must exist, or there is no record to read from.
    return backend->FindSample(backend->LoadSample(file, false))->deviceSample;
  }
  // Gives 0 for a channel that has ended, so comparing with a device sample checks both that the
  // channel plays and what it plays. Find cannot return null here, because an active channel is in
  // the map.
  audio::Handle Playing(audio::Handle channel) { return fake->IsActive(channel) ? fake->Find(channel)->sample : 0; }

  std::unique_ptr<audio::BassAudio> backend;
  std::unique_ptr<audio::AudioManager> manager;
};

TEST_F(ManagerTest, InitCachesMusicStartsTheInitialThemeAndKeepsItGoing) {
  Start();
  EXPECT_TRUE(Logged("Audio Manager Cache Complete"));
  EXPECT_EQ(manager->MakePath("theme_a"), "sounds/theme_a.ogg");
  EXPECT_EQ(manager->GetCurrentTheme(), 0);
  EXPECT_EQ(manager->GetPlays(), 1);
  const audio::Handle theme = manager->GetMusicChannel();
  EXPECT_EQ(Playing(theme), DeviceSample("sounds/theme_a.ogg"));

  manager->Update();
  EXPECT_EQ(manager->GetMusicChannel(), theme) << "a playing theme is left alone";
  // Ending the channel on the device is not enough by itself: the manager notices only at its next
  // Update, which starts the theme again on a new channel.
  fake->Finish(theme);
  manager->Update();
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_a.ogg")) << "by default a theme repeats";
  EXPECT_EQ(manager->GetPlays(), 2);
}

TEST_F(ManagerTest, AnEndedThemeIsFollowedByTheCataloguesChoice) {
  TestCatalogue* catalogue = Start();
  // Set after Init, so the first theme is still theme_a and only the choice at its end is changed.
  catalogue->nextAfterTheme = 1;
  fake->Finish(manager->GetMusicChannel());
  manager->Update();
  EXPECT_EQ(manager->GetCurrentTheme(), 1);
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_b.ogg"));
}

TEST_F(ManagerTest, SetThemeSwitchesAtOnceWithRestartOtherwiseWhenTheMusicEnds) {
  Start();
  const audio::Handle a = manager->GetMusicChannel();
  // Names match whatever their case, so this is the theme already playing, and even a restart
  // request leaves its channel alone.
  manager->SetTheme("THEME_A", true);
  EXPECT_EQ(manager->GetMusicChannel(), a) << "the current theme: nothing happens";

  // Without restart the change is only remembered. The Update that follows finds theme_a still
  // playing and must not act on it.
  manager->SetTheme("theme_b", false);
  manager->Update();
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_a.ogg")) << "waits for the end";
  fake->Finish(manager->GetMusicChannel());
  manager->Update();
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_b.ogg"));

  manager->SetTheme("theme_a", true);
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_a.ogg")) << "restart: at once";
  // The play count belongs to the current theme and starts again at 1 when another takes over.
  EXPECT_EQ(manager->GetPlays(), 1);
  // An unknown name must not stop or replace the current theme, even with restart.
  manager->SetTheme("no such theme", true);
  EXPECT_EQ(manager->GetCurrentTheme(), 0);
}

TEST_F(ManagerTest, AStingInterruptsAndTheThemeReturnsFromItsStart) {
  Start();
  const audio::Handle theme = manager->GetMusicChannel();
  manager->SetSting("Sting_X");
  EXPECT_TRUE(manager->IsStingPlaying());
  // The sting does not play over the theme: the theme's channel is stopped, and GetMusicChannel
  // now gives the sting's channel.
  EXPECT_FALSE(fake->IsActive(theme));
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/sting_x.ogg"));
  manager->Update();
  EXPECT_TRUE(manager->IsStingPlaying());
  // The end of the sting is noticed in Update, which then starts the theme from the beginning on a
  // new channel.
  fake->Finish(manager->GetMusicChannel());
  manager->Update();
  EXPECT_FALSE(manager->IsStingPlaying());
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_a.ogg"));
  manager->SetSting("unknown");
  EXPECT_FALSE(manager->IsStingPlaying());
}

// Follows the holder count of one loop through 2, 1 and 0. While the count is above 0, an Update
// restarts a loop that has ended. At 0 the manager forgets the channel but lets the sound run out.
TEST_F(ManagerTest, LoopsAreCountedAndRestartedWhileHeld) {
  Start();
  const audio::Handle hammer = DeviceSample("sounds/hammer.wav");
  manager->PlayLoop("hammer");
  manager->PlayLoop("HAMMER");
  EXPECT_EQ(manager->GetLoopHolders(0), 2);
  EXPECT_EQ(fake->StartsOf(hammer), 1) << "a held loop starts once";
  EXPECT_EQ(fake->Find(manager->GetLoopChannel(0))->volume, 42) << "bank bias 1.0, not the manager's gain 0";

  manager->StopLoop("hammer", false);
  // One holder is left, so the end of the sound must lead to a restart and not to silence.
  fake->Finish(manager->GetLoopChannel(0));
  manager->Update();
  EXPECT_EQ(fake->StartsOf(hammer), 2) << "still held by one: restarted";

  manager->StopLoop("hammer", false);
  EXPECT_EQ(manager->GetLoopChannel(0), 0u);
  // No other channel has started since the restart, so the last entry is the hammer channel the
  // manager has let go.
  EXPECT_EQ(Playing(fake->played.back()), hammer) << "the playing sound finishes by itself";
  // This ends the theme as well, and the next Update may start it again. That is why the check
  // counts hammer starts and not all starts.
  fake->FinishAll();
  manager->Update();
  EXPECT_EQ(fake->StartsOf(hammer), 2) << "released: not started again";

  for (int i = 0; i < 3; ++i) manager->PlayLoop("waves");
  manager->StopLoop("waves", true);
  EXPECT_EQ(manager->GetLoopHolders(1), 0) << "all: ends whatever the count";
  // One release too many must leave the count at 0. At -1, the next PlayLoop would only bring it
  // back to 0 and the loop would not be held.
  manager->StopLoop("waves", false);
  EXPECT_EQ(manager->GetLoopHolders(1), 0);
}

TEST_F(ManagerTest, UnknownNamesTouchNothing) {
  Start();
  manager->PlayLoop("hammer");
  const audio::Handle loop = manager->GetLoopChannel(0);
  // Taken after the theme and the hammer loop have begun, so any later start, of whatever kind,
  // shows up as a difference.
  const size_t started = fake->played.size();
  // Asking to stop all holders of an unknown name must not fall through to loop 0, which is held
  // here.
  manager->StopLoop("typo", true);
  manager->PlayLoop("typo");
  manager->PlaySound("typo", true);
  // The index calls are tried both past the end of the lists and below zero.
  manager->QueueSound(99, true);
  manager->QueueSound(-1, true);
  manager->PlayLoopIndex(7);
  manager->StopLoopIndex(-4, true);
  manager->PlayStingIndex(3);
  EXPECT_EQ(manager->GetLoopHolders(0), 1);
  EXPECT_EQ(manager->GetLoopChannel(0), loop);
  EXPECT_EQ(fake->played.size(), started);
  EXPECT_EQ(audio::AudioData::kNotFound, TestCatalogue().FindLoop("typo"));
}

// A queued sound is a mark per sound, not a list of requests: two requests before an Update give
// one start, and that Update clears the mark.
TEST_F(ManagerTest, QueuedSoundsPlayOncePerUpdate) {
  Start();
  const audio::Handle click = DeviceSample("sounds/click.wav");
  manager->PlaySound("click", false);
  manager->PlaySound("click", false);
  EXPECT_TRUE(manager->IsSoundQueued(0));
  EXPECT_EQ(fake->StartsOf(click), 0);
  manager->Update();
  EXPECT_EQ(fake->StartsOf(click), 1);
  // The second Update finds the mark cleared, so the count stays at 1.
  manager->Update();
  EXPECT_EQ(fake->StartsOf(click), 1);
  manager->PlaySound("chime", true);
  EXPECT_EQ(fake->StartsOf(DeviceSample("sounds/chime.wav")), 1) << "now: at once";
}

TEST_F(ManagerTest, PausingDoesNotMakeMusicOrLoopsRestart) {
  Start();
  manager->PlayLoop("waves");
  // The theme and the loop are both running by now. Their channels stay active during the pause,
  // so the updates below must not take them for ended and start them again.
  const size_t started = fake->played.size();
  backend->Pause();
  fake->FinishAll();  // a paused device ends nothing
  for (int i = 0; i < 5; ++i) manager->Update();
  EXPECT_EQ(fake->played.size(), started);
  backend->Resume();
}

TEST_F(ManagerTest, MusicAScriptStartedPlaysOutBeforeTheThemesReturn) {
  // The song is not in the catalogue, so the manager can learn of it only through the backend's
  // music channel.
  WriteSound("sounds/song.ogg");
  Start();
  const audio::Handle song = backend->PlayMusic("sounds/song.ogg", 1.0f, false);
  ASSERT_NE(song, 0u);
  for (int i = 0; i < 3; ++i) manager->Update();
  EXPECT_TRUE(fake->IsActive(song)) << "the manager does not cut it off";
  // Once the song has ended, the next Update finds no music playing and brings back the current
  // theme.
  fake->Finish(song);
  manager->Update();
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_a.ogg"));
}

TEST_F(ManagerTest, LowMusicVolumeStartsNoThemeButEachUpdateTriesAgain) {
  // Set before Init, so the theme's very first start is already held back. The test fixes no exact
  // limit, only that 3 is too low and 50 is enough.
  backend->SetMusicVolume(3);
  Start();
  EXPECT_EQ(manager->GetMusicChannel(), 0u);
  manager->Update();
  EXPECT_EQ(fake->PlayingCount(), 0);
  backend->SetMusicVolume(50);
  manager->Update();
  EXPECT_EQ(Playing(manager->GetMusicChannel()), DeviceSample("sounds/theme_a.ogg"));
}

TEST_F(ManagerTest, AnEmptyCatalogueAndNoCatalogueAreHarmless) {
  // No Init has run yet, so these calls meet a manager without any catalogue.
  manager->Update();
  manager->PlayLoop("hammer");
  manager->SetTheme("theme_a", true);
  EXPECT_EQ(manager->GetCatalogue(), nullptr);

  auto* empty = new TestCatalogue();
  empty->themes.clear();
  empty->stings.clear();
  empty->sounds.clear();
  empty->loops.clear();
  Start(empty);
  manager->PlayLoop("hammer");
  manager->PlayLoopIndex(0);
  manager->StopLoopIndex(0, false);
  manager->QueueSound(0, true);
  manager->SetSting("sting_x");
  manager->Update();
  // With no themes there is no current one, which is shown as -1, not as index 0.
  EXPECT_EQ(manager->GetCurrentTheme(), -1);
  EXPECT_EQ(fake->played.size(), 0u);
}

TEST_F(ManagerTest, TheManagerDeletesACatalogueItOwnsAndStopsTheMusic) {
  int destroyed = 0;
  auto* catalogue = new TestCatalogue();
  catalogue->destroyed = &destroyed;
  Start(catalogue);
  const audio::Handle theme = manager->GetMusicChannel();
  // The reset happens inside the test because the catalogue writes to a local counter, which would
  // be gone by TearDown. The device is still alive, so the theme's channel can be checked.
  manager.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(fake->IsActive(theme));

  // Declared outside the inner block, so it outlives the second manager and the count can be read
  // before its own destructor adds to it.
  TestCatalogue kept;
  kept.destroyed = &destroyed;
  {
    audio::AudioManager other(backend.get());
    other.Init(&kept, false);
  }
  EXPECT_EQ(destroyed, 1) << "not owned: not deleted";
}

// The application shuts the manager down before the backend: nothing may be left for its destructor.
TEST_F(ManagerTest, ShutdownLeavesNothingForTheDestructorAndInitStartsAgain) {
  // Declared before both catalogues are made, as each adds to it when deleted.
  int destroyed = 0;
  auto* first = new TestCatalogue();
  first->destroyed = &destroyed;
  Start(first);
  manager->PlayLoop("hammer");
  const audio::Handle theme = manager->GetMusicChannel();
  ASSERT_TRUE(fake->IsActive(theme));
  manager->Shutdown();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(fake->IsActive(theme));
  EXPECT_EQ(manager->GetCatalogue(), nullptr);
  EXPECT_EQ(manager->GetCurrentTheme(), -1);
  EXPECT_EQ(manager->GetLoopHolders(0), 0);
  // After Shutdown the manager acts as it did before Init: calls find no catalogue and do nothing.
  manager->Update();
  manager->PlayLoop("hammer");
  manager->Shutdown();
  EXPECT_EQ(destroyed, 1) << "a second shutdown frees nothing twice";

  auto* second = new TestCatalogue();
  second->destroyed = &destroyed;
  Start(second);
  EXPECT_EQ(manager->GetCurrentTheme(), 0);
  EXPECT_TRUE(fake->IsActive(manager->GetMusicChannel()));
  // Reset here, while the counter the second catalogue writes to still exists.
  manager.reset();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(ManagerTest, VolumesComeFromTheSettingsWhenThereAreAny) {
  // The source is shared by all managers and Init reads it. Returning true says that the two
  // values were filled in.
  audio::AudioManager::SetVolumeSource([](float& music, float& sound) {
    music = 55.9f;
    sound = 20.2f;
    return true;
  });
  Start();
  // Removed straight away, so the managers of later tests do not pick up these volumes.
  audio::AudioManager::SetVolumeSource(nullptr);
  // Fractions are cut off, not rounded: 55.9 becomes 55.
  EXPECT_EQ(backend->GetMusicVolume(), 55);
  EXPECT_EQ(backend->GetSFXVolume(), 20);
  EXPECT_TRUE(Logged("Audio Manager Init"));
}

}  // namespace
}  // namespace audio_test
