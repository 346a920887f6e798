// The bone-animation library: script and binary readers, the binary writer and the load order.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/bones_lua.h"
#include "engine/script/scripthelper.h"
#include "tests/engine/anim/bones/bones_fixture.h"
#include "tests/support/read_only_folder.h"

namespace bones_test {
namespace {

using bones::BipedAnimation;
using bones::BipedAnimationSet;
namespace binary = bones::binary;

// Two bones with 10 and 12 frames, one bone without frames, one entry that is no table.
const char* const kUneven = R"(
AnimationData = {
  { Name = "arm", Height = 384, DefaultImg = "anim/arm.png", DefaultsortL = 2, GameData = "x",
    Frames = { { Pos = { 512, 384 }, Rot = 10 }, { Pos = { 0, 0 }, Rot = 20, Visible = false },
               {}, {}, {}, {}, {}, {}, {}, { Pos = { -100, 768 }, Rot = 90 } } },
  { Name = "leg", DefaultsortL = 1, DefaultsortR = 5,
    Frames = { {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, { Pos = { 10, 20 }, Rot = -45 } } },
  { Name = "tail", DefaultImg = "anim/tail.png" },
  7,
}
)";

// Builds a file header of nine values, 36 bytes, each value stored lowest byte first. The cast to
// unsigned comes before the shift, so a negative count keeps its bit pattern: -1 gives four bytes
// of FF, 4 gives 04 00 00 00.
std::string Header(int32_t magic, int32_t version, int32_t frames, int32_t bones) {
  std::string out;
  for (int32_t v : {magic, version, 1000, 0, 0, 0, 0, frames, bones})
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF));
  return out;
}

// Fixed-point values are thousandths: 0.0125 scales to 12.5 and is cut to 12, its negative to -12.
// NaN must give 0, and values too large for 32 bits must stop at the nearest limit. The sweep
// covers -200.0 to 200.0, because the float nearest n / 1000 may lie just under it, and a plain
// cut of the product could then write n - 1.
TEST_F(BonesTest, FixedPointTruncatesTowardZeroAndSurvivesRepeatedRewrites) {
  struct Case {
    float value;
    int32_t fixed;
  } cases[] = {
      {0.0125f, 12},      {-0.0125f, -12},    {1.0f, 1000}, {0.0009f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e30f, INT32_MAX}, {-1e30f, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(binary::ToFixed(c.value), c.fixed) << c.value;
  EXPECT_FLOAT_EQ(binary::FromFixed(12), 0.012f);
  // Every start writes the library back: a value read from a file must write as the same integer.
  for (int32_t n = -200000; n <= 200000; ++n) ASSERT_EQ(binary::ToFixed(binary::FromFixed(n)), n);
}

TEST_F(BonesTest, ScriptFormConvertsUnitsAndDefaults) {
  WriteFile("anim/Uneven.sbp", kUneven);
  BipedAnimationSet set;
  int steps = 0;
  // The hook refers to a local, so nothing may load after the test body while it is set; the
  // fixture's TearDown removes it.
  LoadProgress::SetHook([&] { ++steps; });
  set.LoadScript("anim/Uneven.sbp");
  const BipedAnimation* a = set.Find("uneven");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(steps, 1);
  EXPECT_STREQ(a->Name, "Uneven");
  EXPECT_STREQ(a->File, "anim/Uneven.sbp");
  ASSERT_EQ(a->BoneCount, 4);
  // The longest bone, leg with 12 keys, sets the frame count; at 30 frames a second that makes 0.4
  // seconds.
  EXPECT_EQ(a->FrameCount, 12);
  EXPECT_FLOAT_EQ(a->Duration, 12.0f * (1.0f / 30.0f));

  const bones::BipedBone& arm = a->Bones[0];
  // The hash ignores case: "arm" in the script must hash like "ARM".
  EXPECT_EQ(arm.Hash, num::HashString("ARM", true));
  EXPECT_FLOAT_EQ(arm.Height, 0.5f);
  EXPECT_STREQ(arm.DefaultImg, "anim/arm.png");
  EXPECT_STREQ(arm.GameData, "x");
  EXPECT_FLOAT_EQ(arm.SortL, 2.0f);
  EXPECT_FLOAT_EQ(arm.SortR, 2.0f);  // "DefaultsortR" missing: the left key
  // Pos (512, 384) on 1024 x 768: x = 0.5 * 0.75, y = 0.5.
  EXPECT_FLOAT_EQ(arm.Keys[0].x, 0.375f);
  EXPECT_FLOAT_EQ(arm.Keys[0].y, 0.5f);
  EXPECT_FLOAT_EQ(arm.Keys[0].Rot, 10.0f);
  // Bit 0 is visibility, and a key that leaves out Visible counts as shown.
  EXPECT_EQ(arm.Keys[0].Flags, 1u);
  EXPECT_EQ(arm.Keys[1].Flags, 0u);
  EXPECT_EQ(arm.Keys[2].Flags, 1u);  // an empty key table is visible at the origin
  // The 10-key bone repeats its keys up to the 12 frames.
  ASSERT_EQ(arm.KeyCount, 12);
  // Key 10 repeats key 0 and key 11 repeats key 1, whose Visible = false comes along.
  EXPECT_FLOAT_EQ(arm.Keys[10].x, arm.Keys[0].x);
  EXPECT_EQ(arm.Keys[11].Flags, 0u);

  EXPECT_FLOAT_EQ(a->Bones[1].SortR, 5.0f);
  EXPECT_FLOAT_EQ(a->Bones[1].Keys[11].Rot, -45.0f);
  // The bone without frames stays, hidden in every frame; the non-table entry is an empty bone.
  EXPECT_STREQ(a->Bones[2].Name, "tail");
  ASSERT_EQ(a->Bones[2].KeyCount, 12);
  for (const bones::BipedKey& k : a->Bones[2].Keys) EXPECT_EQ(k.Flags, 0u);
  EXPECT_STREQ(a->Bones[3].Name, "");
  // Only tail is reported; the entry 7 becomes an empty bone without this message, hence the count
  // of one.
  EXPECT_TRUE(log().Contains("Bone tail in animation Uneven has no animations!"));
  EXPECT_EQ(log().Count("has no animations!"), 1);

  // The box takes in every key read from a table (the origin included), not the padding.
  EXPECT_FLOAT_EQ(a->Min.x, -100.0f / 1024.0f * 0.75f);
  EXPECT_FLOAT_EQ(a->Min.y, 0.0f);
  EXPECT_FLOAT_EQ(a->Max.x, 0.375f);
  EXPECT_FLOAT_EQ(a->Max.y, 1.0f);

  // Held names are skipped without a message.
  log().Clear();
  // No file was written at this path. The name without folder and extension is already held, so
  // the load has to end there.
  set.LoadScript("bganim/uneven.sbp");
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(BonesTest, LongTextFieldsKeepTheirLastCharacters) {
  const std::string name(70, 'a');
  // The script's name has 70 characters, 69 times a and a Z; the field keeps the last 63 of them.
  const std::string tail = std::string(62, 'a') + "Z";
  WriteFile("anim/long.sbp", "AnimationData = { { Name = '" + name.substr(0, 69) + "Z', Frames = { {} } } }");
  BipedAnimationSet set;
  set.LoadScript("anim/long.sbp");
  ASSERT_NE(set.Find("long"), nullptr);
  EXPECT_EQ(std::string(set.Find("long")->Bones[0].Name), tail);
  // The hash is taken from the 63 kept characters, not from the 70 in the script.
  EXPECT_EQ(set.Find("long")->Bones[0].Hash, num::HashString(tail, true));
}

TEST_F(BonesTest, BrokenScriptsAddNothing) {
  // The first two cases fail while the script is parsed or run; the last two run through but leave
  // no AnimationData table, which has a message of its own.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {{"AnimationData = {", "Unable to load biped data anim/bad.sbp!"},
               {"error('boom')", "Unable to load biped data anim/bad.sbp!"},
               {"Other = {}", "sets no AnimationData table"},
               {"AnimationData = 5", "sets no AnimationData table"}};
  for (const Case& c : cases) {
    WriteFile("anim/bad.sbp", c.text);
    // Neighbouring cases share a message, so one left over from the case before would hide a
    // missing one.
    log().Clear();
    BipedAnimationSet set;
    set.LoadScript("anim/bad.sbp");
    EXPECT_EQ(set.Count(), 0u) << c.text;
    EXPECT_TRUE(log().Contains(c.message)) << c.text << "\n" << log().All();
  }
  BipedAnimationSet set;
  set.LoadScript("anim/missing.sbp");
  EXPECT_EQ(set.Count(), 0u);
}

// The start-up writes every animation back: what it writes must read back as the same
// animation, uneven bones and bones without frames included, and write the same bytes again.
TEST_F(BonesTest, WrittenBinaryReadsBackEqualAndIsStable) {
  WriteFile("anim/Uneven.sbp", kUneven);
  BipedAnimationSet scripts;
  scripts.LoadScript("anim/Uneven.sbp");
  const BipedAnimation* original = scripts.Find("uneven");
  ASSERT_NE(original, nullptr);
  // The binary file goes beside the script, under the lower-case name with the other extension.
  ASSERT_TRUE(scripts.SaveBinary(*original));
  ASSERT_TRUE(Exists("anim/uneven.bpp"));
  const std::string first = ReadFile("anim/uneven.bpp");
  // Four bones of 140 bytes, each with 12 keys of 16 bytes, follow the 36 header bytes: 36 + 4 *
  // 332 = 1364. The bone without frames and the empty one take full space too.
  EXPECT_EQ(first.size(), 36u + 4u * (140u + 12u * 16u));

  for (int cycle = 0; cycle < 3; ++cycle) {
    // A fresh set each time, as a held name would not be loaded again. From the second cycle on it
    // reads what the cycle before wrote.
    BipedAnimationSet set;
    set.LoadBinary("anim/uneven.bpp");
    const BipedAnimation* read = set.Find("uneven");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->BoneCount, original->BoneCount);
    EXPECT_EQ(read->FrameCount, original->FrameCount);
    // Cutting to thousandths loses less than 0.001, so the duration and the positions are compared
    // within that.
    EXPECT_NEAR(read->Duration, original->Duration, 0.001f);
    for (int b = 0; b < read->BoneCount; ++b) {
      const bones::BipedBone& r = read->Bones[static_cast<size_t>(b)];
      const bones::BipedBone& o = original->Bones[static_cast<size_t>(b)];
      EXPECT_STREQ(r.Name, o.Name);
      EXPECT_EQ(r.Hash, o.Hash);
      EXPECT_STREQ(r.DefaultImg, o.DefaultImg);
      EXPECT_EQ(r.SortR, o.SortR);
      ASSERT_EQ(r.KeyCount, o.KeyCount) << o.Name;
      for (int k = 0; k < r.KeyCount; ++k) {
        EXPECT_NEAR(r.Keys[static_cast<size_t>(k)].x, o.Keys[static_cast<size_t>(k)].x, 0.001f);
        EXPECT_NEAR(r.Keys[static_cast<size_t>(k)].y, o.Keys[static_cast<size_t>(k)].y, 0.001f);
        EXPECT_EQ(r.Keys[static_cast<size_t>(k)].Flags, o.Keys[static_cast<size_t>(k)].Flags);
      }
    }
    ASSERT_TRUE(set.SaveBinary(*read));
    // Only the first write may lose precision; after it the values are whole thousandths and must
    // give the same bytes again.
    EXPECT_EQ(ReadFile("anim/uneven.bpp"), first) << "cycle " << cycle;
  }
}

TEST_F(BonesTest, CorruptBinaryFilesAddNothing) {
  const int32_t magic = static_cast<int32_t>(binary::kMagic);
  // One bone with two keys, all zero: 36 + 140 + 2 * 16 = 208 bytes. The "short keys" case drops
  // just the last byte.
  std::string valid = Header(magic, 4, 2, 1) + std::string(140 + 2 * 16, '\0');
  // The huge counts would overflow a 32-bit size: 2147483647 bones of 140 + 16 bytes each. They
  // must be measured against the file's length without such a wrap. Negative counts are refused by
  // themselves, even -5 frames with no bones, where the key data would come to zero bytes.
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"bad magic", Header(0x12345678, 4, 0, 0), "+Animation file has invalid magic or version ID"},
      {"version 3", Header(magic, 3, 0, 0), "+Animation file has invalid magic or version ID"},
      {"short header", Header(magic, 4, 0, 0).substr(0, 20), "shorter than its header"},
      {"short keys", valid.substr(0, valid.size() - 1), "shorter than its bone and frame counts"},
      {"huge bones", Header(magic, 4, 1, INT32_MAX), "shorter than its bone and frame counts"},
      {"huge frames", Header(magic, 4, INT32_MAX, 2), "shorter than its bone and frame counts"},
      {"negative bones", Header(magic, 4, 1, -1), "negative frame or bone count"},
      {"negative frames", Header(magic, 4, -5, 0), "negative frame or bone count"},
  };
  for (const Case& c : cases) {
    WriteFile("anim/broken.bpp", c.bytes);
    log().Clear();
    BipedAnimationSet set;
    set.LoadBinary("anim/broken.bpp");
    EXPECT_EQ(set.Count(), 0u) << c.label;
    EXPECT_TRUE(log().Contains(c.message)) << c.label << "\n" << log().All();
  }
  // The undamaged bytes must load, or the cases above could be failing through the common layout
  // instead of their own damage.
  WriteFile("anim/ok.bpp", valid);
  BipedAnimationSet set;
  set.LoadBinary("anim/ok.bpp");
  EXPECT_EQ(set.Count(), 1u);
  set.LoadBinary("anim/nothing.bpp");
  EXPECT_TRUE(log().Contains("+Unable to load Animation anim/nothing.bpp!"));
}

// A file laid out by another tool (see fixtures/README.md) reads as its bytes say and writes back
// byte for byte.
TEST_F(BonesTest, ReadsABinaryFileMadeElsewhere) {
  // The test runs in a temporary folder, so the fixture is found through the source directory. If
  // it cannot be opened, the bytes are empty and the ASSERT on Find stops the test.
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/tests/engine/anim/bones/fixtures/python_two_bones.bpp",
                   std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WriteFile("bganim/Gull.bpp", bytes);
  BipedAnimationSet set;
  set.LoadBinary("bganim/Gull.bpp");
  const BipedAnimation* a = set.Find("gull");
  ASSERT_NE(a, nullptr) << log().All();
  EXPECT_FLOAT_EQ(a->Duration, 0.533f);
  EXPECT_FLOAT_EQ(a->Min.y, -0.12f);
  EXPECT_EQ(a->FrameCount, 3);
  ASSERT_EQ(a->BoneCount, 2);
  EXPECT_STREQ(a->Bones[0].DefaultImg, "anim/body.png");
  EXPECT_EQ(a->Bones[1].Hash, num::HashString("WING", true));
  EXPECT_FLOAT_EQ(a->Bones[1].SortR, -1.0f);
  EXPECT_FLOAT_EQ(a->Bones[0].Keys[1].Rot, -15.5f);
  // Stored as -1, the smallest step below zero; it must not turn into 0 on the way back to bytes.
  EXPECT_FLOAT_EQ(a->Bones[1].Keys[2].Rot, -0.001f);
  EXPECT_EQ(a->Bones[0].Keys[2].Flags, 0u);
  EXPECT_EQ(a->Bones[1].Keys[1].Flags, 3u);  // bits beyond visibility are kept
  EXPECT_EQ(binary::Write(*a), bytes);
}

TEST_F(BonesTest, LoadAllPrefersBinaryAndWritesNothing) {
  // walk.bpp holds one bone; walk.sbp would give two: the binary one wins and the script never runs.
  BipedAnimationSet maker;
  // Made in a folder apart, so that anim and bganim hold just the files placed there below.
  WriteFile("make/walk.sbp", "AnimationData = { { Name = 'body', Frames = { { Rot = 5 } } } }");
  maker.LoadScript("make/walk.sbp");
  ASSERT_TRUE(maker.SaveBinary(*maker.Find("walk")));
  const std::string walkBytes = ReadFile("make/walk.bpp");
  WriteFile("anim/walk.bpp", walkBytes);
  WriteFile("anim/walk.sbp", "ran = true AnimationData = { { Name = 'a', Frames = { {} } }, { Name = 'b' } }");
  WriteFile("bganim/Bird.sbp", "AnimationData = { { Name = 'wing', Frames = { {}, {} } } }");
  // The same bytes as walk under another name: an animation is named after its file, not its
  // contents.
  WriteFile("bganim/fish.bpp", walkBytes);

  BipedAnimationSet set;
  int steps = 0;
  LoadProgress::SetHook([&] { ++steps; });
  set.LoadAll();
  ASSERT_NE(set.Find("walk"), nullptr);
  EXPECT_EQ(set.Find("walk")->BoneCount, 1);
  EXPECT_STREQ(set.Find("walk")->File, "anim/walk.bpp");
  ASSERT_NE(set.Find("bird"), nullptr);
  EXPECT_NE(set.Find("fish"), nullptr);
  // walk.bpp, fish.bpp and Bird.sbp count one step each; walk.sbp is skipped and adds none.
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(ReadFile("anim/walk.bpp"), walkBytes);
  EXPECT_FALSE(Exists("bganim/bird.bpp")) << "a load writes nothing beside the game";

  // A second run: one "already exists" per binary file, nothing changes.
  const BipedAnimation* walk = set.Find("walk");
  log().Clear();
  set.LoadAll();
  // walk.bpp and fish.bpp are reported; the two scripts are passed over in silence, as held names
  // are in LoadScript.
  EXPECT_EQ(log().Count("already exists!"), 2);
  EXPECT_EQ(log().Count("+Animation walk already exists!"), 1);
  // The address must stay the same too, since callers may still hold the pointer, as this test
  // does.
  EXPECT_EQ(set.Find("walk"), walk);
  EXPECT_EQ(set.Count(), 3u);

  // Once converted, the next start reads bird from its binary file.
  set.ExportAllToBinary();
  BipedAnimationSet next;
  next.LoadAll();
  ASSERT_NE(next.Find("bird"), nullptr);
  // The exported file now wins over Bird.sbp, which is still there.
  EXPECT_STREQ(next.Find("bird")->File, "bganim/bird.bpp");
  EXPECT_EQ(next.Find("bird")->FrameCount, 2);
}

TEST_F(BonesTest, FailedWriteIsLoggedAndLeavesTheOldFile) {
  WriteFile("anim/walk.sbp", "AnimationData = { { Name = 'body', Frames = { {} } } }");
  // LoadScript does not need this file to be a valid animation; it is there to show that a failed
  // save leaves it whole.
  WriteFile("anim/walk.bpp", "old bytes");
  BipedAnimationSet set;
  set.LoadScript("anim/walk.sbp");
  ASSERT_NE(set.Find("walk"), nullptr);
  {
    testing_support::ReadOnlyFolder readOnly((dir() / "anim").string());
    // The refused save proves something only while the folder really cannot be written, so the
    // test stops otherwise.
    ASSERT_TRUE(readOnly.Holds());
    EXPECT_FALSE(set.SaveBinary(*set.Find("walk")));
  }
  EXPECT_TRUE(log().Contains("Unable to open file anim/walk.bpp for exporting animation walk"));
  EXPECT_EQ(ReadFile("anim/walk.bpp"), "old bytes");
}

TEST_F(BonesTest, ConvertAnimationsScriptGlobalWritesBinaryFiles) {
  WriteFile("anim/Hop.sbp", "AnimationData = { { Name = 'leg', Frames = { {}, {} } } }");
  script::StatePtr state = script::CreateState();
  ASSERT_TRUE(state);
  bones::RegisterBonesLua(state->GetCState());
  std::string error;
  ASSERT_EQ(state->RunString("ConvertAnimations()", &error), luakit::RunResult::Ok) << error;
  // Nothing was loaded beforehand, so the call has to fill the shared library itself before it
  // writes. That library outlives the test, and hop stays in it.
  EXPECT_NE(bones::GetBipedAnimations().Find("hop"), nullptr);
  EXPECT_TRUE(Exists("anim/hop.bpp"));
}

}  // namespace
}  // namespace bones_test
