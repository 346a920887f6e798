// The catalogue of named sprites and the frame arithmetic of their strips.
#include "engine/sprites/sprite_set.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/frame/load_progress.h"
#include "engine/render/image.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/sprites/image_loader.h"
#include "platform/lua/script_kit.h"

namespace ui {

namespace {

// A frame number from a time: truncated toward zero and taken as unsigned. Times that no
// integer holds (a frame time of 0 makes the division infinite) show frame 0.
uint32_t FrameAt(float time, float secondsPerFrame) {
  const double frame = static_cast<double>(time) / static_cast<double>(secondsPerFrame);
  // The range is tested before the cast because converting a value that int32_t cannot hold is
  // undefined.
  if (!std::isfinite(frame) || frame <= -2147483648.0 || frame >= 2147483648.0) return 0;
  // 0.25 s at 0.1 s per frame is 2.5, so frame 2. A time of -0.25 gives -2, which becomes
  // 4294967294; GetFrameUV brings that back into range with its modulo.
  return static_cast<uint32_t>(static_cast<int32_t>(frame));
}

// The part of a name that is kept, read in place: every sprite a critter changes to is looked up.
std::string_view NameEnd(std::string_view text) {
  // The result is a view into the caller's text and lives no longer than that text. A name of 130
  // characters loses its first 3.
  if (text.size() > SpriteInstance::kMaxNameLength) text.remove_prefix(text.size() - SpriteInstance::kMaxNameLength);
  return text;
}

}  // namespace

std::string KeepNameEnd(std::string_view text) { return std::string(NameEnd(text)); }

SpriteInstance::SpriteInstance() = default;
SpriteInstance::~SpriteInstance() = default;

bool SpriteInstance::LoadImage() {
  if (image || loadFailed) return true;
  // On success this also sets the UV range of the whole strip, which GetFrameUV divides into
  // frames and GetFrameSize measures.
  image = LoadImageFile(imageFile);
  if (!image) {
    // Remembering the failure keeps later calls from asking for the same file again.
    loadFailed = true;
    return true;
  }
  const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  uvMin = math::Vec2(0.0f, 0.0f);
  // The clip values are pixels cut from the right and bottom: a width of 256 with clipX 6 ends at
  // 250 / 256 = 0.977. An image without width or height uses the full range instead of dividing by
  // zero.
  uvMax = math::Vec2(w > 0.0f ? (w - clipX) / w : 1.0f, h > 0.0f ? (h - clipY) / h : 1.0f);
  // Swapped ends give a negative span. In a horizontal strip flipU therefore mirrors each frame
  // and also takes the frames from the other end of the image.
  if (flipU) std::swap(uvMin.x, uvMax.x);
  if (flipV) std::swap(uvMin.y, uvMax.y);
  return true;
}

// loadFailed stays false here, which is what allows LoadImage to try again; DropUndecodedImage
// sets it to prevent that.
void SpriteInstance::ForgetImage() { image.reset(); }

void SpriteInstance::DropUndecodedImage() {
  image.reset();
  loadFailed = true;
}

// The caller owns cycles and time, so many users can play one sprite independently. With 4 frames
// of 0.1 s, a looping clock at 0.35 advanced by 0.1 passes 0.4: time becomes 0, cycles goes up by
// one and the call returns false.
bool SpriteInstance::Advance(uint32_t& cycles, float& time, float dt, bool loop) const {
  const float total = AnimLength();
  if (loop) {
    time += dt;
    if (time < total) return true;
    // The time beyond the end is dropped, not carried into the next round.
    time = 0.0f;
    ++cycles;
    return false;
  }
  // A finished one-shot stops here on later calls, so its end is counted once.
  if (time >= total) return true;
  time += dt;
  if (time < total) return true;
  time = total;
  ++cycles;
  // A single frame has no animation to finish: cycles still goes up, but the caller is not told of
  // an end.
  return frameCount <= 1;
}

void SpriteInstance::GetUVAtTime(float time, math::Vec2& uvMinOut, math::Vec2& uvMaxOut) const {
  GetFrameUV(FrameAt(time, secondsPerFrame), uvMinOut, uvMaxOut);
}

void SpriteInstance::GetFrameUV(uint32_t frame, math::Vec2& uvMinOut, math::Vec2& uvMaxOut) const {
  // Without an image the output arguments keep whatever the caller had in them.
  if (!image) return;
  if (frameCount <= 1) {
    uvMinOut = uvMin;
    uvMaxOut = uvMax;
    return;
  }
  const uint32_t count = static_cast<uint32_t>(frameCount);
  // The frame number wraps round the strip: frame 6 of 4 is k = 2, which covers 0.5 to 0.75 of an
  // unclipped, unflipped strip.
  const float k = static_cast<float>(frame % count), c = static_cast<float>(count);
  if (vertical) {
    const float span = uvMax.y - uvMin.y;
    uvMinOut = math::Vec2(uvMin.x, uvMin.y + (k / c) * span);
    uvMaxOut = math::Vec2(uvMax.x, uvMin.y + ((k + 1.0f) / c) * span);
  } else {
    const float span = uvMax.x - uvMin.x;
    uvMinOut = math::Vec2(uvMin.x + (k / c) * span, uvMin.y);
    uvMaxOut = math::Vec2(uvMin.x + ((k + 1.0f) / c) * span, uvMax.y);
  }
}

// A horizontal strip of 512 by 64 pixels with 8 frames on a 1280 by 720 screen gives 512 / (8 *
// 1280) = 0.05 across and 64 / 720 = 0.089 down. fabs is needed because flipped strips have
// negative spans.
math::Vec2 SpriteInstance::GetFrameSize() const {
  const float sw = ScreenWidthPixels(), sh = ScreenHeightPixels();
  if (!image || sw <= 0.0f || sh <= 0.0f) return math::Vec2(0.0f, 0.0f);
  const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  const float frames = static_cast<float>(frameCount > 0 ? frameCount : 1);
  const float across = vertical ? 1.0f : frames, down = vertical ? frames : 1.0f;
  return math::Vec2(std::fabs((uvMax.x - uvMin.x) * w / (across * sw)),
                    std::fabs((uvMax.y - uvMin.y) * h / (down * sh)));
}

SpriteSet& SpriteSet::Get() {
  static SpriteSet set;
  return set;
}

// Trimmed in the same way as the stored names, so an overlong name still finds its sprite.
SpriteInstance* SpriteSet::GetSprite(std::string_view name) const { return sprites_.Find(NameEnd(name)); }

void SpriteSet::ReportMissing(std::string_view name) {
  // insert reports false for a hash already in the set, which ends the call before anything is
  // logged.
  if (!reportedMissing_.insert(num::HashString(KeepNameEnd(name), true)).second) return;
  LOG_CONTENT(::util::kLogWarning, "No sprite is named " << util::LoggedName(name));
}

// The sign of spriteC gives the direction of the strip: 8 means eight frames side by side, -8
// eight frames one above the other.
SpriteInstance* SpriteSet::AddSprite(const std::string& name, const std::string& imageFile, int32_t spriteC,
                                     float secondsPerFrame, bool flipU, bool flipV, float clipX, float clipY,
                                     bool force) {
  if (GetSprite(name)) return nullptr;
  auto sprite = std::make_unique<SpriteInstance>();
  sprite->name = KeepNameEnd(name);
  sprite->imageFile = KeepNameEnd(imageFile);
  // abs of INT32_MIN does not exist; such a count is as good as the largest one.
  sprite->frameCount = spriteC == INT32_MIN ? INT32_MAX : std::abs(spriteC);
  sprite->secondsPerFrame = std::fabs(secondsPerFrame);
  sprite->vertical = spriteC < 0;
  sprite->flipU = flipU;
  sprite->flipV = flipV;
  sprite->clipX = clipX;
  sprite->clipY = clipY;
  sprite->force = force;
  sprite->LoadImage();
  // LoadImage returns true even on failure, so the image itself has to be tested.
  if (!sprite->image) return nullptr;
  SpriteInstance* added = sprite.get();
  // The unique_ptr still owns the sprite at this point, so a refused Add deletes it on return;
  // release hands it over only after Add has accepted it.
  if (!sprites_.Add(added->name, added)) return nullptr;
  // A name that found nothing before may now find this sprite, so kept look-ups have to be made
  // again.
  ++generation_;
  sprite.release();
  return added;
}

// Only a file that cannot be run gives false. Unusable entries, missing images and an absent
// "Sprites" table still end in true.
bool SpriteSet::Load(const std::string& fileName) {
  const util::ContentLineScope lines(fileName);
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), fileName)) {
    LOG_ERROR("Unable to load Sprite set " << fileName << "!");
    return false;
  }
  // Collected during the loop and logged together after it.
  std::vector<std::string> missing;
  const luakit::Object sprites = script::GetGlobal(state.get(), "Sprites");
  const int count = sprites.IsTable() ? sprites.GetLength() : 0;
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = sprites.GetByIndex(i);
    if (!entry.IsTable()) continue;
    const std::string name = script::GetString(entry, "Name", "");
    const std::string imageFile = script::GetString(entry, "ImageFile", "");
    // The first sprite of a name wins, also across files. This check has to come before AddSprite,
    // whose null would otherwise report a duplicate as a missing sprite.
    if (const SpriteInstance* existing = GetSprite(name)) {
      LOG_CONTENT_ERROR("Duplicate sprite found " << util::LoggedName(name) << "(" << util::LoggedName(imageFile)
                                                  << "). Already exists as (" << existing->imageFile);
      continue;
    }
    const int32_t spriteC = script::GetInt(entry, "SpriteC", 0);
    // FrameTime is a rate in frames per second, inverted below: the default of 10 gives 0.1 s per
    // frame.
    const float frameTime = script::GetFloat(entry, "FrameTime", 10.0f);
    const bool flipU = script::GetBool(entry, "FlipU", false);
    const bool flipV = script::GetBool(entry, "FlipV", false);
    const bool force = script::GetBool(entry, "Force", false);
    const float clipX = script::GetFloat(entry, "ClipX", 0.0f);
    const float clipY = script::GetFloat(entry, "ClipY", 0.0f);
    // Entries without a frame count, name or image file are passed over without a log line.
    if (spriteC == 0 || name.empty() || imageFile.empty()) continue;
    const SpriteInstance* added =
        AddSprite(name, imageFile, spriteC, 1.0f / frameTime, flipU, flipV, clipX, clipY, force);
    if (!added)
      missing.push_back("Missing Sprite " + util::LoggedName(name) + " : " + util::LoggedName(imageFile));
    else if (added->image)
      LoadProgress::Step();
  }
  for (const std::string& line : missing) LOG_CONTENT(util::kLogComment, line);
  return true;
}

}  // namespace ui
