// Bone animation library: the binary and script readers, the binary writer and the loading order.
#include "engine/anim/bones/biped_animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/frame/load_progress.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/vfs/atomic_file.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "engine/script/file_list.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace bones {

namespace {

// Script animations run at 30 frames a second.
constexpr float kScriptFrameTime = 1.0f / 30.0f;

// The length is bounded by the array, so a field filled to its last byte without a terminator is
// still read correctly.
std::string FieldText(const char (&field)[kTextFieldSize]) {
  return std::string(field, strnlen(field, kTextFieldSize));
}

// Appends the value low byte first whatever the machine's byte order: 1000 (0x3E8) becomes E8 03
// 00 00. GetInt is the inverse.
void PutInt(std::string& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  out.append(bytes, 4);
}

// Copies at most 63 of the 64 bytes into a zeroed buffer, so the written field is terminated and
// nothing after the text's end leaks into the file.
void PutField(std::string& out, const char (&field)[kTextFieldSize]) {
  char bytes[kTextFieldSize] = {};
  std::memcpy(bytes, field, strnlen(field, kTextFieldSize - 1));
  out.append(bytes, kTextFieldSize);
}

// The bytes are widened to unsigned before shifting, since shifting a set top bit into a signed
// int's sign is best avoided.
int32_t GetInt(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The source need not be terminated; if all 64 bytes are text, SetTextField keeps the last 63.
void GetField(const uint8_t* p, char (&field)[kTextFieldSize]) {
  const char* text = reinterpret_cast<const char*>(p);
  SetTextField(field, std::string_view(text, strnlen(text, kTextFieldSize)));
}

// The hash is taken from the stored field, after any shortening, so it equals the one binary::Read
// computes from the same name.
void SetBoneName(BipedBone& bone, std::string_view name) {
  SetTextField(bone.Name, name);
  bone.Hash = num::HashString(bone.Name, true);
}

// Brings every bone to the animation's frame count: a shorter bone repeats its keys, a bone
// without keys gets hidden ones. Without this the binary form could not hold the bone.
void EvenKeyCounts(BipedAnimation& animation) {
  for (BipedBone& bone : animation.Bones) {
    const size_t have = bone.Keys.size();
    bone.Keys.resize(static_cast<size_t>(animation.FrameCount));
    // Sources wrap within the original keys: with 3 keys and 8 frames, slots 3 to 7 get keys 0, 1,
    // 2, 0, 1.
    if (have > 0)
      for (size_t k = have; k < bone.Keys.size(); ++k) bone.Keys[k] = bone.Keys[k % have];
    bone.KeyCount = animation.FrameCount;
  }
}

}  // namespace

// Text that is too long loses its front, not its end: of 70 characters the last 63 stay, which
// keeps the file name of a long path. The field is cleared before the copy, so text must not point
// into the field itself.
void SetTextField(char (&field)[kTextFieldSize], std::string_view text) {
  if (text.size() > static_cast<size_t>(kTextFieldSize - 1)) text = text.substr(text.size() - (kTextFieldSize - 1));
  std::memset(field, 0, kTextFieldSize);
  std::memcpy(field, text.data(), text.size());
}

namespace binary {

// Stores thousandths, cut toward zero: 1.2345 becomes 1234. Values out of range are clamped,
// because converting them to int32_t would be undefined.
int32_t ToFixed(float value) {
  const float scaled = value * 1000.0f;
  // Only NaN differs from itself; it is stored as 0.
  if (!(scaled == scaled)) return 0;
  if (scaled >= 2147483648.0f) return INT32_MAX;
  if (scaled <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

float FromFixed(int32_t value) { return static_cast<float>(value) * 0.001f; }

// The layout must match the offsets in Read: nine 4-byte header values, then for each bone a
// 140-byte record followed by its 16-byte keys. Two bones with 10 frames take 36 + 2 * (140 + 160)
// = 636 bytes. The animation's Name and File and the bones' GameData are not written, so they do
// not survive a round trip.
std::string Write(const BipedAnimation& animation) {
  const int32_t frames = std::max(animation.FrameCount, 0);
  std::string out;
  out.reserve(static_cast<size_t>(kHeaderSize) +
              animation.Bones.size() * (kBoneRecordSize + static_cast<size_t>(frames) * kKeySize));
  PutInt(out, static_cast<int32_t>(kMagic));
  PutInt(out, kVersion);
  PutInt(out, ToFixed(animation.Duration));
  PutInt(out, ToFixed(animation.Min.x));
  PutInt(out, ToFixed(animation.Min.y));
  PutInt(out, ToFixed(animation.Max.x));
  PutInt(out, ToFixed(animation.Max.y));
  PutInt(out, frames);
  PutInt(out, static_cast<int32_t>(animation.Bones.size()));
  for (const BipedBone& bone : animation.Bones) {
    PutField(out, bone.Name);
    PutInt(out, ToFixed(bone.Height));
    PutField(out, bone.DefaultImg);
    PutInt(out, ToFixed(bone.SortL));
    PutInt(out, ToFixed(bone.SortR));
    const size_t have = bone.Keys.size();
    for (size_t k = 0; k < static_cast<size_t>(frames); ++k) {
      // Each bone must fill exactly the header's frame count, so a short one repeats its keys and
      // an empty one writes default keys; the animation itself stays unchanged.
      const BipedKey key = have > 0 ? bone.Keys[k % have] : BipedKey();
      PutInt(out, ToFixed(key.x));
      PutInt(out, ToFixed(key.y));
      PutInt(out, ToFixed(key.Rot));
      PutInt(out, static_cast<int32_t>(key.Flags));
    }
  }
  return out;
}

// All checks come before the first write to out, so a failed read leaves it as it was and puts the
// reason in error. LoadBinary puts that text into its log line and compares one of the messages
// word for word, so change both together.
bool Read(const uint8_t* data, size_t size, BipedAnimation& out, std::string& error) {
  if (data == nullptr || size < static_cast<size_t>(kHeaderSize)) {
    error = "shorter than its header";
    return false;
  }
  if (static_cast<uint32_t>(GetInt(data)) != kMagic || GetInt(data + 4) != kVersion) {
    error = "invalid magic or version";
    return false;
  }
  const int32_t frames = GetInt(data + 28);
  const int32_t bones = GetInt(data + 32);
  // Negative counts must go before the casts below, which would turn them into huge unsigned
  // numbers.
  if (frames < 0 || bones < 0) {
    error = "negative frame or bone count";
    return false;
  }
  // Checked in 64 bits against the bytes present before anything is allocated.
  const uint64_t perBone = static_cast<uint64_t>(kBoneRecordSize) + static_cast<uint64_t>(frames) * kKeySize;
  const uint64_t needed = static_cast<uint64_t>(kHeaderSize) + static_cast<uint64_t>(bones) * perBone;
  if (needed > size) {
    error = "shorter than its bone and frame counts say";
    return false;
  }
  out.Duration = FromFixed(GetInt(data + 8));
  out.Min = math::Vec2(FromFixed(GetInt(data + 12)), FromFixed(GetInt(data + 16)));
  out.Max = math::Vec2(FromFixed(GetInt(data + 20)), FromFixed(GetInt(data + 24)));
  out.FrameCount = frames;
  out.BoneCount = bones;
  out.Bones.assign(static_cast<size_t>(bones), BipedBone());
  const uint8_t* p = data + kHeaderSize;
  for (BipedBone& bone : out.Bones) {
    GetField(p, bone.Name);
    // The hash is not in the file; it is recomputed from the name.
    bone.Hash = num::HashString(bone.Name, true);
    bone.Height = FromFixed(GetInt(p + 64));
    GetField(p + 68, bone.DefaultImg);
    bone.SortL = FromFixed(GetInt(p + 132));
    bone.SortR = FromFixed(GetInt(p + 136));
    p += kBoneRecordSize;
    bone.Keys.resize(static_cast<size_t>(frames));
    for (BipedKey& key : bone.Keys) {
      key.x = FromFixed(GetInt(p));
      key.y = FromFixed(GetInt(p + 4));
      key.Rot = FromFixed(GetInt(p + 8));
      key.Flags = static_cast<uint32_t>(GetInt(p + 12));
      p += kKeySize;
    }
    bone.KeyCount = frames;
  }
  return true;
}

}  // namespace binary

// Takes ownership: the set keeps the animation if Add accepts it, otherwise it is deleted here, so
// callers must not use the pointer afterwards. The progress step counts either way.
void BipedAnimationSet::AddLoaded(BipedAnimation* animation) {
  LoadProgress::Step();
  if (!Add(animation->Name, animation)) delete animation;
}

// The key is the path's base name, so files of the same name in different folders collide and the
// first one loaded stays. The check comes before the file is read.
void BipedAnimationSet::LoadBinary(const std::string& path) {
  const std::string name = util::GetBaseName(path);
  if (Find(name)) {
    LOG_ERROR("+Animation " << name << " already exists!");
    return;
  }
  util::FileData file;
  if (!vfs::FileSystem::Instance().LoadFile(path, file)) {
    LOG_ERROR("+Unable to load Animation " << path << "!");
    return;
  }
  auto animation = std::make_unique<BipedAnimation>();
  std::string error;
  // A negative size becomes 0, which Read rejects as shorter than the header, instead of a huge
  // size_t.
  if (!binary::Read(file.buffer, static_cast<size_t>(std::max(file.size, 0)), *animation, error)) {
    if (error == "invalid magic or version")
      LOG_ERROR("+Animation file has invalid magic or version ID");
    else
      LOG_ERROR("+Animation file " << path << " is " << error);
    return;
  }
  // The binary form carries neither name nor path, so both come from the path; BinaryPath later
  // derives the export path from File.
  SetTextField(animation->Name, name);
  SetTextField(animation->File, path);
  AddLoaded(animation.release());
}

// A name already present is skipped without an error, because LoadAll loads the binaries first and
// a script beside its binary is the normal case.
void BipedAnimationSet::LoadScript(const std::string& path) {
  const std::string name = util::GetBaseName(path);
  if (Find(name)) return;
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), path)) {
    LOG_ERROR("Unable to load biped data " << path << "!");
    return;
  }
  const luakit::Object data = script::GetGlobal(state.get(), "AnimationData");
  if (!data.IsTable()) {
    LOG_ERROR("Biped data " << path << " sets no AnimationData table!");
    return;
  }
  auto animation = std::make_unique<BipedAnimation>();
  SetTextField(animation->Name, name);
  SetTextField(animation->File, path);
  // The bounds start inverted so that the first key replaces both. If no bone has a usable key,
  // they stay that way.
  animation->Min = math::Vec2(10000.0f, 10000.0f);
  animation->Max = math::Vec2(-10000.0f, -10000.0f);
  const float invW = g_screenWidth > 0 ? 1.0f / static_cast<float>(g_screenWidth) : 0.0f;
  const float invH = g_screenHeight > 0 ? 1.0f / static_cast<float>(g_screenHeight) : 0.0f;
  const float hOverW = g_screenWidth > 0 ? static_cast<float>(g_screenHeight) * invW : 0.0f;

  const int count = data.GetLength();
  // Sized once before the loop, so the references to bones stay valid. An entry that is not a
  // table still keeps its slot, with an empty name, and the later bones keep their indices.
  animation->Bones.resize(static_cast<size_t>(std::max(count, 0)));
  animation->BoneCount = static_cast<int32_t>(animation->Bones.size());
  int32_t longest = 0;
  for (int i = 1; i <= count; ++i) {
    BipedBone& bone = animation->Bones[static_cast<size_t>(i - 1)];
    const luakit::Object entry = data.GetByIndex(i);
    SetBoneName(bone, entry.IsTable() ? script::GetString(entry, "Name", "") : std::string());
    if (!entry.IsTable()) continue;
    bone.Height = script::GetFloat(entry, "Height", 0.0f) * invH;
    SetTextField(bone.GameData, script::GetString(entry, "GameData", ""));
    SetTextField(bone.DefaultImg, script::GetString(entry, "DefaultImg", ""));
    bone.SortL = script::GetFloat(entry, "DefaultsortL", 0.0f);
    // A script that gives only the left sort value uses it for both sides.
    bone.SortR = script::GetFloat(entry, "DefaultsortR", bone.SortL);
    const luakit::Object frames = script::GetField(entry, "Frames");
    const int keyCount = frames.IsTable() ? frames.GetLength() : 0;
    // The bone stays in the list without keys; EvenKeyCounts fills it with hidden ones at the end.
    if (keyCount <= 0) {
      LOG_WARNING("Bone " << FieldText(bone.Name) << " in animation " << name << " has no animations!");
      continue;
    }
    bone.Keys.resize(static_cast<size_t>(keyCount));
    bone.KeyCount = keyCount;
    for (int k = 1; k <= keyCount; ++k) {
      const luakit::Object frame = frames.GetByIndex(k);
      // A frame that is not a table keeps its default key and its place in time, but does not
      // widen the bounds.
      if (!frame.IsTable()) continue;
      BipedKey& key = bone.Keys[static_cast<size_t>(k - 1)];
      const math::Vec2 pos = script::GetVec2(frame, "Pos", math::Vec2(0.0f, 0.0f));
      // Both axes end up scaled from pixels to screen fractions, x also by height over width. On a
      // 1024 by 768 screen, x = 512 gives 0.5 * 0.75 = 0.375 and y = 384 gives 0.5.
      key.x = pos.x * invW * hOverW;
      key.y = pos.y * invH;
      key.Rot = script::GetFloat(frame, "Rot", 0.0f);
      key.Flags = script::GetBool(frame, "Visible", true) ? 1u : 0u;
      animation->Min.x = std::min(animation->Min.x, key.x);
      animation->Min.y = std::min(animation->Min.y, key.y);
      animation->Max.x = std::max(animation->Max.x, key.x);
      animation->Max.y = std::max(animation->Max.y, key.y);
    }
    longest = std::max(longest, keyCount);
  }
  // The longest bone sets the length: 45 keys last 1.5 seconds. FrameCount must be set before
  // EvenKeyCounts, which stretches the other bones to it.
  animation->FrameCount = longest;
  animation->Duration = static_cast<float>(longest) * kScriptFrameTime;
  EvenKeyCounts(*animation);
  state.reset();
  AddLoaded(animation.release());
}

// Swaps the extension, so anim/walk.sbp is written to anim/walk.bpp beside its script. If nothing
// is left after stripping, the lowercased file name serves as the stem.
std::string BipedAnimationSet::BinaryPath(const BipedAnimation& animation) {
  const std::string file = FieldText(animation.File);
  std::string stem = util::StripExtension(file);
  if (stem.empty()) {
    stem = ToLowerAscii(file);
  }
  return stem + ".bpp";
}

bool BipedAnimationSet::SaveBinary(const BipedAnimation& animation) {
  const std::string path = BinaryPath(animation);
  // Content read from the archive has no folder on disk yet.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A folder that cannot be made is not reported here; the write then fails and logs the path.
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  if (!vfs::WriteFileAtomically(path, binary::Write(animation))) {
    LOG_ERROR("Unable to open file " << path << " for exporting animation " << FieldText(animation.Name));
    return false;
  }
  return true;
}

// One failed save does not stop the rest. The cached listings are dropped afterwards so that later
// searches find the new files.
void BipedAnimationSet::SaveAllBinary() {
  for (const auto& entry : *this)
    if (entry.second) SaveBinary(*entry.second);
  vfs::FileSystem::Instance().ForgetDiskListings();
}

// Animations already in the set are not reloaded from their scripts, but they are saved along with
// the new ones.
void BipedAnimationSet::ExportAllToBinary() {
  script::FileList list;
  list.Build("anim/*.sbp");
  list.Build("bganim/*.sbp");
  for (const auto& entry : list.Entries()) LoadScript(entry.path);
  SaveAllBinary();
}

void BipedAnimationSet::LoadAll() {
  const char* const folders[2] = {"anim", "bganim"};
  // The order decides which form wins: binaries from both folders go in first, and LoadScript then
  // skips each name they supplied.
  for (const char* extension : {"bpp", "sbp"}) {
    std::vector<std::string> files;
    for (const char* folder : folders) vfs::FileSystem::Instance().ListFiles(files, folder, extension);
    // The file list is consulted only if neither folder yields a file with this extension; a
    // single hit in one folder is enough to skip it.
    if (files.empty()) {
      script::FileList list;
      for (const char* folder : folders) list.Build(std::string(folder) + "/*." + extension);
      for (const auto& entry : list.Entries()) files.push_back(entry.path);
    }
    const bool isBinary = extension[0] == 'b';
    for (const std::string& file : files) {
      if (isBinary)
        LoadBinary(file);
      else
        LoadScript(file);
    }
  }
  // Nothing is written back: the binary forms are made when the content is built (or by
  // ConvertAnimations), and a game folder may well be read-only.
}

// The first call loads the whole library, and later calls return the same set. LoadAll must not
// call this function, since re-entering a static's initialization is undefined.
BipedAnimationSet& GetBipedAnimations() {
  static BipedAnimationSet* library = [] {
    static BipedAnimationSet set;
    set.LoadAll();
    return &set;
  }();
  return *library;
}

}  // namespace bones
