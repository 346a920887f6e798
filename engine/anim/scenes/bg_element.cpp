// Scene elements: the shared base, the decal family, bipeds and particle systems.
#include "engine/anim/scenes/bg_element.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/anim/scenes/scene_links.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"

namespace background {

namespace {

// Creates, loads, updates, draws and saves the things placed in a background scene. LoadElement
// reads the type name, CreateElement picks the class or asks the scene for a custom one, and the
// virtual Load fills it in and keeps a snapshot that Restore brings back. Pos is the low corner in
// scene space, and ScreenPos turns it into the centre on screen for drawing and culling. Bipeds
// and particle systems live behind links in Hooks(), so those elements hold a handle and give it
// back through the link.
constexpr uint32_t kBoundsColour = 0xFFFF0000u;
// Indexed by kind code from kPartSys to kBiped, so the order has to match the codes. Save writes
// these names and CreateElement looks them up, so renaming one breaks existing files.
const char* const kKindNames[] = {"partsys",  "decal",     "uvdecal",  "bobdecal",
                                  "rotdecal", "glowdecal", "pandecal", "biped"};

math::Vec2 Pixels(float n) { return math::Vec2(n * g_invScreenWidth, n * g_invScreenHeight); }

// Files hold flags as booleans or as numbers, where anything but 0 is set.
bool GetFlag(const luakit::Object& table, const char* key, bool def) {
  const luakit::Object value = script::GetField(table, key);
  if (value.IsBoolean()) return value.GetBoolean();
  if (value.IsNumber()) return value.GetNumber() != 0.0;
  return def;
}

// An alpha in 0..1 as a colour byte; out-of-range and NaN alphas are held to the ends.
uint32_t AlphaByte(float alpha) {
  if (!(alpha > 0.0f)) return 0;
  if (alpha >= 1.0f) return 255;
  return static_cast<uint32_t>(alpha * 255.0f);
}

}  // namespace

// ---- BGElement ----

BGElement::BGElement(BGScene* scene) : Scene(scene), CullRadius(Pixels(32.0f)) {}
BGElement::~BGElement() = default;

void BGElement::DrawBounds(const math::Vec2& camera, float zoom) {
  const SceneHooks& hooks = Hooks();
  if (!hooks.addLine2D) return;
  const math::Vec2 centre = ScreenPos(camera, zoom);
  const math::Vec2 half = Size * zoom * 0.5f;
  hooks.addLine2D(centre - half, centre + half, kBoundsColour);
}

void BGElement::Update(float) {}

void BGElement::Load(const luakit::Object& table) {
  Pos = BGScene::ToScreenScale(script::GetVec2(table, "Pos", math::Vec2(0.0f, 0.0f)));
  // The present Size serves as the default, so a size set before this call, such as a decal's
  // picture size, is used when the table has none.
  Size = BGScene::ToScreenScale(script::GetVec2(table, "Size", Size));
  Dir = BGScene::ToScreenScale(script::GetVec2(table, "Dir", math::Vec2(0.0f, 0.0f)));
  Sort = script::GetFloat(table, "Sort", 0.0f);
  Rotation = script::GetFloat(table, "Rotation", 0.0f);
  StartPos = Pos;
  Saved = SavedState{Pos, Size, Dir, StartPos, Sort, Rotation};
  HasSaved = true;
}

void BGElement::Save(WriteLua& writer) {
  writer.WriteString("Type", TypeName());
  writer.WriteVec2("Pos", Pos);
  writer.WriteVec2("Size", Size);
  writer.WriteVec2("Dir", Dir);
  writer.WriteFloat("Sort", Sort);
  writer.WriteFloat("Rotation", Rotation);
}

void BGElement::ComputeCullRadius() {
  // Half the longer side serves both axes, so a 0.2 by 0.1 element gets 0.1 each way and stays
  // covered after a quarter turn.
  const float r = std::max(Size.x, Size.y) * 0.5f;
  CullRadius = math::Vec2(r, r);
}

void BGElement::UnloadImages() {}
void BGElement::Restart() {}
bool BGElement::UsesImage(const std::string&) const { return false; }
std::string BGElement::GetResourceName() const { return std::string(); }

// Size and cull radius travel with the copy: a clone made for a prefab must keep the
// extent it shows, or it saves as an invisible element.
void BGElement::CopyFrom(const BGElement& other) {
  Pos = other.Pos;
  Size = other.Size;
  Dir = other.Dir;
  Sort = other.Sort;
  Rotation = other.Rotation;
  CullRadius = other.CullRadius;
  Saved = other.Saved;
  HasSaved = other.HasSaved;
}

math::Vec2 BGElement::ScreenPos(const math::Vec2& camera, float zoom) const {
  // Gives the centre, as Pos is a corner: with Pos 0.5, camera 0.25, Size 0.5 and zoom 2 an axis
  // comes to 1.0, the far screen edge.
  return (Pos - camera + Size * 0.5f) * zoom;
}

bool BGElement::IsVisible(const math::Vec2& camera, float zoom) const {
  const math::Vec2 c = ScreenPos(camera, zoom);
  const math::Vec2 r = CullRadius * zoom;
  // The screen spans 0 to 1; a margin of 0.05 on each side counts elements just outside as
  // visible.
  return c.x - r.x <= 1.05f && c.y - r.y <= 1.05f && c.x + r.x >= -0.05f && c.y + r.y >= -0.05f;
}

bool BGElement::Contains(const math::Vec2& p) const {
  return Pos.x <= p.x && p.x <= Pos.x + Size.x && Pos.y <= p.y && p.y <= Pos.y + Size.y;
}

// Expects a as the low corner and b as the high one. Touching edges count, and Rotation is
// ignored.
bool BGElement::Overlaps(const math::Vec2& a, const math::Vec2& b) const {
  return Pos.x <= b.x && Pos.y <= b.y && Pos.x + Size.x >= a.x && Pos.y + Size.y >= a.y;
}

void BGElement::Restore() {
  if (!HasSaved) return;
  Pos = Saved.Pos;
  Size = Saved.Size;
  Dir = Saved.Dir;
  StartPos = Saved.StartPos;
  Sort = Saved.Sort;
  Rotation = Saved.Rotation;
  Restart();
}

std::string BGElement::TypeName() const {
  if (Type >= kPartSys && Type <= kBiped) return kKindNames[Type];
  return CustomName;
}

std::unique_ptr<BGElement> BGElement::Clone() const {
  // Goes through the type name so that the copy gets the same class; a custom type the scene
  // cannot make yields null.
  std::unique_ptr<BGElement> copy = CreateElement(Scene, TypeName());
  if (copy) copy->CopyFrom(*this);
  return copy;
}

// ---- BGDecal ----

BGDecal::BGDecal(BGScene* scene) : BGElement(scene), Phase(num::Random::Instance().Float(0.0f, 10.0f)) {
  Type = kDecal;
}

void BGDecal::SetSprite(const std::string& name) {
  SpriteImg = name;
  if (name.empty())
    Sprite.Release();
  else
    Sprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  // The picture's own size replaces Size, so a caller with another size in mind sets it
  // afterwards. Without an image the element shrinks to nothing.
  Size = Sprite.HasImage() ? Sprite.GetSize(1.0f) : math::Vec2(0.0f, 0.0f);
  Sprite.additive = Additive;
  ComputeCullRadius();
}

void BGDecal::Load(const luakit::Object& table) {
  SpriteImg = script::GetString(table, "SpriteImg", "");
  Additive = GetFlag(table, "Additive", false);
  Alpha = script::GetFloat(table, "Alpha", 1.0f);
  // Has to come before the base Load: it sets Size from the picture, and the table's Size then
  // overrides it. Additive is read earlier because SetSprite hands it to the sprite.
  SetSprite(SpriteImg);
  BGElement::Load(table);
  SavedAdditive = Additive;
  SavedAlpha = Alpha;
}

void BGDecal::Save(WriteLua& writer) {
  BGElement::Save(writer);
  writer.WriteString("SpriteImg", SpriteImg);
  writer.WriteInt("Additive", Additive ? 1 : 0);
  writer.WriteFloat("Alpha", Alpha);
}

void BGDecal::DrawSprite(const math::Vec2& camera, float zoom, const math::Vec2& offset, bool setAdditive) {
  if (!Sprite.HasImage()) return;
  const uint32_t colour = (AlphaByte(Alpha) << 24) | 0x00FFFFFFu;
  // The offset is added after zooming, so it is in screen units. The colour is white with Alpha on
  // top: 0.5 gives 0x7FFFFFFF.
  Sprite.SetRect(ScreenPos(camera, zoom) + offset, Size * zoom, Rotation, 1.0f, colour);
  if (setAdditive) Sprite.additive = Additive;
  Sprite.RenderRotated();
}

void BGDecal::Render(const math::Vec2& camera, float zoom) { DrawSprite(camera, zoom, math::Vec2(0.0f, 0.0f), true); }

void BGDecal::Update(float dt) { Sprite.Animate(dt); }
void BGDecal::UnloadImages() { Sprite.ReleaseTexture(); }

void BGDecal::Restart() {
  Additive = SavedAdditive;
  Alpha = SavedAlpha;
}

// Matches part of the name, case included; an empty text matches every decal.
bool BGDecal::UsesImage(const std::string& text) const { return SpriteImg.find(text) != std::string::npos; }
std::string BGDecal::GetResourceName() const { return SpriteImg; }

void BGDecal::CopyFrom(const BGElement& other) {
  BGElement::CopyFrom(other);
  if (const auto* decal = dynamic_cast<const BGDecal*>(&other)) {
    Additive = decal->Additive;
    // Just the name is copied; the picture is created by SetSprite, which also resets Size.
    SpriteImg = decal->SpriteImg;
    Phase = decal->Phase;
    Alpha = decal->Alpha;
    SavedAlpha = decal->SavedAlpha;
    SavedAdditive = decal->SavedAdditive;
  }
}

// ---- motion decals ----

BGPanDecal::BGPanDecal(BGScene* scene) : BGDecal(scene) { Type = kPanDecal; }

void BGPanDecal::Update(float dt) {
  Pos += Dir * dt;
  if (!Scene || IsVisible(Scene->Camera, Scene->Zoom)) {
    Sprite.Animate(dt);
    return;
  }
  const math::Vec2 camera = Scene->Camera;
  // Out of view, the larger component of Dir decides the side to re-enter from, and the other axis
  // returns to StartPos. Moving right with Size.x 0.2 and camera.x 3, Pos.x becomes 2.8, so the
  // right edge touches the view's left edge at 3.
  if (std::fabs(Dir.y) < std::fabs(Dir.x)) {
    Pos.y = StartPos.y;
    Pos.x = Dir.x > 0.0f ? camera.x - Size.x : camera.x + 1.0f;
  } else {
    Pos.x = StartPos.x;
    Pos.y = Dir.y > 0.0f ? camera.y - Size.y : camera.y + 1.0f;
  }
  Sprite.Animate(dt);
}

BGRotDecal::BGRotDecal(BGScene* scene) : BGDecal(scene) { Type = kRotDecal; }

void BGRotDecal::Update(float dt) {
  // Both components of Dir add to the spin, and opposite ones cancel: (0.1, 0) over a dt of 0.5
  // turns by 15.
  Rotation += (Dir.x + Dir.y) * dt * 300.0f;
  Sprite.Animate(dt);
}

BGBobDecal::BGBobDecal(BGScene* scene) : BGDecal(scene) { Type = kBobDecal; }

void BGBobDecal::Update(float dt) {
  Phase += dt;
  Sprite.Animate(dt);
}

void BGBobDecal::Render(const math::Vec2& camera, float zoom) {
  // Sways by up to a tenth of Dir either way, one cycle per 6.28 of Phase. Pos is untouched, so
  // culling and saving see a fixed place.
  DrawSprite(camera, zoom, Dir * (std::sin(Phase) * 0.1f * zoom), false);
}

BGUVDecal::BGUVDecal(BGScene* scene) : BGDecal(scene) { Type = kUVDecal; }

void BGUVDecal::Update(float dt) {
  Phase += dt;
  Sprite.Animate(dt);
}

void BGUVDecal::Render(const math::Vec2& camera, float zoom) {
  const math::Vec2 uvMin = Sprite.uvMin, uvMax = Sprite.uvMax;
  const math::Vec2 shift = Dir * (2.0f * Phase);
  // The shift is worked out from Phase and undone after drawing, so it does not pile up. With
  // Dir.x 0.1 and Phase 3 it is 0.6.
  Sprite.uvMin = uvMin + shift;
  Sprite.uvMax = uvMax + shift;
  BGDecal::Render(camera, zoom);
  Sprite.uvMin = uvMin;
  Sprite.uvMax = uvMax;
}

BGGlowDecal::BGGlowDecal(BGScene* scene) : BGDecal(scene) { Type = kGlowDecal; }

void BGGlowDecal::Update(float dt) {
  Phase += dt;
  Sprite.Animate(dt);
}

void BGGlowDecal::Render(const math::Vec2& camera, float zoom) {
  // Pulses between 0.5 and 1.0 about every 4 units of Phase: Phase 1 gives 1.0, Phase 3 gives 0.5.
  // Alpha is overwritten at each draw.
  Alpha = std::sin(Phase * 1.57f) * 0.25f + 0.75f;
  // Additive whatever the Additive field says; the field is what the file keeps.
  Sprite.additive = true;
  DrawSprite(camera, zoom, math::Vec2(0.0f, 0.0f), false);
}

// ---- BGBiped ----

BGBiped::BGBiped(BGScene* scene) : BGElement(scene) {
  Type = kBiped;
  Size = math::Vec2(0.1f, 0.1f);
}

BGBiped::~BGBiped() { DropInstance(); }

void BGBiped::DropInstance() {
  // The handle goes back through the biped link, and clearing it below makes a second call do
  // nothing.
  if (Instance && Hooks().bipeds) Hooks().bipeds->Destroy(Instance);
  Instance = nullptr;
}

void BGBiped::SetBiped(const std::string& name) {
  Biped = name;
  if (!name.empty()) {
    DropInstance();
    if (BipedLink* link = Hooks().bipeds) {
      Instance = link->Create(name);
      if (Instance) {
        math::Vec2 lo, hi;
        link->GetAnimationBox(Instance, &lo, &hi);
        Size = hi - lo;
      }
    }
  }
  ComputeCullRadius();
}

void BGBiped::Load(const luakit::Object& table) {
  BGElement::Load(table);
  Biped = script::GetString(table, "Biped", "");
  const bool flipped = GetFlag(table, "Flipped", false);
  // Comes after the base Load, so the animation box replaces the table's Size. The mirror flag has
  // to wait for it, since it belongs to the instance created here.
  SetBiped(Biped);
  if (Instance) Hooks().bipeds->SetMirrored(Instance, flipped);
}

void BGBiped::Save(WriteLua& writer) {
  BGElement::Save(writer);
  writer.WriteString("Biped", Biped);
  if (Instance) writer.WriteInt("Flipped", Hooks().bipeds->IsMirrored(Instance) ? 1 : 0);
}

void BGBiped::Render(const math::Vec2& camera, float zoom) {
  // A held instance means the link was there at creation; it has to stay installed as long as
  // handles exist, because it is not tested again here.
  if (Instance) Hooks().bipeds->Render(Instance, ScreenPos(camera, zoom), zoom);
}

void BGBiped::Update(float dt) {
  if (Instance) Hooks().bipeds->Update(Instance, dt);
}

// Each axis keeps its own half: Render passes no rotation, so the longer side need not serve both.
void BGBiped::ComputeCullRadius() { CullRadius = Size * 0.5f; }

void BGBiped::UnloadImages() {
  if (Instance) Hooks().bipeds->UnloadImages(Instance);
}

void BGBiped::Restart() {
  if (Instance) Hooks().bipeds->Restart(Instance);
}

std::string BGBiped::GetResourceName() const { return Biped; }

void BGBiped::CopyFrom(const BGElement& other) {
  BGElement::CopyFrom(other);
  // Just the name crosses over. Sharing the handle would have both destructors destroy the same
  // instance.
  if (const auto* biped = dynamic_cast<const BGBiped*>(&other)) Biped = biped->Biped;
}

// ---- BGPartSys ----

BGPartSys::BGPartSys(BGScene* scene) : BGElement(scene) {
  Type = kPartSys;
  Size = math::Vec2(0.1f, 0.1f);
}

BGPartSys::~BGPartSys() { DropSystem(); }

void BGPartSys::DropSystem() {
  if (System && Hooks().particles) Hooks().particles->ReleaseSystem(System);
  System = nullptr;
}

void BGPartSys::SetPartSys(const std::string& name) {
  PartSys = name;
  DropSystem();
  if (ParticleLink* link = Hooks().particles) System = link->GetSystem(name);
}

// The cull radius covers the whole emission box from the start: the scene updates only
// visible elements, so an emitter culled by the default radius would never begin.
void BGPartSys::Load(const luakit::Object& table) {
  BGElement::Load(table);
  // The full Size rather than half of it, so the base Load has to run first to read it.
  CullRadius = Size;
  SetPartSys(script::GetString(table, "PartSys", ""));
}

void BGPartSys::Save(WriteLua& writer) {
  BGElement::Save(writer);
  writer.WriteString("PartSys", PartSys);
}

void BGPartSys::Render(const math::Vec2& camera, float zoom) {
  if (!System) return;
  ParticleLink* link = Hooks().particles;
  link->SetPosition(System, ScreenPos(camera, zoom));
  link->Render(System, camera, zoom, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
}

void BGPartSys::Update(float dt) {
  if (!System) return;
  ParticleLink* link = Hooks().particles;
  link->Update(System, dt);
  if (Scene) link->SetPosition(System, ScreenPos(Scene->Camera, Scene->Zoom));
  link->Generate(System, dt, Pos, Size);
  // Refreshed here so that a Size changed since loading counts in culling.
  CullRadius = Size;
}

void BGPartSys::Restart() {
  if (System) Hooks().particles->ClearAllParticles(System);
}

std::string BGPartSys::GetResourceName() const { return PartSys; }

void BGPartSys::CopyFrom(const BGElement& other) {
  BGElement::CopyFrom(other);
  if (const auto* sys = dynamic_cast<const BGPartSys*>(&other)) PartSys = sys->PartSys;
}

// ---- free functions ----

std::string ElementTypeName(int code) {
  if (code >= kPartSys && code <= kBiped) return kKindNames[code];
  return "unknown";
}

int ElementTypeFromName(const std::string& name) {
  for (int code = kPartSys; code <= kBiped; ++code)
    if (EqualsIgnoreCase(name, kKindNames[code])) return code;
  return kUnknown;
}

std::unique_ptr<BGElement> CreateElement(BGScene* scene, const std::string& typeName) {
  switch (ElementTypeFromName(typeName)) {
    case kPartSys: return std::make_unique<BGPartSys>(scene);
    case kDecal: return std::make_unique<BGDecal>(scene);
    case kUVDecal: return std::make_unique<BGUVDecal>(scene);
    case kBobDecal: return std::make_unique<BGBobDecal>(scene);
    case kRotDecal: return std::make_unique<BGRotDecal>(scene);
    case kGlowDecal: return std::make_unique<BGGlowDecal>(scene);
    case kPanDecal: return std::make_unique<BGPanDecal>(scene);
    case kBiped: return std::make_unique<BGBiped>(scene);
    // Built-in names win; other names are left to the scene, and without a scene there is no
    // element.
    default: break;
  }
  if (!scene || typeName.empty()) return nullptr;
  return scene->CreateCustomElement(typeName);
}

std::unique_ptr<BGElement> LoadElement(BGScene* scene, const luakit::Object& table) {
  // A value that is not a table, a missing Type or a type that cannot be created gives null, which
  // the caller has to expect.
  if (!table.IsTable()) return nullptr;
  const std::string type = script::GetString(table, "Type", "");
  if (type.empty()) return nullptr;
  std::unique_ptr<BGElement> element = CreateElement(scene, type);
  if (element) element->Load(table);
  return element;
}

}  // namespace background
