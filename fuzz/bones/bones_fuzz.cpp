// Fuzz target: bytes starting with "bpib" go to the binary animation reader, anything else
// is run as a script animation. Whatever loads must hold together and survive the write-back:
// written, read again and written again, it gives the same bytes while its numbers stay in the
// range the format keeps exactly, and the same layout beyond it.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/anim/bones/biped_animation.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "fuzz/support/quiet_log.h"

namespace {

// The file holds numbers times 1000, read back times the float 0.001: below 8192 in
// magnitude a value written, read and written again gives the same integer; above it the
// float arithmetic may move it by its last place at every round trip.
bool WithinExactRange(const bones::BipedAnimation& animation) {
  auto small = [](float v) { return std::fabs(v) < 8192.0f; };
  if (!small(animation.Duration) || !small(animation.Min.x) || !small(animation.Min.y) || !small(animation.Max.x) ||
      !small(animation.Max.y))
    return false;
  for (const bones::BipedBone& bone : animation.Bones) {
    if (!small(bone.Height) || !small(bone.SortL) || !small(bone.SortR)) return false;
    for (const bones::BipedKey& key : bone.Keys)
      if (!small(key.x) || !small(key.y) || !small(key.Rot)) return false;
  }
  return true;
}

void CheckAndRoundTrip(const bones::BipedAnimation& animation) {
  for (const bones::BipedBone& bone : animation.Bones)
    if (bone.KeyCount != animation.FrameCount || bone.Keys.size() != static_cast<size_t>(bone.KeyCount))
      __builtin_trap();
  if (animation.BoneCount != static_cast<int32_t>(animation.Bones.size())) __builtin_trap();
  const std::string first = bones::binary::Write(animation);
  bones::BipedAnimation again;
  std::string error;
  if (!bones::binary::Read(reinterpret_cast<const uint8_t*>(first.data()), first.size(), again, error))
    __builtin_trap();
  if (again.FrameCount != animation.FrameCount || again.BoneCount != animation.BoneCount) __builtin_trap();
  const std::string second = bones::binary::Write(again);
  if (second.size() != first.size()) __builtin_trap();
  if (second != first && WithinExactRange(again)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz_support::SilenceLog(), true);
  (void)quiet;
  if (size >= 4 && std::memcmp(data, "bpib", 4) == 0) {
    bones::BipedAnimation animation;
    std::string error;
    if (bones::binary::Read(data, size, animation, error)) CheckAndRoundTrip(animation);
    return 0;
  }
  // In the folder the environment names (TMPDIR); none usable means no run.
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    return (folder / ("velandra_bones_fuzz_" + std::to_string(::getpid()) + ".sbp")).string();
  }();
  if (path.empty()) return 0;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  bones::BipedAnimationSet set;
  set.LoadScript(path);
  std::remove(path.c_str());
  for (const auto& entry : set)
    if (entry.second) CheckAndRoundTrip(*entry.second);
  return 0;
}
