// Tests of the sound bank and music segment files.
#include <cstdlib>
#include <map>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/audio_set.h"
#include "engine/core/base/util/random.h"

namespace audio_test {
namespace {

// The bank mixes good entries with the odd ones a hand-written Lua table may hold: names differing
// in case, a bias of the wrong type, out of range or NaN, a missing name, a missing file and
// values that are not tables. One bad entry must not cost the others. No file is written for
// "gone".
TEST_F(AudioTest, BankGroupsEntriesClampsBiasAndSkipsWhatIsNotAnEntry) {
  for (const char* f : {"a", "b", "c", "quiet", "loud", "nameless"}) WriteSound(std::string("sounds/") + f + ".wav");
  Write("sounds/soundbank.lua", R"(
SoundBank = {
  { Name = "pick", Filename = "sounds/a.wav" },
  { Name = "PICK", Filename = "sounds/b.wav", SoundBias = 0.5 },
  { Name = "pick", Filename = "sounds/c.wav", SoundBias = "loud" },
  "not a table",
  42,
  { Name = "quiet", Filename = "sounds/quiet.wav", SoundBias = 0.05 },
  { Name = "loud", Filename = "sounds/loud.wav", SoundBias = 2 },
  { Filename = "sounds/nameless.wav", SoundBias = 0/0 },
  { Name = "gone", Filename = "sounds/none.wav" },
}
)");
  int progress = 0;
  // The callback has to be set before MakeBackend, because the bank is read during Init. The
  // lambda captures nothing, so the counter travels through the user pointer.
  audio::AudioSet::SetProgressCallback([](void* user) { ++*static_cast<int*>(user); }, &progress);
  auto audio = MakeBackend("sounds/soundbank.lua");
  // The callback is static and outlives this test, while its user pointer refers to a local
  // variable, so it is cleared as soon as the bank is loaded.
  audio::AudioSet::SetProgressCallback(nullptr, nullptr);
  audio::AudioSet* bank = audio->GetSoundBank();
  ASSERT_NE(bank, nullptr);
  // Nine values stand in the table; the string and the number are skipped without a call, and the
  // entry whose file is missing still counts.
  EXPECT_EQ(progress, 7) << "once per table entry";
  // The groups are pick, quiet, loud, the empty name and gone. The three spellings of pick share
  // one group, with the entries in file order.
  EXPECT_EQ(bank->Count(), 5u);

  const audio::AudioSubset* pick = bank->Find("Pick");
  ASSERT_NE(pick, nullptr);
  ASSERT_EQ(pick->entries.size(), 3u);
  EXPECT_EQ(pick->entries[0].file, "sounds/a.wav");
  EXPECT_EQ(pick->entries[1].file, "sounds/b.wav");
  EXPECT_FLOAT_EQ(pick->entries[1].bias, 0.5f);
  EXPECT_FLOAT_EQ(pick->entries[2].bias, 1.0f) << "a mistyped bias gives the default";
  EXPECT_NE(pick->entries[0].handle, 0u);
  EXPECT_GT(pick->entries[0].length, 0u);

  // A bias is held between 0.1 and 1: 0.05 becomes 0.1 and 2 becomes 1.
  EXPECT_FLOAT_EQ(bank->Find("quiet")->entries[0].bias, 0.1f);
  EXPECT_FLOAT_EQ(bank->Find("loud")->entries[0].bias, 1.0f);
  const audio::AudioSubset* nameless = bank->Find("");
  ASSERT_NE(nameless, nullptr) << "an entry without a name joins the empty-name group";
  EXPECT_FLOAT_EQ(nameless->entries[0].bias, 1.0f) << "nan bias";
  // An entry whose file fails to load stays in its group with handle 0, so code that walks the
  // entries must check the handle.
  EXPECT_EQ(bank->Find("gone")->entries[0].handle, 0u);

  // Plays at the entry's bias, whatever gain the caller gives.
  const audio::Handle ch = audio->PlaySoundEvent("quiet", 0.0f);
  ASSERT_NE(ch, 0u);
  EXPECT_EQ(fake->Find(ch)->volume, 4) << "70 x 0.6 x 0.1";
  EXPECT_EQ(bank->Find("quiet")->lastChannel, ch);
  // A group whose entry did not load falls back to the name as a file: nothing.
  EXPECT_EQ(audio->PlaySoundEvent("gone", 1.0f), 0u);
  // With every channel busy a group's sound is dropped; its name is not read as a file.
  fake->full = true;
  // Earlier lines may already hold the word searched for, so the log is emptied to leave only what
  // the next play writes.
  LogLines().clear();
  EXPECT_EQ(audio->PlaySoundEvent("quiet", 1.0f), 0u);
  EXPECT_FALSE(Logged("quiet")) << "a busy mixer is no missing file";
  fake->full = false;
  // An unknown group gets a result of its own, which lets a caller tell it from a group that
  // dropped its sound.
  EXPECT_EQ(bank->Play("no such group"), audio::AudioSet::kNotServed);
}

// The pick has a generator of its own, seeded from the program's start seed: which sounds a
// run played leaves the game's random stream alone, and a fixed seed repeats the picks.
TEST_F(AudioTest, RandomPickSpreadsEvenlyOverAGroupAndDrawsNothingFromTheGamesStream) {
  for (const char* f : {"x", "y", "z"}) WriteSound(std::string("sounds/") + f + ".wav");
  Write("sounds/soundbank.lua", R"(SoundBank = {
  { Name = "rnd", Filename = "sounds/x.wav" }, { Name = "rnd", Filename = "sounds/y.wav" },
  { Name = "rnd", Filename = "sounds/z.wav" } })");
  // The seed is fixed before any backend exists, and both runs below create theirs under it, so
  // both start from the same seed.
  num::FixStartSeed(1234);
  auto picks = [this]() {
    // Each backend has a device of its own, which numbers the samples in bank order.
    auto audio = MakeBackend("sounds/soundbank.lua");
    std::vector<uint32_t> out;
    for (int i = 0; i < 3000; ++i) {
      const audio::Handle ch = audio->PlaySoundEvent("rnd", 1.0f);
      EXPECT_NE(ch, 0u);
      if (ch == 0) break;
      out.push_back(fake->Find(ch)->sample);
      // Ending each channel at once keeps 3000 plays from piling up on the device, where a full
      // mixer would drop sounds and cut the run short.
      fake->Finish(ch);
    }
    return out;
  };
  std::srand(99);
  const std::vector<uint32_t> first = picks();
  // This is the first number after srand(99) only if the plays drew none. Seeding with 99 again
  // gives the number to compare with.
  const int next = std::rand();
  std::srand(99);
  EXPECT_EQ(std::rand(), next) << "the plays drew from the game's rand()";
  // A different rand() seed before the second run shows that the picks do not depend on that
  // stream either.
  std::srand(7);
  EXPECT_EQ(picks(), first) << "the same start seed, the same sounds";
  // The fixed seed is program-wide state, so it is released for the tests that follow.
  num::UnfixStartSeed();

  ASSERT_EQ(first.size(), 3000u);
  std::map<uint32_t, int> counts;
  for (uint32_t e : first) ++counts[e];
  ASSERT_EQ(counts.size(), 3u);
  // 3000 picks over three sounds average 1000 each, with a standard deviation of about 26, so 120
  // leaves wide room. With the seed fixed, the counts do not vary between runs.
  for (const auto& c : counts) EXPECT_NEAR(c.second, 1000, 120);
}

// The two files fail in different ways: the bank has unclosed braces and does not parse, while the
// segment file was never written. The bank object exists all the same, so callers get an empty
// bank and not null.
TEST_F(AudioTest, BankOrSegmentFilesThatDoNotRunAreLoggedAndLeaveThemEmpty) {
  Write("sounds/soundbank.lua", "SoundBank = { { Name = 'a' ");
  auto audio = MakeBackend("sounds/soundbank.lua");
  EXPECT_TRUE(Logged("Unable to load audio-set sounds/soundbank.lua!"));
  EXPECT_TRUE(Logged("Unable to load audio segment file sounds/segments.lua!"));
  ASSERT_NE(audio->GetSoundBank(), nullptr);
  EXPECT_EQ(audio->GetSoundBank()->Count(), 0u);
  EXPECT_EQ(audio->GetSegmentCount(), 0u);
}

// Adds a segment file and a ready backend to the base fixture. One segment uses a sample and the
// other a module, so both ways of playing music are covered.
class SegmentTest : public AudioTest {
 protected:
  void SetUp() override {
    // The base goes first: it creates the sounds folder these files are written to and makes it
    // reachable from the working directory.
    AudioTest::SetUp();
    WriteSound("sounds/calm.ogg");
    Write("sounds/groove.mod", "M.K. module");
    Write("sounds/segments.lua", R"(
AudioSegments = {
  { Name = "calm", File = "sounds/calm.ogg", Bias = 0.5, Order = 2, Row = 16 },
  { Name = "groove", File = "sounds/groove.mod" },
  { Name = "CALM", File = "sounds/other.ogg" },
  "skip me",
}
)");
    // The segment file is read during Init, so it has to be on disk by now. It loads even though
    // no bank is named.
    audio = MakeBackend();
  }
  // Members are destroyed after TearDown, so this backend is still alive when the folder is
  // removed and the log hook cleared.
  std::unique_ptr<audio::BassAudio> audio;
};

// Of the four values two remain: "CALM" repeats "calm" in another case and is dropped with its
// other.ogg, and the string is no table. Fields left out get defaults, a bias of 1 and an order of
// 0.
TEST_F(SegmentTest, SegmentsLoadWithTheirFieldsAndTheFirstOfANameWins) {
  EXPECT_EQ(audio->GetSegmentCount(), 2u);
  const audio::MusicSegments* calm = audio->FindSegment("calm");
  ASSERT_NE(calm, nullptr);
  EXPECT_EQ(calm->File, "sounds/calm.ogg");
  EXPECT_FLOAT_EQ(calm->Bias, 0.5f);
  EXPECT_EQ(calm->Order, 2);
  EXPECT_EQ(calm->Row, 16);
  const audio::MusicSegments* groove = audio->FindSegment("GROOVE");
  ASSERT_NE(groove, nullptr);
  EXPECT_FLOAT_EQ(groove->Bias, 1.0f);
  EXPECT_EQ(groove->Order, 0);
}

TEST_F(SegmentTest, PlayingTheCurrentSegmentAgainKeepsItButAStoppedOneRestarts) {
  audio->PlaySegment("calm");
  const audio::Handle first = audio->GetMusicChannel();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(fake->Find(first)->volume, 35) << "music volume 70 x bias 0.5";
  EXPECT_EQ(audio->GetCurrentSegmentName(), "calm");
  audio->PlaySegment("Calm");
  EXPECT_EQ(audio->GetMusicChannel(), first);
  EXPECT_EQ(fake->played.size(), 1u);

  // Having the same name is not enough to skip a start: the segment must also still be playing.
  audio->StopAll();
  audio->PlaySegment("calm");
  EXPECT_NE(audio->GetMusicChannel(), 0u) << "a stopped segment can be started again";
  EXPECT_TRUE(audio->IsChannelActive(audio->GetMusicChannel()));

  audio->PlaySegment("groove");
  EXPECT_EQ(audio->GetCurrentSegmentName(), "groove");
  EXPECT_TRUE(audio->IsChannelActive(audio->GetMusicChannel()));
  // An unknown name leaves the current segment's name as it was.
  audio->PlaySegment("nope");
  EXPECT_EQ(audio->GetCurrentSegmentName(), "groove");
}

// Segments obey the same limit as other music, so volume 5 starts nothing. The refusal is not
// remembered as a failure, and the same call works once the volume is 50.
TEST_F(SegmentTest, ASegmentThatCannotStartIsNotRecordedAsCurrent) {
  audio->SetMusicVolume(5);
  audio->PlaySegment("calm");
  EXPECT_EQ(audio->GetCurrentSegmentName(), "");
  EXPECT_EQ(fake->PlayingCount(), 0);
  audio->SetMusicVolume(50);
  audio->PlaySegment("calm");
  EXPECT_EQ(audio->GetCurrentSegmentName(), "calm") << "once the volume allows it, the segment plays";
  EXPECT_TRUE(audio->IsChannelActive(audio->GetMusicChannel()));
}

}  // namespace
}  // namespace audio_test
