// The catalogue of named sprites: strip images cut into animation frames, read from the
// "sprites.lua" file of each image folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"

class Image;

namespace ui {

class SpriteInstance {
 public:
  // Names and image files keep at most this many characters: the last ones.
  static constexpr size_t kMaxNameLength = 127;

  SpriteInstance();
  ~SpriteInstance();
  SpriteInstance(const SpriteInstance&) = delete;
  SpriteInstance& operator=(const SpriteInstance&) = delete;

  // Loads the strip image when it is not loaded and has not failed before; always true.
  // Callers look at image to see whether it is there.
  bool LoadImage();
  // Drops the image (its texture was released); the next LoadImage makes it again.
  void ForgetImage();
  // Drops an image whose body did not decode, for good: it is absent, as if its load had failed.
  void DropUndecodedImage();

  // Advances a clock the caller owns. False exactly on the call on which a looping
  // animation wraps to 0, or a one-shot animation of more than one frame reaches its end.
  bool Advance(uint32_t& cycles, float& time, float dt, bool loop) const;
  void GetUVAtTime(float time, math::Vec2& uvMinOut, math::Vec2& uvMaxOut) const;
  void GetFrameUV(uint32_t frame, math::Vec2& uvMinOut, math::Vec2& uvMaxOut) const;
  // One frame's size in screen fractions; (0, 0) without image.
  math::Vec2 GetFrameSize() const;
  float AnimLength() const { return static_cast<float>(frameCount) * secondsPerFrame; }

  std::string name;
  std::string imageFile;
  std::unique_ptr<Image> image;
  int32_t frameCount = 1;
  float secondsPerFrame = 0.1f;
  float clipX = 0.0f;
  float clipY = 0.0f;
  math::Vec2 uvMin{0.0f, 0.0f};
  math::Vec2 uvMax{1.0f, 1.0f};
  bool force = false;
  bool flipU = false;
  bool flipV = false;
  bool vertical = false;
  bool loadFailed = false;
};

// The text kept of a name or file: its last kMaxNameLength characters.
std::string KeepNameEnd(std::string_view text);

class SpriteSet {
 public:
  static SpriteSet& Get();

  SpriteSet() = default;
  SpriteSet(const SpriteSet&) = delete;
  SpriteSet& operator=(const SpriteSet&) = delete;

  // Reads a sprite file and adds its sprites; false (logged) when the file cannot be run.
  bool Load(const std::string& fileName);
  // A new sprite with its image loaded; null when the name is taken or the image is missing.
  SpriteInstance* AddSprite(const std::string& name, const std::string& imageFile, int32_t spriteC,
                            float secondsPerFrame, bool flipU, bool flipV, float clipX, float clipY, bool force);
  // The sprite of that name or null, without a word: also the probe for a name that may be absent.
  SpriteInstance* GetSprite(std::string_view name) const;
  // Logs a warning that no sprite has that name, the first time each name (in any letter case)
  // is reported: an image asked for every frame is named in the log once.
  void ReportMissing(std::string_view name);
  size_t Count() const { return sprites_.Count(); }
  // Changes whenever a name may find another sprite than before (one added, all deleted): a
  // look-up kept by its user holds only while this stays the same.
  uint32_t Generation() const { return generation_; }
  // Deletes every sprite (shutdown and tests) and forgets the names reported missing.
  void Clear() {
    sprites_.Clear();
    reportedMissing_.clear();
    ++generation_;
  }

 private:
  num::NamedSet<SpriteInstance> sprites_{true, true};
  std::unordered_set<uint32_t> reportedMissing_;
  uint32_t generation_ = 0;
};

}  // namespace ui
