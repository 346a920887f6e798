// Bone animations ("bipeds"): the data of one animation, the process-wide library that holds
// them by name, and the two file forms, Lua data (".sbp") and compact binary (".bpp").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"

namespace bones {

constexpr int32_t kTextFieldSize = 64;

// Stores text in a 64-byte field: at most 63 characters, the last ones when the text is longer.
void SetTextField(char (&field)[kTextFieldSize], std::string_view text);

// One frame of one bone; the same 16 bytes in memory and in the binary form.
struct BipedKey {
  float x = 0.0f;      // fractions of the screen width times (height / width)
  float y = 0.0f;      // fractions of the screen height, growing downward
  float Rot = 0.0f;    // degrees; 0 points up the screen
  uint32_t Flags = 0;  // bit 0: visible in this frame
};
static_assert(sizeof(BipedKey) == 16, "BipedKey is 16 bytes");

struct BipedBone {
  uint32_t Hash = 0;  // num::HashString of Name, ignoring case
  char Name[kTextFieldSize] = {};
  float Height = 0.0f;  // fractions of the screen height; debug drawing only
  char DefaultImg[kTextFieldSize] = {};
  float SortL = 0.0f;
  float SortR = 0.0f;
  std::vector<BipedKey> Keys;
  int32_t KeyCount = 0;
  char GameData[kTextFieldSize] = {};
};

// Every bone of an animation that the loaders make holds FrameCount keys, so a bone's key
// index and the animation's frame index wrap together and the binary form reads back what
// it was written from.
struct BipedAnimation {
  char Name[kTextFieldSize] = {};
  char File[kTextFieldSize] = {};
  std::vector<BipedBone> Bones;
  int32_t BoneCount = 0;
  float Duration = 0.0f;
  int32_t FrameCount = 0;
  math::Vec2 Min;
  math::Vec2 Max;
};

// The binary form, for the library and for tools and tests that check files.
namespace binary {
constexpr uint32_t kMagic = 0x62697062u;  // "bpib"
constexpr int32_t kVersion = 4;
constexpr int32_t kHeaderSize = 36;
constexpr int32_t kBoneRecordSize = 140;
constexpr int32_t kKeySize = 16;

// Float to the file's fixed point: times 1000 in float arithmetic, truncated toward zero.
// NaN becomes 0 and values beyond the 32-bit range stop at its ends.
int32_t ToFixed(float value);
float FromFixed(int32_t value);

// The whole file: header, then each bone's record and exactly FrameCount keys (a bone with
// fewer keys repeats them; one without keys gets hidden zero keys).
std::string Write(const BipedAnimation& animation);
// Reads a whole file into out (Name and File left to the caller). False with the reason in
// error, out unspecified, when the magic, version or counts do not fit the bytes.
bool Read(const uint8_t* data, size_t size, BipedAnimation& out, std::string& error);
}  // namespace binary

class BipedAnimationSet : public num::NamedSet<BipedAnimation> {
 public:
  BipedAnimationSet() : num::NamedSet<BipedAnimation>(true, true) {}

  // Every animation of "anim" and "bganim": binary files, then script files whose names are
  // not held yet.
  void LoadAll();
  void LoadBinary(const std::string& path);
  void LoadScript(const std::string& path);
  // False (logged, nothing on disk changed) when the file cannot be written.
  bool SaveBinary(const BipedAnimation& animation);
  void SaveAllBinary();
  void ExportAllToBinary();
  // The binary file path of an animation: its File without extension, lower-cased, + ".bpp".
  static std::string BinaryPath(const BipedAnimation& animation);

 private:
  // Adds after the loading-bar step; deletes the animation when the name is taken.
  void AddLoaded(BipedAnimation* animation);
};

// The process-wide library; the first call makes it and runs LoadAll.
BipedAnimationSet& GetBipedAnimations();

}  // namespace bones
