// Playing a bone animation: sampling keys, ordering the bones and drawing them as bands.
#include "engine/anim/bones/biped_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/bones/biped_animation.h"
#include "engine/core/base/math/math_util.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/render/graphics.h"
#include "engine/render/vertex_builders.h"

namespace bones {

// Plays one library animation by turning a frame clock into bone poses and the poses into textured
// bands. SetAnimation binds a sprite to each bone by hash, and RefreshBoneImages then gives the
// sprites their images and sort keys, so a newly made sprite draws nothing before that call.
// Update moves Time, which LoopTime feeds to ComputeBonePose. Drawing and hit testing both pass
// through BandEnds, so a change to the screen mapping reaches both. The bone pointers lead into
// the library's animation, which must outlive its use here.
bool BipedInstance::ShowBoneDebug = false;

namespace {

BoneDebugDraw* g_debugDraw = nullptr;

constexpr uint32_t kDebugCross = 0xFFFF0000u;
constexpr uint32_t kDebugBox = 0xFFFFFF00u;

// A positive FrameCount is what keeps the modulo in Update and the fmod in Wrap from dividing by
// zero.
bool Playable(const BipedAnimation* animation) { return animation && animation->FrameCount > 0; }

// t reduced into [0, count); NaN and infinities give 0.
float Wrap(float t, int32_t count) {
  const float n = static_cast<float>(count);
  // NaN fails both comparisons, so it falls through to the finite test below.
  if (t >= 0.0f && t < n) return t;
  if (!std::isfinite(t)) return 0.0f;
  float r = std::fmod(t, n);
  // fmod keeps the sign of its first operand: -1 in a 30-frame loop gives -1 and becomes 29.
  if (r < 0.0f) r += n;
  // A tiny negative remainder plus n can round to n itself, which lies outside the half-open
  // range.
  return r < n ? r : 0.0f;
}

math::Vec2 KeyDirection(const BipedKey& key) { return math::Angle(0.0f, key.Rot).ToDirection(); }

// Folds ASCII letters only, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void BipedInstance::SetDebugDraw(BoneDebugDraw* sink) { g_debugDraw = sink; }

BipedInstance::~BipedInstance() { Clear(); }

// The comparison uses the name as given, while the lookup uses its base name, so two paths to the
// same animation count as a change and restart it. The name is stored even when the lookup fails:
// repeating it without force returns false without a new search.
bool BipedInstance::SetAnimation(const std::string& name, bool force) {
  if (!force && EqualsIgnoringCase(name, AnimationName)) return false;
  Animation = GetBipedAnimations().Find(util::GetBaseName(name));
  AnimationName = name;
  Time = 0.0f;
  RebuildBoneSprites();
  return Animation != nullptr;
}

// Sprites are matched by hash and reused, so an image already set survives a change of animation.
// Sprites without a match stay in the list, ready for a later animation that has their bone.
void BipedInstance::RebuildBoneSprites() {
  // A sprite the new animation has no bone for is left without one: drawing it with the
  // previous animation's keys would show a limb that does not belong.
  for (auto& sprite : BoneSprites) sprite->Bone = nullptr;
  if (!Animation) return;
  for (const BipedBone& bone : Animation->Bones) {
    auto found = std::find_if(BoneSprites.begin(), BoneSprites.end(),
                              [&](const std::unique_ptr<BoneSprite>& s) { return s->Hash == bone.Hash; });
    if (found != BoneSprites.end()) {
      (*found)->Bone = &bone;
      continue;
    }
    auto sprite = std::make_unique<BoneSprite>();
    sprite->Hash = bone.Hash;
    // strnlen stops at the field's end, so a name that fills all 64 bytes without a terminator is
    // not read past.
    sprite->Name.assign(bone.Name, strnlen(bone.Name, kTextFieldSize));
    sprite->Bone = &bone;
    BoneSprites.push_back(std::move(sprite));
  }
}

void BipedInstance::RefreshBoneImages() {
  for (auto& sprite : BoneSprites) {
    const BipedBone* bone = sprite->Bone;
    if (!bone) continue;
    // A bone without a default image leaves the sprite's present image alone, but its sort keys
    // are still taken over below.
    if (bone->DefaultImg[0] != '\0' && !sprite->Name.empty())
      sprite->Sprite.Create(std::string(bone->DefaultImg, strnlen(bone->DefaultImg, kTextFieldSize)),
                            math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    sprite->SortL = bone->SortL;
    sprite->SortR = bone->SortR;
  }
  Time = 0.0f;
  SortBoneSprites();
}

// The stable sort keeps bones with equal keys in their previous relative order. Only the owning
// pointers move: BoneSprite addresses stay valid, while indexes into the list do not.
void BipedInstance::SortBoneSprites() {
  const bool mirrored = Mirrored;
  std::stable_sort(BoneSprites.begin(), BoneSprites.end(),
                   [mirrored](const std::unique_ptr<BoneSprite>& a, const std::unique_ptr<BoneSprite>& b) {
                     return mirrored ? a->SortR < b->SortR : a->SortL < b->SortL;
                   });
}

// Each facing has its own sort key, so a change of facing needs a new sort; writing the public
// Mirrored field directly would keep the old draw order.
void BipedInstance::SetMirrored(bool mirrored) {
  if (mirrored == Mirrored) return;
  Mirrored = mirrored;
  SortBoneSprites();
}

// Time is a public field and may be set outside the loop, so it is wrapped at each read.
float BipedInstance::LoopTime() const { return Playable(Animation) ? Wrap(Time, Animation->FrameCount) : 0.0f; }

bool BipedInstance::Update(float dt) {
  if (!Playable(Animation)) return true;
  const int32_t frames = Animation->FrameCount;
  Time = LoopTime();
  const int32_t before = static_cast<int32_t>(Time) % frames;
  // Kept within one loop: a float counting frames for hours would lose its fraction and,
  // after days, stop moving at all.
  Time = Wrap(Time + dt * FramesPerSecond, frames);
  const int32_t after = static_cast<int32_t>(Time) % frames;
  for (auto& sprite : BoneSprites) sprite->Sprite.Animate(dt);
  return before <= after;
}

bool BipedInstance::ComputeBonePose(const BoneSprite& sprite, math::Vec2& position, math::Vec2& direction) const {
  position = math::Vec2();
  direction = math::Vec2();
  const BipedBone* bone = sprite.Bone;
  if (!bone || bone->KeyCount <= 0 || bone->Keys.size() < static_cast<size_t>(bone->KeyCount)) return false;
  const float t = LoopTime();
  // The last frame blends into the first: with 30 keys, t = 29.25 takes keys 29 and 0 with f =
  // 0.25.
  const int32_t i = static_cast<int32_t>(t);
  const float f = t - static_cast<float>(i);
  const BipedKey& a = bone->Keys[static_cast<size_t>(i % bone->KeyCount)];
  const BipedKey& b = bone->Keys[static_cast<size_t>((i + 1) % bone->KeyCount)];
  position = math::Vec2(a.x, a.y) + (math::Vec2(b.x, b.y) - math::Vec2(a.x, a.y)) * f;
  // Blending directions instead of degrees takes the short way round: halfway between 350 and 10
  // the bone points to 0, not 180. The blend comes out shorter than its ends, so it is normalized
  // to keep the band's length.
  const math::Vec2 da = KeyDirection(a), db = KeyDirection(b);
  direction = da + (db - da) * f;
  direction.Normalize();
  // Only the position is scaled; direction stays a pure direction, and callers multiply Scale into
  // the length.
  position *= Scale;
  if (Mirrored) {
    position.x = -position.x;
    direction.x = -direction.x;
  }
  return true;
}

void BipedInstance::BandEnds(const BoneSprite& sprite, const math::Vec2& offset, math::Vec2& start,
                             math::Vec2& end) const {
  math::Vec2 position, direction;
  ComputeBonePose(sprite, position, direction);
  // Key x already carries the factor height / width, which the aspect undoes, while direction is
  // measured in screen heights and needs the inverse to become widths. At 16:9, a position x of
  // 0.09 becomes 0.16 and a direction x of 1 becomes 0.5625.
  position.x *= g_screenAspect;
  direction.x *= g_screenAspectInv;
  start = Pos - offset + position;
  end = start + direction * (sprite.Sprite.size.y * Scale);
}

void BipedInstance::DrawBone(BoneSprite& sprite, const math::Vec2& offset) {
  const BipedBone* bone = sprite.Bone;
  if (!sprite.Sprite.HasImage() || !bone || bone->KeyCount <= 0) return;
  // Visibility is not blended: the flag of the frame being left holds until the next index.
  const int32_t frame = static_cast<int32_t>(LoopTime()) % bone->KeyCount;
  if (!(bone->Keys[static_cast<size_t>(frame)].Flags & 1u)) return;
  math::Vec2 start, end;
  BandEnds(sprite, offset, start, end);
  if (ShowBoneDebug && g_debugDraw) {
    math::Vec2 position, direction;
    ComputeBonePose(sprite, position, direction);
    direction.x *= g_screenAspectInv;
    g_debugDraw->AddBox2D(start, start + direction * (bone->Height * Scale), kDebugBox);
  }
  math::Vec2 uv0 = sprite.Sprite.uvMin, uv1 = sprite.Sprite.uvMax;
  // Mirroring the pose moves the band but not the picture on it, so the u range is swapped as
  // well.
  if (Mirrored) std::swap(uv0.x, uv1.x);
  Graphics* g = GetGraphics();
  if (!g) return;
  ScreenVertex* v = GetVertexScratch();
  const int32_t count = BuildThickLine(start, end, 0.5f * sprite.Sprite.size.x * Scale, Colour, Colour, uv0, uv1, v);
  // An image that cannot be loaded binds nothing: drawing then would show the last texture bound.
  if (!sprite.Sprite.BindTexture()) return;
  g->DrawArray(v, count, kPrimTriangleList);
}

void BipedInstance::Render(const math::Vec2& offset) {
  if (!Playable(Animation)) return;
  // List order is draw order, so bones with higher sort keys cover those with lower ones.
  for (auto& sprite : BoneSprites) DrawBone(*sprite, offset);
  if (ShowBoneDebug && g_debugDraw && g_screenWidth > 0 && g_screenHeight > 0) {
    // Five pixels as screen fractions, so the arms of the cross are equally long on both axes at
    // any resolution.
    const math::Vec2 px(5.0f / static_cast<float>(g_screenWidth), 5.0f / static_cast<float>(g_screenHeight));
    g_debugDraw->AddLine2D(math::Vec2(Pos.x - px.x, Pos.y), math::Vec2(Pos.x + px.x, Pos.y), kDebugCross);
    g_debugDraw->AddLine2D(math::Vec2(Pos.x, Pos.y - px.y), math::Vec2(Pos.x, Pos.y + px.y), kDebugCross);
  }
}

// Gives the stored box without Scale or mirroring; without an animation the arguments keep their
// values.
void BipedInstance::GetAnimationBox(math::Vec2& min, math::Vec2& max) const {
  if (!Animation) return;
  min = Animation->Min;
  max = Animation->Max;
}

float BipedInstance::GetDuration() const { return Animation ? Animation->Duration : 1.0f; }

bool BipedInstance::GetBounds(math::Vec2& min, math::Vec2& max) const {
  // Starts inverted so that the first sprite's values replace both corners.
  min = math::Vec2(1000.0f, 1000.0f);
  max = math::Vec2(-1000.0f, -1000.0f);
  bool found = false;
  for (const auto& sprite : BoneSprites) {
    if (!sprite->Sprite.HasImage()) continue;
    math::Vec2 p, d;
    ComputeBonePose(*sprite, p, d);
    const math::Vec2 size = sprite->Sprite.size;
    const math::Vec2 e = p + d * (size.y * Scale);
    // The far end is padded by a quarter of width plus height: a 0.1 by 0.3 sprite gives 0.1.
    const float r = (size.x + size.y) * 0.25f;
    min.x = std::min({min.x, e.x - r, p.x});
    min.y = std::min({min.y, e.y - r, p.y});
    max.x = std::max({max.x, e.x + r, p.x});
    max.y = std::max({max.y, e.y + r, p.y});
    found = true;
  }
  // Without an image the animation's own box is handed out, yet the result is still false. With no
  // animation either, the inverted box remains, so check the result before using it.
  if (!found && Animation) {
    min = Animation->Min;
    max = Animation->Max;
  }
  return found;
}

bool BipedInstance::HitTest(const math::Vec2& point) const {
  if (!Playable(Animation)) return false;
  // The test runs on the band's own corners in pixels, so what answers is what is drawn.
  ScreenVertex band[12];
  const math::Vec2 pixel(
      point.x * static_cast<float>(g_graphics ? g_graphics->ScreenWidth() : 0) + static_cast<float>(g_letterboxX),
      point.y * static_cast<float>(g_graphics ? g_graphics->ScreenHeight() : 0) + static_cast<float>(g_letterboxY));
  for (const auto& sprite : BoneSprites) {
    if (!sprite->Sprite.HasImage() || !sprite->Bone || sprite->Bone->KeyCount <= 0) continue;
    math::Vec2 start, end;
    BandEnds(*sprite, math::Vec2(), start, end);
    BuildThickLine(start, end, 0.5f * sprite->Sprite.size.x * Scale, Colour, Colour, math::Vec2(),
                   math::Vec2(1.0f, 1.0f), band);
    // These indexes rely on the vertex order of BuildThickLine and must follow any change there.
    // Its output also has to fit the 12 entries of band.
    const math::Vec2 corners[4] = {math::Vec2(band[5].x, band[5].y), math::Vec2(band[0].x, band[0].y),
                                   math::Vec2(band[7].x, band[7].y), math::Vec2(band[8].x, band[8].y)};
    if (math::PointInPolygon(pixel, corners, 4)) return true;
  }
  return false;
}

void BipedInstance::UnloadImages() {
  for (auto& sprite : BoneSprites) sprite->Sprite.ReleaseTexture();
}

// Emptying the name matters: otherwise setting the same animation again without force would return
// early and leave no sprites. Pos, Scale, Time and the other settings stay.
void BipedInstance::Clear() {
  AnimationName.clear();
  Animation = nullptr;
  BoneSprites.clear();
}

}  // namespace bones
