// The common life of every critter: a step between tiles lasts one walk cycle, animations
// change at cycle ends, scripted moves slide into and out of buildings.
#include "game/world/critter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/base/log/log.h"
#include <cctype>
#include "engine/script/state_holder.h"
#include "engine/script/table_readers.h"
#include "engine/sprites/image_loader.h"
#include "engine/sprites/sprite_set.h"
#include "game/buildings/building.h"
#include "game/world/critter_car.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/tile.h"

namespace {

// Moves, animates and draws a critter, and builds critters from the rows of a script table.
// CreateByName finds the row, makes the matching subclass and hands it the row through LoadData.
// Each frame, Update runs a scripted move if there is one, otherwise takes a waiting send order,
// steps along the path or idles, and last swaps in the pending animation when a cycle ends.
// stepTimer ties the parts together: LoadSprite gives it the animation's length, FollowPath turns
// its progress into a position, and its end makes StepToNextNode commit the tile.
constexpr int32_t kMaxVariation = 99;
constexpr int32_t kMaxCritterFootprint = 8;

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for negative values, which a plain char above 127 may
  // have.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Replaces the top byte and keeps the other three. The product is truncated, so 0xFFFFFFFF with
// alpha 0.5 gives 127.5, then 127, and the result is 0x7FFFFFFF.
uint32_t WithAlpha(uint32_t colour, float alpha) {
  const float a = std::clamp(alpha, 0.0f, 1.0f);
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(a * 255.0f) << 24);
}

std::unique_ptr<VDACritterData> g_critterData;

}  // namespace

void AppendDecimal(std::string& text, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion always fits. to_chars
  // writes no terminator, which is why the text is appended by length.
  char digits[12];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
  text.append(digits, static_cast<size_t>(r.ptr - digits));
}

const char* CritterKindName(int32_t kind) {
  switch (kind) {
    case kCritterTourist: return "tourist";
    case kCritterWorkcar: return "workcar";
    case kCritterEventcar: return "eventcar";
    default: return "invalid";
  }
}

int32_t CritterKindFromName(std::string_view name) {
  // Every new guest asks with the table's own spelling: that is looked for first, as it stands.
  for (int32_t k = kCritterTourist; k <= kCritterEventcar; ++k)
    if (name == CritterKindName(k)) return k;
  // Only a name in another case, such as "Tourist", or an unknown one gets as far as this slower
  // pass.
  for (int32_t k = kCritterTourist; k <= kCritterEventcar; ++k)
    if (IEquals(name, CritterKindName(k))) return k;
  return kCritterNone;
}

const char* FacingName(int32_t facing) {
  switch (facing) {
    case kFacingLeft: return "left";
    case kFacingUp: return "up";
    case kFacingRight: return "right";
    default: return "down";
  }
}

// The returned views refer to static literals, so they stay valid after the call and no string is
// built per frame. A prefix other than "Walk_" or "Swim_" selects the idle row, and an unknown
// facing counts as down.
std::string_view FacingAnimName(std::string_view prefix, int32_t facing) {
  static constexpr std::string_view kNames[3][4] = {{"Walk_left", "Walk_up", "Walk_right", "Walk_down"},
                                                    {"Swim_left", "Swim_up", "Swim_right", "Swim_down"},
                                                    {"idle_left", "idle_up", "idle_right", "idle_down"}};
  const int row = prefix == "Walk_" ? 0 : prefix == "Swim_" ? 1 : 2;
  switch (facing) {
    case kFacingLeft: return kNames[row][0];
    case kFacingUp: return kNames[row][1];
    case kFacingRight: return kNames[row][2];
    default: return kNames[row][3];
  }
}

// ---------------------------------------------------------------------------------------------

VDACritter::VDACritter(VDAGlade* island) : VDAObject(island), island_(island) {
  kind = kObjectCritter;
  // Starts on a random tile with x in 1..10 and y in 5..9; PlaceAt moves the critter elsewhere.
  tileX = depthX = std::rand() % 10 + 1;
  tileY = depthY = std::rand() % 5 + 5;
  if (island_) {
    path_ = island_->Graph().CreatePath();
    worldPos = TileWorld(tileX, tileY);
  }
  // Every critter made (a hundred guests in one arrival tick) takes the same bubble: its name is
  // looked up once for each state of the sprite set.
  static const std::string kBubble = "Thought_bubble";
  // These are shared by all critters. bubbleKnown marks the first look-up, so a generation of 0 is
  // not mistaken for a cached result, and a sprite that was not found is also remembered until the
  // generation changes.
  static uint32_t bubbleGeneration = 0;
  static bool bubbleKnown = false;
  static ui::SpriteInstance* bubbleFound = nullptr;
  const ui::SpriteSet& sprites = ui::SpriteSet::Get();
  if (!bubbleKnown || bubbleGeneration != sprites.Generation()) {
    bubbleFound = sprites.GetSprite(kBubble);
    bubbleGeneration = sprites.Generation();
    bubbleKnown = true;
  }
  bubble.CreateFound(bubbleFound, kBubble, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

VDACritter::~VDACritter() {
  // The graph that made the path also has to delete it, so the island must still exist when a
  // critter is destroyed.
  if (island_ && path_) island_->Graph().DeletePath(path_);
}

math::Vec2 VDACritter::TileWorld(int32_t x, int32_t y) const {
  const math::Vec2 t = island_ ? island_->TileSize() : math::Vec2(0.0f, 0.0f);
  return math::Vec2(static_cast<float>(x) * t.x, static_cast<float>(y) * t.y);
}

// The target is kept as a handle and resolved at each use, so callers have to expect null, as they
// get without an island.
VDABuilding* VDACritter::Target() const { return island_ ? island_->Resolve(targetBuilding) : nullptr; }

// The order counts: description and size are set before SetAnimation at the end, because
// LoadSprite logs the one and computes the draw offset from the other.
void VDACritter::LoadData(const CritterRow& row) {
  name = row.name;
  critterKind = CritterKindFromName(row.name);
  portrait = row.portrait;
  descKey = row.desc;
  // Every arriving guest passes here: the texts are written into the members' own buffers,
  // without temporaries.
  tooltipKey.assign("TOOLTIP_").append(row.desc);
  width = row.width;
  height = row.height;
  workTimer.duration = workTimer.remaining = row.workSpeed;
  std::string prefix;
  prefix.reserve(row.baseSprite.size() + 4);  // the variant's digits and "_"
  prefix.assign(row.baseSprite);
  // A variation of 3 picks 1, 2 or 3, so a base sprite "guest" may become "guest2_" and load
  // "guest2_idle". With 0 or less no digit is added.
  if (row.variation > 0) {
    variant = std::rand() % row.variation + 1;
    AppendDecimal(prefix, variant);
  }
  prefix += '_';
  SetSpritePrefix(std::move(prefix));
  SetAnimation(kAnimIdle, true);
}

std::string_view VDACritter::GetAnimName(int32_t anim) const {
  if (anim == kAnimWalk) return FacingAnimName("Walk_", facing);
  if (anim == kAnimAction) return "Action_1";
  return "idle";
}

// Makes anim the shown image and clears the pending name. There are three outcomes: a name that
// failed earlier releases the sprite, an image already shown is kept, and anything else is loaded
// and noted as failed if no image results.
void VDACritter::LoadSprite(std::string_view anim, bool restartStep) {
  // The whole name is built only where it is needed: to load, and to look up the failed ones.
  const auto fullName = [&] {
    std::string n;
    n.reserve(spritePrefix_.size() + anim.size());
    n.assign(spritePrefix_).append(anim);
    return n;
  };
  // A name that failed is not loaded again: the image loader would log it at every cycle end.
  // A still image already shown is kept rather than reloaded each frame.
  bool failedBefore = false;
  if (!failedSprites_.empty()) {
    const std::string spriteName = fullName();
    failedBefore = std::find(failedSprites_.begin(), failedSprites_.end(), spriteName) != failedSprites_.end();
  }
  const bool named = !spritePrefix_.empty() || !anim.empty();
  // SetSpritePrefix clears hasLoaded_, so the same animation under a new prefix does not pass for
  // the one on show.
  const bool shown = named && hasLoaded_ && loadedAnim_ == anim && sprite.HasImage();
  if (!failedBefore && !shown) {
    sprite.Create(fullName(), math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    loadedAnim_ = anim;
    hasLoaded_ = true;
  }
  const bool failedNow = !failedBefore && !sprite.HasImage();
  if (failedNow) failedSprites_.push_back(fullName());
  // Callers often pass pendingAnim_ itself as anim. That view was copied on the call, so clearing
  // the member here does not disturb it.
  pendingAnim_ = std::string_view();
  hasPending_ = false;
  if (failedBefore)
    sprite.Release();
  else if (failedNow)
    LOG_ERROR("Invalid Critter Sprite for: " << descKey);
  const math::Vec2 size = sprite.GetSize(1.0f);
  const math::Vec2 t = island_ ? island_->TileSize() : math::Vec2(0.0f, 0.0f);
  const float w = width > 1 ? static_cast<float>(width) : 1.0f;
  const float h = height > 1 ? static_cast<float>(height) : 1.0f;
  // Centres the sprite across the tile and sets its bottom on the tile's bottom. A sprite of 0.10
  // by 0.12 on a tile of 0.06 by 0.05 gives (0.02, 0.07), which is later subtracted from the
  // position.
  drawOffset = math::Vec2((size.x / w - t.x) / 2.0f, size.y / h - t.y);
  // At a cycle end only the length is taken: restarting the running step there would hold a
  // critter whose cycle ends a hair before its step (or every frame, for a still image) in place.
  stepTimer.duration = AnimLength();
  if (restartStep) stepTimer.remaining = stepTimer.duration;
}

// With reload the image changes now and the step timer restarts. Without it the name only waits
// until Update sees the current cycle end, although animKind already tells the new kind.
void VDACritter::SetAnimation(int32_t anim, bool reload) {
  animKind = anim;
  pendingAnim_ = GetAnimName(anim);
  hasPending_ = !spritePrefix_.empty() || !pendingAnim_.empty();
  if (reload) LoadSprite(pendingAnim_, true);
}

void VDACritter::SetSpritePrefix(std::string prefix) {
  if (prefix == spritePrefix_) return;
  spritePrefix_ = std::move(prefix);
  hasLoaded_ = false;  // what is shown has the old looks
}

std::string VDACritter::PendingSpriteName() const {
  return hasPending_ ? spritePrefix_ + std::string(pendingAnim_) : std::string();
}

bool VDACritter::AdvanceAnimation(float dt) {
  // A critter without an image reports a finished cycle. Otherwise Update would never reach the
  // swap, and the next animation could not be loaded.
  if (!sprite.GetSpriteInstance()) return true;
  return sprite.Animate(dt);
}

void VDACritter::Update(float dt) {
  fade += (hidden ? -1.0f : 1.0f) * dt;
  fade = std::clamp(fade, 0.0f, 1.0f);
  // While the move runs, walking, decisions and the bubble's fade all stand still. On the frame it
  // ends the call returns false and the normal update goes on.
  if (moveKind != kMoveNone && UpdateScriptedMove(dt)) return;
  // A send order waits until no step is under way, so the critter never leaves a path between two
  // tiles; StepToNextNode clears nextTile_ to let it through.
  if (!nextTile_ && sendPending) {
    sendPending = false;
    if (path_) path_->Resolve();
    workTimer.remaining = workTimer.duration;
    int32_t x = 0, y = 0;
    // A target outside the island starts no walk, but the critter still returns to walking mode
    // below.
    if (island_ && island_->WorldToTile(sendTarget, x, y)) WalkTo(x, y);
    SetMode(kCritterWalking);
  }
  stepTimer.Update(dt);
  if (stepTimer.IsDone()) {
    StepToNextNode();
    stepTimer.duration = stepTimer.remaining = AnimLength();
  }
  // Tested after the step, which may have just cleared nextTile_ or chosen a new one.
  if (nextTile_) {
    FollowPath(dt);
  } else {
    // Kept full in the other modes, so a critter that returns to walking waits the whole time
    // before its next decision.
    if (mode != kCritterWalking) decisionTimer.remaining = decisionTimer.duration;
    if (mode == kCritterWalking)
      IdleBehaviour(dt);
    else if (mode == kCritterInside)
      UpdateInside(dt);
    else if (mode == kCritterSwimming)
      UpdateSwimming(dt);
  }
  // With nothing pending the critter falls back to idle, because LoadSprite clears the pending
  // name at each swap. A walker therefore has to ask for its animation again, as FollowPath does.
  if (AdvanceAnimation(dt)) {
    if (!hasPending_)
      SetAnimation(kAnimIdle, false);
    else
      OnSpriteReload();
    LoadSprite(pendingAnim_, false);
  }
  UpdateAnimation(dt);
}

void VDACritter::IdleBehaviour(float dt) {
  if (animKind != kAnimIdle) SetAnimation(kAnimIdle, false);
  decisionTimer.Update(dt);
  bool decided = false;
  if (decisionTimer.IsDone()) {
    decisionTimer.remaining = decisionTimer.duration;
    decided = ChooseDestination();
  }
  bool idleOut = false;
  if (!decided) {
    idleTimer.Update(dt);
    if (idleTimer.IsDone()) {
      idleOut = true;
      // The mode is already walking here, so without force SetMode would return before letting go
      // of the target building.
      SetMode(kCritterWalking, true);
    }
  }
  if (idleOut || decided) idleTimer.remaining = idleTimer.duration;
}

void VDACritter::FollowPath(float dt) {
  (void)dt;
  if (!nextTile_) return;
  VDATile* current = island_->GetTile(tileX, tileY);
  // When the critter's own tile is not there, the tile numbers are worked out again from the world
  // position by truncation: 0.35 with tiles 0.1 wide gives 3. A tile size of 0 gives 0 instead of
  // a division by zero.
  if (!current) {
    const math::Vec2 t = island_->TileSize();
    const int32_t x = t.x > 0.0f ? static_cast<int32_t>(worldPos.x / t.x) : 0;
    const int32_t y = t.y > 0.0f ? static_cast<int32_t>(worldPos.y / t.y) : 0;
    tileX = depthX = x;
    tileY = depthY = y;
    island_->MarkDrawListDirty();
    SetAnimation(kAnimIdle, false);
    OnArrive();
    return;
  }
  const math::Vec2 from = TileWorld(tileX, tileY);
  const math::Vec2 to = TileWorld(nextTile_->x, nextTile_->y);
  // The position moves only once the walk has been asked for. A quarter of the way from x 0.2 to
  // 0.3 it is 0.225.
  if (animKind == kAnimWalk) {
    const float p = stepTimer.GetProgress();
    worldPos = math::Vec2(from.x + (to.x - from.x) * p, from.y + (to.y - from.y) * p);
    const math::Vec2 size = sprite.GetSize(1.0f);
    // The depth tile follows the middle of the drawn sprite, so the draw order changes partway
    // through a step and not at its end. The list is marked only when that tile changes, not on
    // every frame.
    const math::Vec2 centre(worldPos.x - drawOffset.x + size.x / 2.0f, worldPos.y - drawOffset.y + size.y / 2.0f);
    int32_t dx = depthX, dy = depthY;
    if (island_->WorldToTile(centre, dx, dy) && (dx != depthX || dy != depthY)) {
      depthX = dx;
      depthY = dy;
      island_->MarkDrawListDirty();
    }
  }
  idleTimer.remaining = idleTimer.duration;
  // A horizontal difference wins over a vertical one, and a next tile equal to the own one keeps
  // the facing. This has to come before GetAnimName, which picks the walk by facing.
  if (nextTile_->x > tileX)
    facing = kFacingRight;
  else if (nextTile_->x < tileX)
    facing = kFacingLeft;
  else if (nextTile_->y > tileY)
    facing = kFacingDown;
  else if (nextTile_->y < tileY)
    facing = kFacingUp;
  const bool same = nextTile_->x == tileX && nextTile_->y == tileY;
  const int32_t want = same ? kAnimIdle : kAnimWalk;
  // Every walker asks every frame: the waiting name has the prefix, only its animation part differs.
  const std::string_view anim = GetAnimName(want);
  if (animKind != want || (hasPending_ && pendingAnim_ != anim)) {
    SetAnimation(want, false);
  } else if (want == kAnimWalk && !hasPending_) {
    // The walk is queued again after every swap, so the next cycle end repeats it instead of
    // dropping to idle.
    pendingAnim_ = anim;
    hasPending_ = !spritePrefix_.empty() || !anim.empty();
  }
}

// Commits the finished step and picks the next tile. True means the walk goes on; false means it
// ended, was cut short or was taken over by OnEnterTile.
bool VDACritter::StepToNextNode() {
  if (!nextTile_) return false;
  if (nextTile_->x > tileX)
    mirrored = false;
  else if (nextTile_->x < tileX)
    mirrored = true;
  tileX = nextTile_->x;
  tileY = nextTile_->y;
  worldPos = TileWorld(tileX, tileY);
  if (OnEnterTile(tileX, tileY)) return false;
  // Cuts the walk at this tile, and the next Update carries out the order.
  if (sendPending) {
    nextTile_ = nullptr;
    SetMode(kCritterWalking);
    return false;
  }
  if (!path_) {
    nextTile_ = nullptr;
    return false;
  }
  ++path_->index;
  // Passes over nodes equal to the tile just reached. With (3,4), (3,4), (4,4) and the critter on
  // (3,4), the walk goes on to (4,4) without a step in place.
  while (VDATile* n = path_->GetCurrentNode()) {
    if (n->x != tileX || n->y != tileY) break;
    ++path_->index;
  }
  VDATile* node = path_->GetCurrentNode();
  if (!node) {
    // Cleared before OnArrive, so a new walk started from there is not wiped out again.
    nextTile_ = nullptr;
    path_->Resolve();
    OnArrive();
    return false;
  }
  nextTile_ = node;
  // A refusal by the hook counts as an arrival on the tile where the critter stands.
  if (OnBeforeEnterTile(node->x, node->y)) {
    nextTile_ = nullptr;
    path_->Resolve();
    OnArrive();
    return false;
  }
  return true;
}

// True when the critter is already there, in which case OnArrive runs at once, or when a walk has
// started. A missing path or a refused first tile gives false without calling OnArrive.
bool VDACritter::WalkTo(int32_t x, int32_t y) {
  if (x == tileX && y == tileY) {
    if (path_) path_->Clear();
    nextTile_ = nullptr;
    OnArrive();
    return true;
  }
  idleTimer.remaining = idleTimer.duration;
  if (!island_ || !island_->GetTile(x, y) || !path_) return false;
  path_->FindPath(tileX, tileY, x, y, false);
  nextTile_ = path_->GetCurrentNode();
  if (!nextTile_ || OnBeforeEnterTile(nextTile_->x, nextTile_->y)) {
    nextTile_ = nullptr;
    path_->Resolve();
  }
  SetAnimation(kAnimIdle, true);
  stepTimer.duration = AnimLength();
  // The spent step timer and the animation moved to its end let the next Update take the first
  // step and swap in the walk, without waiting out an idle cycle.
  stepTimer.remaining = -1.0f;
  sprite.SetAnimTime(AnimLength());
  return nextTile_ != nullptr;
}

bool VDACritter::TryEnterBuilding(VDABuilding& building) {
  int32_t ex = 0, ey = 0;
  if (!building.FindEntrance(tileX, tileY, ex, ey, true)) return false;
  return WalkTo(ex, ey);
}

void VDACritter::PlaceAt(int32_t x, int32_t y) {
  tileX = depthX = x;
  tileY = depthY = y;
  worldPos = TileWorld(x, y);
  if (island_) island_->MarkDrawListDirty();
  SetMode(kCritterWalking);
  SetAnimation(kAnimIdle, true);
  nextTile_ = nullptr;
  if (path_) path_->Resolve();
}

// Entering walking mode is what releases the target building. Asking for the mode already set does
// nothing unless forced.
void VDACritter::SetMode(int32_t newMode, bool force) {
  if (newMode == mode && !force) return;
  mode = newMode;
  if (mode != kCritterWalking) idleTimer.remaining = idleTimer.duration;
  if (mode == kCritterWalking) SetTargetBuilding(nullptr);
}

void VDACritter::SetTargetBuilding(VDABuilding* building) {
  VDABuilding* old = Target();
  // Setting the same building again keeps the critter on its list; only a change or null takes it
  // off. Nothing is added to the new building here.
  if (old && old != building) old->RemoveWorker(handle);
  targetBuilding = building ? building->handle : util::Handle<VDABuilding>();
}

void VDACritter::OnRestore(int32_t savedMode, const std::string& buildingName, int32_t x, int32_t y) {
  sendPending = false;
  VDABuilding* b = island_ ? island_->GetBuildingAt(x, y) : nullptr;
  // The building at the saved place must still bear the saved name. The target is set before
  // SetMode, which drops it again if the saved mode is walking.
  SetTargetBuilding(b && !buildingName.empty() && IEquals(b->name, buildingName) ? b : nullptr);
  workTimer.remaining = workTimer.duration;
  SetMode(savedMode, true);
  if (animKind != kAnimIdle) SetAnimation(kAnimIdle, true);
}

void VDACritter::OnClick() {
  if (!IsClickable() || !island_) return;
  if (IslandHud* hud = island_->Hooks().hud) hud->RefreshTouristInfo(this);
}

void VDACritter::Dismiss() {
  SetMode(kCritterWalking);
  SetAnimation(kAnimIdle, false);
}

// Slides the picture toward or from a neighbouring tile while tileX and tileY stay as they are. A
// move to the own tile is ignored, except a fade out, which needs no direction.
void VDACritter::StartScriptedMove(int32_t moveKindIn, int32_t x, int32_t y, float delay) {
  const bool own = x == tileX && y == tileY;
  if (own && moveKindIn != kMoveFadeOut) return;
  int32_t fromX = tileX, fromY = tileY, toX = x, toY = y;
  // Coming out runs from the given tile to the own one, so the facing is reversed: from (4,7) to
  // an own tile (5,7) the critter faces right.
  if (moveKindIn == kMoveComeOut) std::swap(fromX, toX), std::swap(fromY, toY);
  if (toX > fromX)
    facing = kFacingRight;
  else if (toX < fromX)
    facing = kFacingLeft;
  else if (toY > fromY)
    facing = kFacingDown;
  else if (toY < fromY)
    facing = kFacingUp;
  SetAnimation(moveKindIn == kMoveFadeOut ? kAnimIdle : kAnimWalk, true);
  // Taken after the new animation is loaded, so the move lasts one cycle of that animation.
  moveTimer.duration = moveTimer.remaining = AnimLength();
  moveKind = moveKindIn;
  moveTargetX = x;
  moveTargetY = y;
  moveDelay = delay;
  // A critter coming out stays invisible during the delay; the other moves start opaque.
  tint = moveKindIn == kMoveComeOut ? 0x00FFFFFFu : 0xFFFFFFFFu;
}

// True means the move has used up this frame. During the delay only the animation advances.
bool VDACritter::UpdateScriptedMove(float dt) {
  AdvanceAnimation(dt);
  if (moveDelay > 0.0f) {
    moveDelay -= dt;
    return true;
  }
  moveTimer.Update(dt);
  if (moveTimer.IsDone()) {
    tint = 0xFFFFFFFFu;
    worldPos = TileWorld(tileX, tileY);
    moveKind = kMoveNone;
    SetAnimation(kAnimIdle, true);
    return false;
  }
  const float p = moveTimer.GetProgress();
  const math::Vec2 own = TileWorld(tileX, tileY);
  const math::Vec2 other = TileWorld(moveTargetX, moveTargetY);
  int32_t want = kAnimWalk;
  if (moveKind == kMoveComeOut) {
    // At a quarter of the way a critter coming out has alpha 63, while one going in or fading out
    // has 191.
    tint = WithAlpha(tint, p);
    worldPos = math::Vec2(other.x + (own.x - other.x) * p, other.y + (own.y - other.y) * p);
  } else if (moveKind == kMoveGoIn) {
    tint = WithAlpha(tint, 1.0f - p);
    worldPos = math::Vec2(own.x + (other.x - own.x) * p, own.y + (other.y - own.y) * p);
  } else {
    tint = WithAlpha(tint, 1.0f - p);
    want = kAnimIdle;
  }
  if (animKind != want) SetAnimation(want, true);
  return true;
}

// Picks the adjoining tile toward the building: sideways when level with its rows, otherwise up or
// down. For a building at (5,5) with height 2, a critter at (4,6) heads for (5,6) and one at (5,7)
// for (5,6) as well.
void VDACritter::MoveTowardBuilding(int32_t moveKindIn, VDABuilding& building, float delay) {
  int32_t x = tileX, y = tileY;
  const bool besideRows = tileY >= building.tileY && tileY < building.tileY + building.height;
  if (besideRows)
    x += tileX < building.tileX ? 1 : -1;
  else
    y += tileY < building.tileY ? 1 : -1;
  StartScriptedMove(moveKindIn, x, y, delay);
}

void VDACritter::SendTo(const math::Vec2& world) {
  sendTarget = world;
  sendPending = true;
}

void VDACritter::SetBubble(bool shown, const std::string& icon) {
  bubbleShown = shown;
  // Hiding keeps the icon, so it fades away together with the bubble.
  if (!shown) return;
  if (icon.empty())
    bubbleIcon.Release();
  else
    bubbleIcon.Create(icon, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

void VDACritter::UpdateAnimation(float dt) {
  const float goal = bubbleShown ? 255.0f : 0.0f;
  // The speed is four times the remaining gap but at least 255. From 0 to 255 it starts at 1020
  // and slows down; the floor takes over below a gap of 63.75, so the goal is actually reached.
  const float rate = std::max(255.0f, std::fabs(goal - bubbleAlpha) * 4.0f);
  if (bubbleAlpha < goal)
    bubbleAlpha = std::min(goal, bubbleAlpha + rate * dt);
  else
    bubbleAlpha = std::max(goal, bubbleAlpha - rate * dt);
  if (bubbleAlpha > 0.0f) {
    bubble.Animate(dt);
    bubbleIcon.Animate(dt);
  }
}

bool VDACritter::IsOnBorderOf(VDABuilding& building) const {
  // Membership is checked before the building is asked for anything.
  if (!island_ || !island_->HasBuilding(&building)) return false;
  std::vector<TilePos> border;
  building.CollectBorderTiles(border);
  for (const TilePos& t : border)
    if (t.x >= tileX && t.x < tileX + width && t.y >= tileY && t.y < tileY + height) return true;
  return false;
}

// Columns decide first. For a building at x 5 with width 2, a critter at x 4 faces right and one
// at x 7 faces left; at 5 or 6 the row decides.
int32_t VDACritter::FacingToward(const VDACritter& critter, const VDABuilding& building) {
  if (critter.tileX < building.tileX) return kFacingRight;
  if (critter.tileX >= building.tileX + building.width) return kFacingLeft;
  return critter.tileY < building.tileY ? kFacingDown : kFacingUp;
}

// A standing critter covers its footprint at its own tile. A walking one is tested only at the
// path nodes GetNodeAt gives for 0 up to lookahead, so a lookahead of 0 is then always false.
bool VDACritter::OccupiesTile(int32_t x, int32_t y, int32_t lookahead) const {
  auto covers = [&](int32_t cx, int32_t cy) { return x >= cx && x < cx + width && y >= cy && y < cy + height; };
  if (!nextTile_ || !path_) return covers(tileX, tileY);
  for (int32_t i = 0; i < lookahead; ++i) {
    const VDATile* n = path_->GetNodeAt(i);
    if (!n) break;
    if (covers(n->x, n->y)) return true;
  }
  return false;
}

void VDACritter::GetBounds(math::Vec2& min, math::Vec2& max, bool) const {
  // Uses the same offset and size as Render, so the bounds match the picture, in world and not
  // screen coordinates.
  const math::Vec2 off = GetDrawOffset();
  min = math::Vec2(worldPos.x - off.x, worldPos.y - off.y);
  const math::Vec2 size = sprite.GetSize(1.0f);
  max = math::Vec2(min.x + size.x, min.y + size.y);
}

namespace {

// The draw list keeps guests up to two screens past the edges; one wholly outside the game area
// would still cost its vertices and a draw that the device then throws away. The margin covers
// the half-pixel shift and the snapping of the quad builder, so no pixel of a skipped sprite
// could have shown; the letterbox bars cover the rest.
bool WhollyOffScreen(const math::Vec2& position, const math::Vec2& size) {
  constexpr float kMargin = 0.01f;
  // Positions are fractions of the screen. A sprite 0.05 wide at x -0.07 ends at -0.02 and is
  // skipped; at -0.055 it ends at -0.005 and is still drawn.
  return position.x + size.x < -kMargin || position.x > 1.0f + kMargin || position.y + size.y < -kMargin ||
         position.y > 1.0f + kMargin;
}

// Sprites drawn as the plain quad of their rectangle (the turned modes swap its sides).
bool DrawsOwnRect(const ui::UISprite& s) { return s.quadMode == 0 || s.quadMode == 2; }

}  // namespace

void VDACritter::Render(const math::Vec2& camera) {
  if (!sprite.HasImage()) return;
  const math::Vec2 off = GetDrawOffset();
  const float alpha = static_cast<float>(tint >> 24) / 255.0f * fade;
  sprite.mirror = mirrored;
  sprite.SetRect(math::Vec2(worldPos.x - camera.x - off.x, worldPos.y - camera.y - off.y), sprite.GetSize(1.0f),
                 0.0f, 1.0f, WithAlpha(tint, alpha));
  // Has to follow SetRect, which sets the position and size tested here.
  if (DrawsOwnRect(sprite) && WhollyOffScreen(sprite.position, sprite.size)) return;
  sprite.Render();
}

void VDACritter::RenderOverlay(const math::Vec2& camera) {
  if (bubbleAlpha <= 0.0f || !bubble.HasImage()) return;
  const float alpha = static_cast<float>(tint >> 24) / 255.0f * bubbleAlpha / 255.0f;
  const math::Vec2 off = GetDrawOffset();
  const math::Vec2 s = sprite.GetSize(1.0f);
  const math::Vec2 b = bubble.GetSize(1.0f);
  // Centred over the sprite with its lower edge at the sprite's top; a bubble wider than the
  // sprite sticks out equally on both sides.
  const math::Vec2 at(worldPos.x - camera.x - off.x + (s.x - b.x) / 2.0f, worldPos.y - camera.y - off.y - b.y);
  bubble.SetRect(at, b, 0.0f, 1.0f, WithAlpha(0xFFFFFFFFu, alpha));
  if (!DrawsOwnRect(bubble) || !WhollyOffScreen(bubble.position, bubble.size)) bubble.Render();
  if (bubbleIcon.HasImage()) {
    // The icon is 32 pixels square on any screen, as the bubble around it is drawn at its own
    // pixel size.
    const math::Vec2 icon(32.0f / ui::ScreenWidthPixels(), 32.0f / ui::ScreenHeightPixels());
    bubbleIcon.SetRect(math::Vec2(at.x + (b.x - icon.x) / 2.0f, at.y + (b.y - icon.y) / 2.0f), icon, 0.0f, 1.0f,
                       WithAlpha(0xFFFFFFFFu, alpha));
    if (!DrawsOwnRect(bubbleIcon) || !WhollyOffScreen(bubbleIcon.position, bubbleIcon.size)) bubbleIcon.Render();
  }
}

// ---------------------------------------------------------------------------------------------

VDACritterData& VDACritterData::Instance() {
  if (!g_critterData) g_critterData = std::make_unique<VDACritterData>(kFile);
  return *g_critterData;
}

void VDACritterData::Destroy() { g_critterData.reset(); }

VDACritterData::VDACritterData(std::string_view file) {
  script::StateHolder holder;
  holder.Load(file);
  const luakit::Object table = holder.GetGlobal("Critters");
  // Without the table the store stays empty, so every Find returns null and CreateByName logs a
  // warning.
  if (!table.IsTable()) {
    LOG_WARNING("Critter file " << file << " has no table Critters");
    return;
  }
  const int count = table.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object e = table.GetByIndex(i);
    if (!e.IsTable()) continue;
    CritterRow r;
    r.name = script::GetString(e, "Name", "");
    r.baseSprite = script::GetString(e, "BaseSprite", "");
    r.portrait = script::GetString(e, "Portrait", "");
    r.desc = script::GetString(e, "Desc", "");
    // The cap of 99 keeps the variant to two digits, within the space LoadData reserves.
    r.variation = std::clamp(script::GetInt(e, "Variation", -1), -1, kMaxVariation);
    r.width = std::clamp(script::GetInt(e, "Width", 1), 1, kMaxCritterFootprint);
    r.height = std::clamp(script::GetInt(e, "Height", 1), 1, kMaxCritterFootprint);
    const float speed = script::GetFloat(e, "WorkSpeed", 3.0f);
    r.workSpeed = std::isfinite(speed) ? speed : 3.0f;
    if (Find(r.name)) continue;  // the first row of a name is the one looked up
    rows_.push_back(std::move(r));
  }
}

// Case matters here, unlike in CritterKindFromName, so a row meant for CreateCritter must be
// spelled exactly as CritterKindName gives it. The pointer leads into rows_ and must not outlive
// this object.
const CritterRow* VDACritterData::Find(std::string_view name) const {
  for (const CritterRow& r : rows_)
    if (r.name == name) return &r;
  return nullptr;
}

std::unique_ptr<VDACritter> VDACritterData::CreateCritter(int32_t kind, VDAGlade* island) const {
  // An unknown kind becomes "invalid", which ends in null even if a row has that name.
  return CreateByName(CritterKindName(kind), island);
}

std::unique_ptr<VDACritter> VDACritterData::CreateByName(const std::string& critterName, VDAGlade* island) const {
  const CritterRow* row = Find(critterName);
  if (!row) {
    LOG_WARNING("Unable to load critter: Invalid table entry for " << critterName);
    return nullptr;
  }
  std::unique_ptr<VDACritter> c;
  switch (CritterKindFromName(critterName)) {
    case kCritterTourist: c = std::make_unique<VDACritterTourist>(island); break;
    case kCritterWorkcar: c = std::make_unique<VDACritterWorkcar>(island); break;
    case kCritterEventcar: c = std::make_unique<VDACritterEventcar>(island); break;
    // A row whose name is no known kind makes no critter.
    default: return nullptr;
  }
  c->LoadData(*row);
  return c;
}
