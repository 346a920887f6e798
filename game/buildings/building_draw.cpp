/*
 * Draws a building and advances what it shows: base sprite, attachments, state icons, construction
 * cloud and selection outline. The pictures sit in a VDABuildingLook made on first need, so a
 * method here either creates it, tests it, or relies on a caller that did. Updates step the
 * animations and fades; drawing takes a tint from the rules in building_draw, layers the pieces
 * from back to front and then lays icons, effect and progress bar on top. Positions are kept in
 * world units and lose the camera shortly before a sprite is drawn. The outline is one shared
 * object, rebound to whichever building is being drawn.
 */
#include "game/buildings/building_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/anim/bones/biped_instance.h"
#include "engine/anim/particles/part2d.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "game/buildings/building.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreyIcon = 0xFF808080u;

// The fallback to 1 keeps divisions by the screen size finite while no size is set.
float ScreenW() { return static_cast<float>(g_screenWidth > 0 ? g_screenWidth : 1); }
float ScreenH() { return static_cast<float>(g_screenHeight > 0 ? g_screenHeight : 1); }

// The negated test also catches NaN, which fails the comparison and becomes 0 before the integer
// cast. The fraction is cut off: 0.75 gives 191 in red, green and blue.
uint32_t Grey(float g, uint32_t alpha = 255) {
  if (!(g >= 0.0f)) g = 0.0f;
  if (g > 1.0f) g = 1.0f;
  const uint32_t c = static_cast<uint32_t>(g * 255.0f);
  return (alpha << 24) | (c << 16) | (c << 8) | c;
}

// alpha belongs in 0..255; higher bits are shifted out of the word.
uint32_t WithAlpha(uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

// Returns whether the icon can be drawn. The name is stored before Create, so a failed load leaves
// a mark and later frames do not repeat it.
bool LoadIcon(ui::UISprite& sprite, const char* name) {
  if (sprite.HasImage()) return true;
  if (!sprite.fileName.empty()) return false;  // tried once already
  sprite.fileName = name;
  return sprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

// Position, size and colour are overwritten on each call, which lets one sprite serve a whole row
// of icons.
void DrawAt(ui::UISprite& sprite, const math::Vec2& position, uint32_t colour) {
  if (!sprite.HasImage()) return;
  sprite.position = position;
  sprite.size = sprite.GetSize(1.0f);
  sprite.colour = colour;
  sprite.Render();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rules

namespace building_draw {

// Fading wins over building, and building over demolition. A build of duration 8 with 2 remaining
// is 0.75 done, so its grey is 0.5 + 0.375 = 0.875, or 223 per channel.
uint32_t Colour(const VDABuilding& b) {
  if (b.fading) {
    float f = b.fadeValue;
    if (!(f >= 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return WithAlpha(kWhite, static_cast<uint32_t>(static_cast<int>(f * 255.0f)));
  }
  if (b.constructing || b.upgrading) {
    // A zero build time has nothing left to build: shown finished, never as NaN grey.
    const float duration = b.progress.duration;
    float done = duration > 0.0f ? 1.0f - b.progress.remaining / duration : 1.0f;
    // The finite test has to come before the clamp, since std::clamp hands a NaN back unchanged.
    done = std::clamp(std::isfinite(done) ? done : 1.0f, 0.0f, 1.0f);
    return Grey(0.5f + 0.5f * done);
  }
  // Runs the other way from building: white at progress 0, half grey at progress 1.
  if (b.demolishing) return Grey(1.0f - 0.5f * b.progress.GetProgress());
  return kWhite;
}

int32_t WorkerIconCount(int32_t maxWorkers) { return std::clamp(maxWorkers, 0, kMaxWorkerIcons); }

// Steps are below one icon width, so neighbours overlap, and they tighten as the row grows: 4
// icons span 1 + 3 * 0.5 = 2.5 widths, 8 icons about 3.3.
float WorkerIconSpacing(int32_t count) {
  if (count < 3) return 0.67f;
  if (count <= 4) return 0.5f;
  return 0.33f;
}

// The first match wins. The road warning needs the building to be selected, so an unselected one
// without a road can still show the staff icon.
StateIcon ChooseStateIcon(const VDABuilding& b) {
  if (b.demolitionOrdered && !b.IsRemovedInstantly()) return StateIcon::kDemolish;
  if (b.NeedsRoadToOperate() && b.connectionCount == 0 && b.selected) return StateIcon::kNoRoad;
  if (b.NeedsStaff() && !b.IsStaffSource() && !b.served) return StateIcon::kNoStaff;
  return StateIcon::kNone;
}

// A RenderPopulation of -1 ignores occupancy; any other value is a minimum, so 2 hides the piece
// in states 0 and 1 and shows it from 2 upwards.
bool AttachmentVisible(const VDABuildingAttachment& a, bool working, int32_t occupancyState) {
  return (working ? a.RenderWorking : a.RenderBase) && (a.RenderPopulation == -1 || occupancyState >= a.RenderPopulation);
}

// With a scaffold present the bar waits until that stands; a building without one goes straight on
// to its mode. A mode outside 1..3 keeps the bar hidden.
bool ProgressBarShows(const VDABuilding& b, bool hovered) {
  if (b.removed) return false;
  if (b.scaffolding && b.scaffolding->GetStage() != VDAScaffolding::kStanding) return false;
  if (!b.constructing && !b.demolishing) return false;
  switch (b.GetProgressBarMode()) {
    case 1: return hovered || b.selected;
    case 2: return b.selected;
    case 3: return true;
    default: return false;
  }
}

}  // namespace building_draw

// ---------------------------------------------------------------------------------------------
// Attachments

VDALiveAttachment::VDALiveAttachment() = default;
// Defaulted here and not in the header, because the unique_ptr needs the full BipedInstance type
// to delete it and the header merely declares that class.
VDALiveAttachment::~VDALiveAttachment() = default;
VDALiveAttachment::VDALiveAttachment(VDALiveAttachment&&) noexcept = default;
VDALiveAttachment& VDALiveAttachment::operator=(VDALiveAttachment&&) noexcept = default;

// An empty foreground name or attachment list in the record leaves that part of the look as it
// was. A filled list replaces the old attachments completely.
void VDABuilding::RebuildLook(const VDABuildingSprites::BUILDING_SPRITES& record) {
  if (!look) look = std::make_unique<VDABuildingLook>();
  if (!record.FGSprite.empty()) {
    look->foreground.Create(record.FGSprite, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    // Stored negated because SetHover subtracts it: a record offset of 10 on a screen 1000 wide
    // becomes -0.01, and drawing then adds 0.01 to x.
    look->fgOffset = math::Vec2(-record.FGOffset.x / ScreenW(), -record.FGOffset.y / ScreenH());
  }
  if (record.Attachments.empty()) return;
  look->attachments.clear();
  look->hasPrimary = false;
  for (const VDABuildingAttachment& t : record.Attachments) {
    VDALiveAttachment a;
    a.record = t;
    if (!t.Biped.empty()) {
      a.biped = std::make_unique<bones::BipedInstance>();
      if (!a.biped->SetAnimation(t.Biped, true)) {
        LOG_WARNING("Building " << name << ": no bone animation " << t.Biped << "; attachment left out");
        continue;
      }
      a.biped->RefreshBoneImages();
      // Set after loading has succeeded, so a primary piece that fails to load does not raise the
      // flag. The primary plays from its start, because its end is reported to the building; other
      // pieces begin at a random time so that equal buildings do not move in step.
      if (t.IsPrimary)
        look->hasPrimary = true;
      else
        a.biped->Time = num::Random::Instance().Float(0.0f, std::max(0.0f, a.biped->GetDuration()));
    } else {
      // Create logs a missing image once; the attachment is then left out for good.
      if (t.Sprite.empty() || !a.sprite.Create(t.Sprite, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false))
        continue;
      // The mask is needed just for pieces HitTest will ask about, which are those with MouseOver
      // on buildings tested by pixel.
      if (t.MouseOver && UsesPixelHitTest()) a.sprite.CreateMask();
      if (t.IsPrimary)
        look->hasPrimary = true;
      else
        a.sprite.SetAnimProgress(num::Random::Instance().Float(0.0f, 1.0f));
    }
    // Starting from zero makes a piece that is visible at once fade in.
    if (t.Fade) a.fade = a.fadeTarget = 0.0f;
    // Turns pixels into a fraction of the current screen, which RenderAttachments adds straight to
    // a position. A new screen size reaches the offsets through another rebuild.
    a.record.Offset = math::Vec2(t.Offset.x / ScreenW(), t.Offset.y / ScreenH());
    look->attachments.push_back(std::move(a));
  }
}

bool VDABuilding::HasPrimaryAttachment() const { return look && look->hasPrimary; }

// Hidden pieces are skipped before their animation is stepped, so they pause and go on from the
// same point when they show again.
void VDABuilding::UpdateAttachments(float dt) {
  if (!look) return;
  for (VDALiveAttachment& a : look->attachments) {
    const bool visible = building_draw::AttachmentVisible(a.record, working, occupancyState);
    if (a.record.Fade) {
      a.fadeTarget = visible ? 255.0f : 0.0f;
      const float step = 255.0f * dt;
      // A full fade takes one second, and the step is held at the target: from 250 with dt 0.1 the
      // step is 25.5, yet the result is 255.
      a.fade = a.fade < a.fadeTarget ? std::min(a.fade + step, a.fadeTarget) : std::max(a.fade - step, a.fadeTarget);
      // Below 1 the alpha would be cut to 0; RenderAttachments uses the same limit, so a piece
      // stops moving when it stops being drawn.
      if (a.fade < 1.0f) continue;
    } else if (!visible) {
      continue;
    }
    bool ended = false;
    if (a.biped)
      ended = !a.biped->Update(dt);
    else
      ended = !a.sprite.Animate(dt);
    // This runs inside the loop over the attachments, so an override must not change that list,
    // for instance through RebuildLook. It may clear working, as the airport does, which already
    // affects the pieces after this one.
    if (ended && a.record.IsPrimary) OnAttachmentAnimationDone();
  }
}

void VDABuilding::UpdateLook(float dt) {
  if (!look) look = std::make_unique<VDABuildingLook>();
  if (look->foreground.HasImage()) look->foreground.Animate(dt);
  UpdateAttachments(dt);
}

// loadedImage records the name asked for, not a success, so a missing image is not requested again
// until the name changes. Release comes first so that an empty name leaves no picture behind.
void VDABuilding::SyncBaseSprite() {
  if (!look) look = std::make_unique<VDABuildingLook>();
  if (look->loadedImage == currentSprite) return;
  look->loadedImage = currentSprite;
  look->base.Release();
  if (!currentSprite.empty() &&
      look->base.Create(currentSprite, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false) && UsesPixelHitTest())
    look->base.CreateMask();
}

// Steps the base animation and swaps in a waiting sprite once it has ended. With no image each
// call counts as an end, so OnSpriteAnimationDone must bear being called repeatedly.
void VDABuilding::AnimateBase(float dt) {
  SyncBaseSprite();
  // A still image (or none) has nothing to wait for; an animation switches when it has run.
  const bool ended = !look->base.HasImage() || !look->base.Animate(dt);
  if (!ended) return;
  // Called before pendingSprite is tested, so a sprite requested by the callback is taken in this
  // same update.
  OnSpriteAnimationDone(dt);
  if (pendingSprite.empty()) return;
  currentSprite = pendingSprite;
  pendingSprite.clear();
  // GetBounds and HitTest read the base sprite without syncing it; loading here gives them the new
  // image before the next draw.
  SyncBaseSprite();
}

// Moving the running animation to its end makes the next AnimateBase see it as finished. A later
// request replaces an earlier one, and an empty name switches nothing.
void VDABuilding::SwitchSpriteAtNextUpdate(const std::string& sprite) {
  pendingSprite = sprite;
  if (look && look->base.HasImage()) look->base.SetAnimTime(look->base.GetAnimLength());
}

// Follows the conditions of ChooseStateIcon without its priorities, so several icons may advance
// while one is drawn. The road icon also runs when the building is not selected.
void VDABuilding::AnimateStateIcons(float dt) {
  if (!look) return;
  VDABuildingLook& l = *look;
  if (removed || constructing || demolishing)
    l.workerIcon.Animate(dt);
  else
    l.starIcon.Animate(dt);
  if (NeedsRoadToOperate() && connectionCount == 0) l.noRoadIcon.Animate(dt);
  if (demolitionOrdered) l.demolishIcon.Animate(dt);
  if (NeedsStaff() && !IsStaffSource() && !served) l.noStaffIcon.Animate(dt);
}

// The cloud lives exactly as long as the scaffolding, checked once per update. It takes its cell
// count from the footprint when made, so a new scaffold gets a cloud of the right size.
void VDABuilding::UpdateBuildFx(float dt) {
  if (!look) look = std::make_unique<VDABuildingLook>();
  if (scaffolding && !look->buildFx) look->buildFx = std::make_unique<VDABuildFX>(*this);
  if (!scaffolding) look->buildFx.reset();
  if (look->buildFx) look->buildFx->Update(dt);
}

// Called once for the pieces behind the base sprite and once for those in front. A fading piece
// goes by its fade value and not by the visibility rule, so it stays in view until it has faded
// out.
void VDABuilding::RenderAttachments(bool background, const math::Vec2& basePosition, uint32_t baseColour) {
  if (!look || removed || constructing || demolishing) return;
  for (VDALiveAttachment& a : look->attachments) {
    if (a.record.IsBackground != background) continue;
    uint32_t colour = baseColour;
    if (a.record.Fade) {
      if (a.fade < 1.0f) continue;
      // Scales the building's own alpha, so both fades combine: alpha 128 with fade 127.5 gives
      // 64.
      colour = WithAlpha(baseColour, static_cast<uint32_t>(static_cast<int>((baseColour >> 24) * a.fade / 255.0f)));
    } else if (!building_draw::AttachmentVisible(a.record, working, occupancyState)) {
      continue;
    }
    const math::Vec2 p = basePosition + a.record.Offset;
    if (a.biped) {
      a.biped->Pos = p;
      a.biped->Colour = colour;
      a.biped->Render(math::Vec2(0.0f, 0.0f));
    } else {
      DrawAt(a.sprite, p, colour);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VDABuilding::GetBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const {
  // Bounds are in world units. The near corner is the sprite's, moved by drawOffset, while
  // footprint holds the far corner of the tiles.
  min = glade->TileToWorld(tileX, tileY) - drawOffset;
  const math::Vec2 footprint = glade->TileToWorld(tileX + width, tileY + height);
  // Without an image (tests, a missing file) the footprint stands in for the sprite.
  if (look && look->base.HasImage())
    max = min + look->base.GetSize(1.0f);
  else
    max = min + (footprint - glade->TileToWorld(tileX, tileY));
  // Just the far corner is held back, which keeps a state icon over the tiles when the sprite
  // overhangs them.
  if (clipToFootprint) {
    max.x = std::min(max.x, footprint.x);
    max.y = std::min(max.y, footprint.y);
  }
}

// The camera comes off here, so RenderWithScaffold and what it calls work with screen positions.
void VDABuilding::Render(const math::Vec2& camera) {
  RenderWithScaffold(glade->TileToWorld(tileX, tileY) - camera, building_draw::Colour(*this));
}

void VDABuilding::RenderWithScaffold(const math::Vec2& position, uint32_t colour) {
  // Also creates look, which the lines below use without testing it.
  SyncBaseSprite();
  if (scaffolding) scaffolding->DrawBack();
  // A removed building is still drawn while its scaffolding is there, though RenderAttachments
  // then leaves its attachments out.
  if (scaffolding || !removed) {
    const math::Vec2 basePosition = position - drawOffset;
    RenderAttachments(true, basePosition, colour);
    RenderExtras(position, colour, false);
    DrawAt(look->base, basePosition, colour);
    RenderExtras(position, colour, true);
    RenderAttachments(false, basePosition, colour);
  }
  if (scaffolding) {
    // The cloud is made in UpdateBuildFx, so it can still be null on a draw that comes before the
    // first update with a scaffold.
    if (look->buildFx && scaffolding->GetStage() == VDAScaffolding::kStanding) look->buildFx->Render();
    scaffolding->DrawFront();
  }
}

// Draws the foreground at once and stores no hover state. position is the footprint's corner on
// screen, without drawOffset.
void VDABuilding::SetHover(const math::Vec2& position, uint32_t colour) {
  if (look && look->foreground.HasImage()) DrawAt(look->foreground, position - look->fgOffset, colour);
}

void VDABuilding::RenderHoverHighlight(const math::Vec2& camera) {
  Render(camera);
  RenderOverlay(camera);
}

void VDABuilding::RenderSelectHighlight(const math::Vec2& camera) {
  Render(camera);
  RenderOverlay(camera);
}

void VDABuilding::RenderOverlay(const math::Vec2& camera) {
  // RenderStateIcons uses look without a test, so it has to exist from here on.
  if (!look) look = std::make_unique<VDABuildingLook>();
  const bool plain = !look->foreground.HasImage() || removed || constructing || demolishing || scaffolding;
  if (!plain) SetHover(glade->TileToWorld(tileX, tileY) - camera, kWhite);
  if (!removed) RenderStateIcons(camera);
  if (effect) effect->Render(camera, 1.0f);
  if (!removed) RenderProgressBar(camera);
}

void VDABuilding::RenderStateIcons(const math::Vec2& camera) {
  if (removed) return;
  VDABuildingLook& l = *look;
  // The row starts at the footprint's corner below its last tile row; icons are lifted by their
  // own height to stand on that line.
  const math::Vec2 row = glade->TileToWorld(tileX, tileY + height) - camera;
  // While builders are at work their row replaces the stars and the state icon, even if its image
  // is missing.
  if ((constructing || demolishing) && NeedsBuilders()) {
    if (!LoadIcon(l.workerIcon, "Icon_Construction_Worker")) return;
    const math::Vec2 size = l.workerIcon.GetSize(1.0f);
    const int32_t n = building_draw::WorkerIconCount(maxWorkers);
    const float f = building_draw::WorkerIconSpacing(n);
    // White icons stand for workers present, grey ones for places still open. With 3 of 5, icons 0
    // to 2 are white and start at 0, 0.33 and 0.66 icon widths.
    for (int32_t i = 0; i < n; ++i)
      DrawAt(l.workerIcon, math::Vec2(row.x + static_cast<float>(i) * f * size.x, row.y - size.y),
             i < WorkerCount() ? kWhite : kGreyIcon);
    return;
  }
  if (upgradeDepth > 0 && LoadIcon(l.starIcon, "Icon_Upgrade_Star")) {
    const math::Vec2 size = l.starIcon.GetSize(1.0f);
    // Stars share the limit of the worker row, so an upgrade depth of 10 shows 8. They sit 20
    // pixels higher than worker icons would.
    for (int32_t i = 0; i < std::min(upgradeDepth, building_draw::kMaxWorkerIcons); ++i)
      DrawAt(l.starIcon, math::Vec2(row.x + static_cast<float>(i) * size.x, row.y - 20.0f / ScreenH() - size.y), kWhite);
  }
  // The choice is not made again when the chosen image is missing; then no icon is drawn.
  ui::UISprite* icon = nullptr;
  switch (building_draw::ChooseStateIcon(*this)) {
    case building_draw::StateIcon::kDemolish: icon = LoadIcon(l.demolishIcon, "demolish_marker") ? &l.demolishIcon : nullptr; break;
    case building_draw::StateIcon::kNoRoad: icon = LoadIcon(l.noRoadIcon, "no_road_connection") ? &l.noRoadIcon : nullptr; break;
    case building_draw::StateIcon::kNoStaff: icon = LoadIcon(l.noStaffIcon, "no_staff_connection") ? &l.noStaffIcon : nullptr; break;
    case building_draw::StateIcon::kNone: break;
  }
  if (!icon) return;
  math::Vec2 min, max;
  GetBounds(min, max, true);
  DrawAt(*icon, max - icon->GetSize(1.0f) - camera, kWhite);
}

bool VDABuilding::RenderProgressBar(const math::Vec2& camera) {
  const std::vector<VDAObject*>& hover = glade->HoverList();
  const bool hovered = std::find(hover.begin(), hover.end(), this) != hover.end();
  if (!building_draw::ProgressBarShows(*this, hovered)) return false;
  const math::Vec2 left = glade->TileToWorld(tileX, tileY);
  const math::Vec2 right = glade->TileToWorld(tileX + width, tileY);
  // Midway along the footprint's top edge and one bar height above it. This is a world position,
  // as Render is given the camera. progressBar is used untested, so it must exist whenever
  // ProgressBarShows can be true.
  progressBar->position = math::Vec2((left.x + right.x) * 0.5f, left.y - progressBar->empty.GetSize(1.0f).y);
  progressBar->Render(camera);
  return true;
}

// x and y are the place being tried, which need not be where the building stands.
void VDABuilding::RenderAreaPreview(int32_t x, int32_t y) {
  if (decorRadius <= 0) return;
  if (!look) look = std::make_unique<VDABuildingLook>();
  if (!LoadIcon(look->decorIcon, "decor_tile")) return;
  const math::Vec2 tile = glade->TileSize(), size = look->decorIcon.GetSize(1.0f);
  const math::Vec2 camera = glade->CameraPosition();
  const int32_t r = decorRadius;
  // Covers the footprint grown by r on each side: x = 5, width 2 and r = 1 run over columns 4 to
  // 7. The footprint itself is skipped below.
  for (int32_t ty = y - r; ty <= y + height - 1 + r; ++ty)
    for (int32_t tx = x - r; tx <= x + width - 1 + r; ++tx) {
      if (tx >= x && tx < x + width && ty >= y && ty < y + height) continue;
      const VDATile* t = glade->GetTile(tx, ty);
      // Tiles that already have a decor value stay unmarked.
      if (!t || t->decorValue > 0) continue;
      DrawAt(look->decorIcon, glade->TileToWorld(tx, ty) + (tile - size) * 0.5f - camera, kWhite);
    }
}

void VDABuilding::RenderActionIcon(ui::UISprite& icon, ui::UISprite& second, const std::string& incidentIcon) {
  const auto show = [](ui::UISprite& sprite, const std::string& name) {
    if (name.empty())
      sprite.Release();
    else
      sprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  };
  // An incident goes before construction, and construction before demolition. With none of them
  // both sprites, the second included, stay as the caller had them.
  if (hasIncident)
    show(icon, incidentIcon);
  else if (constructing)
    show(icon, "Icon_Action_Build");
  else if (demolishing)
    show(icon, "Icon_Action_Destroy");
  else
    return;
  second.Release();
}

bool VDABuilding::IsEffectActive() const {
  if (!effectLoaded || !effect) return false;
  if (refreshRequested || burstShown) return true;
  // Catches an effect that is no longer requested but still has live particles.
  for (int32_t i = 0; i < effect->GroupC(); ++i) {
    const part2d::PartGroup* g = effect->GetGroup(static_cast<uint32_t>(i));
    if (g && g->GetLiveCount() > 0) return true;
  }
  return false;
}

// point is in world units. Sprites are tested in screen units, so the camera is taken off for the
// pixel test.
bool VDABuilding::HitTest(const math::Vec2& point) const {
  if (!IsOnScreen()) return false;
  if (!UsesPixelHitTest()) {
    const math::Vec2 a = glade->TileToWorld(tileX, tileY), b = glade->TileToWorld(tileX + width, tileY + height);
    // Both edges count, so a point on the line between two adjoining footprints hits either one.
    return point.x >= a.x && point.y >= a.y && point.x <= b.x && point.y <= b.y;
  }
  if (!look) return false;
  const math::Vec2 camera = glade->CameraPosition();
  const math::Vec2 screen = point - camera;
  ui::UISprite& base = look->base;
  if (base.HasImage()) {
    // The mask test works on the sprite's stored position and size, which may date from a draw
    // under another camera, so they are set again first.
    base.position = glade->TileToWorld(tileX, tileY) - drawOffset - camera;
    base.size = base.GetSize(1.0f);
    if (base.HitTestMask(screen)) return true;
  }
  if (removed || constructing || demolishing) return false;
  // Attachments are tested where RenderAttachments last placed them, so a hit depends on an
  // earlier draw.
  for (VDALiveAttachment& a : look->attachments) {
    if (!a.record.MouseOver || !building_draw::AttachmentVisible(a.record, working, occupancyState)) continue;
    if (a.biped) {
      if (a.biped->HitTest(screen)) return true;
    } else if (a.sprite.HasImage() && a.sprite.HitTestMask(screen)) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Selection outline

namespace {
std::unique_ptr<VDABorderBuilding> g_border;
}

// Hands out the same object each time, so another Get rebinds a reference taken earlier. Finish
// drawing one building's outline before asking for the next.
VDABorderBuilding& VDABorderBuilding::Get(VDABuilding& building) {
  if (!g_border) {
    g_border = std::make_unique<VDABorderBuilding>();
    g_border->prefix = "border2";
    g_border->Bind(building);
    g_border->LoadImages();
  }
  g_border->Bind(building);
  return *g_border;
}

void VDABorderBuilding::Destroy() { g_border.reset(); }

void VDABorderBuilding::Bind(VDABuilding& building) {
  building_ = &building;
  // The grid follows the island drawn on: a later island of another size must not read past it.
  const int32_t w = building.glade->GridWidth(), h = building.glade->GridHeight();
  // The stored sizes start at -1, so the first Bind gets through to SetSize.
  if (w != gridW_ || h != gridH_) {
    gridW_ = w;
    gridH_ = h;
    SetSize(w, h);
  }
}

bool VDABorderBuilding::InFootprint(int32_t x, int32_t y) const {
  return building_ && x >= building_->tileX && y >= building_->tileY && x < building_->tileX + building_->width &&
         y < building_->tileY + building_->height;
}

bool VDABorderBuilding::CellTakesPart(int32_t x, int32_t y) const { return InFootprint(x, y); }
// The opposite of CellTakesPart, which singles out the rim: the middle tile of a 3 x 3 footprint
// has no neighbour that counts.
bool VDABorderBuilding::NeighbourCounts(int32_t x, int32_t y) const { return !InFootprint(x, y); }

void VDABorderBuilding::GetCellSize(float& width, float& height) const {
  const math::Vec2 t = building_ ? building_->glade->TileSize() : math::Vec2(0.0f, 0.0f);
  width = t.x;
  height = t.y;
}

void VDABorderBuilding::GetCellPosition(int32_t x, int32_t y, math::Vec2& out) const {
  out = building_ ? building_->glade->TileToWorld(x, y) - building_->glade->CameraPosition() : math::Vec2(0.0f, 0.0f);
}

// Outlines this building, draws its staff path and outlines the building at the far end. Without a
// path nothing is drawn, this building's own outline included.
void VDABuilding::RenderSelectionBorder(const math::Vec2& camera, uint32_t colour, VDABuilding* other) {
  if (!staffPath || staffPath->NodeCount() == 0) return;
  VDABorderBuilding& border = VDABorderBuilding::Get(*this);
  for (int32_t y = tileY; y < tileY + height; ++y)
    for (int32_t x = tileX; x < tileX + width; ++x) border.UpdateCell(x, y);
  // GetCellPosition has already taken the camera off, so a zero camera is passed; the path below
  // still needs the real one.
  border.Render(math::Vec2(0.0f, 0.0f), colour);
  staffPath->Draw(camera, colour, false);
  VDABuilding* far = other && other != this ? other : nullptr;
  // With no other building given, the far end is looked up at the path's last node, and at its
  // first when the last is missing or belongs to this building. The path may therefore run either
  // way.
  if (!far && island_) {
    const VDATile* last = staffPath->GetLastNode();
    const VDATile* first = staffPath->GetFirstNode();
    if (last) far = island_->GetBuildingAt(last->x, last->y);
    if ((!last || far == this) && first) far = island_->GetBuildingAt(first->x, first->y);
  }
  if (!far || far == this) return;
  // Rebinds the shared outline, which is possible because the first one was rendered above.
  VDABorderBuilding& farBorder = VDABorderBuilding::Get(*far);
  for (int32_t y = far->tileY; y < far->tileY + far->height; ++y)
    for (int32_t x = far->tileX; x < far->tileX + far->width; ++x) farBorder.UpdateCell(x, y);
  farBorder.Render(math::Vec2(0.0f, 0.0f), colour);
}

// ---------------------------------------------------------------------------------------------
// Construction cloud

int32_t VDABuildFX::StepFor(int32_t width, int32_t height) {
  const int32_t m = std::min(width, height);
  if (m == 1 || m == 2) return 1;
  if (m == 3) return 2;
  if (m == 4) return 3;
  return 4;
}

VDABuildFX::VDABuildFX(VDABuilding& building) : building_(building) {
  // Footprints are held to at least 1 x 1 when the records are read.
  const int32_t w = std::max(1, building.width), h = std::max(1, building.height);
  step_ = StepFor(w, h);
  // Half as many cells again as would cover the side, rounded up, so that they overlap. A 4 x 3
  // footprint has step 2, giving 4 * 1.5 / 2 = 3 columns and 2.25, so 3, rows.
  columns_ = static_cast<int32_t>(std::ceil(static_cast<float>(w) * 1.5f / static_cast<float>(step_)));
  rows_ = static_cast<int32_t>(std::ceil(static_cast<float>(h) * 1.5f / static_cast<float>(step_)));
  const math::Vec2 tile = building.glade->TileSize();
  cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
  for (Cell& c : cells_) {
    const std::string image = "buildfx_" + std::to_string(std::rand() % 4 + 1);
    c.sprite.Create(image, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    c.sprite.size = math::Vec2(tile.x * static_cast<float>(step_), tile.y * static_cast<float>(step_));
  }
  Layout();
}

// Gives the cells new places while their images stay the same. Positions are in world units, so
// the camera can move between shuffles.
void VDABuildFX::Layout() {
  const math::Vec2 tile = building_.glade->TileSize();
  const math::Vec2 origin = building_.glade->TileToWorld(building_.tileX, building_.tileY);
  const math::Vec2 area(static_cast<float>(building_.width) * tile.x, static_cast<float>(building_.height) * tile.y);
  if (cells_.size() == 1) {
    Cell& c = cells_.front();
    c.position = origin + tile * 0.5f - c.sprite.size * 0.5f;
  } else {
    const math::Vec2 spacing(area.x / static_cast<float>(columns_), area.y / static_cast<float>(rows_));
    std::vector<math::Vec2> points;
    for (int32_t i = 0; i < columns_; ++i)
      for (int32_t j = 0; j < rows_; ++j)
        points.emplace_back((static_cast<float>(i) + 0.5f) * spacing.x, (static_cast<float>(j) + 0.5f) * spacing.y);
    // There is one grid point per cell, and a used point is erased, so no two cells share one. The
    // jitter of up to a quarter tile hides the regular grid.
    for (Cell& c : cells_) {
      if (points.empty()) break;
      const size_t k = static_cast<size_t>(std::rand()) % points.size();
      const math::Vec2 jitter = num::Random::Instance().Vec2(math::Vec2(-0.25f * tile.x, -0.25f * tile.y),
                                                              math::Vec2(0.25f * tile.x, 0.25f * tile.y));
      // Grid points are cell centres; half the size comes off to get the top-left corner.
      c.position = origin + points[k] + jitter - c.sprite.size * 0.5f;
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  const float wait = num::Random::Instance().Float(1.5f, 2.5f);
  reshuffle_.duration = reshuffle_.remaining = wait;
}

void VDABuildFX::Update(float dt) {
  reshuffle_.Update(dt);
  // Layout starts the counter afresh, so a long dt leads to one shuffle and not several.
  if (reshuffle_.remaining < 0.0f) Layout();
  for (Cell& c : cells_) c.sprite.Animate(dt);
}

void VDABuildFX::Render() {
  const math::Vec2 camera = building_.glade->CameraPosition();
  for (Cell& c : cells_) {
    if (!c.sprite.HasImage()) continue;
    // Drawn without DrawAt, which would replace the size set in the constructor with the image's
    // own.
    c.sprite.position = c.position - camera;
    c.sprite.Render();
  }
}
