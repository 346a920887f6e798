// The characters that move over the island: the common walking, animating and thinking of
// tourists and cars, and the table that describes their looks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/core/base/math/math_counter.h"
#include "engine/sprites/ui_sprite.h"
#include "game/world/map_object.h"

class VDAGlade;
class VDABuilding;
class VDAPath;
struct VDATile;

enum CritterKind : int32_t { kCritterTourist = 0, kCritterWorkcar = 1, kCritterEventcar = 2, kCritterNone = 4 };
const char* CritterKindName(int32_t kind);
int32_t CritterKindFromName(std::string_view name);

enum CritterMode : int32_t { kCritterWalking = 0, kCritterInside = 1, kCritterSwimming = 2 };
enum CritterAnim : int32_t { kAnimIdle = 0, kAnimWalk = 1, kAnimAction = 2 };
enum Facing : int32_t { kFacingDown = 0, kFacingLeft = 1, kFacingUp = 2, kFacingRight = 3 };
const char* FacingName(int32_t facing);
// Appends the value's decimal digits (std::to_string's text) without a temporary string.
void AppendDecimal(std::string& text, int32_t value);
// prefix + FacingName(facing) for the prefixes of the animation names ("Walk_", "Swim_",
// "idle_"), as literals.
std::string_view FacingAnimName(std::string_view prefix, int32_t facing);
enum CritterMoveKind : int32_t { kMoveNone = 0, kMoveComeOut = 1, kMoveGoIn = 2, kMoveFadeOut = 3 };

// One row of the critter table, its values already brought into range.
struct CritterRow {
  std::string name, baseSprite, portrait, desc;
  int32_t variation = -1;
  int32_t width = 1, height = 1;
  float workSpeed = 3.0f;
};

class VDACritter : public VDAObject {
 public:
  explicit VDACritter(VDAGlade* island);
  ~VDACritter() override;

  // Map object.
  void Update(float dt) override;
  void Render(const math::Vec2& camera) override;
  void RenderOverlay(const math::Vec2& camera) override;
  void GetBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const override;
  int32_t GetTileX() const override { return depthX; }
  int32_t GetTileY() const override { return depthY; }
  bool IsClickable() const override { return critterKind == kCritterTourist; }
  void OnClick() override;
  std::string GetLabelKey() const override { return descKey; }

  virtual void LoadData(const CritterRow& row);
  // Saved islands: ten 32-bit values of class data (zero where a class writes nothing), and
  // the restore of the mode and target building saved with the critter.
  static constexpr int kSaveValues = 10;
  virtual void SaveState(int32_t* /*data*/, int32_t /*count*/) const {}
  virtual void LoadState(const int32_t* /*data*/, int32_t /*count*/) {}
  virtual void OnRestore(int32_t savedMode, const std::string& buildingName, int32_t x, int32_t y);
  virtual bool OnEnterTile(int32_t /*x*/, int32_t /*y*/) { return false; }
  virtual bool OnBeforeEnterTile(int32_t /*x*/, int32_t /*y*/) { return false; }
  virtual void OnArrive() {}
  virtual bool ChooseDestination() { return false; }
  // Names are literals: every walker asks for its animation's name every frame, and the name
  // waiting for the cycle end and the one shown are kept as views of them.
  virtual std::string_view GetAnimName(int32_t anim) const;
  virtual void OnSpriteReload() {}
  virtual void SetTargetBuilding(VDABuilding* building);
  virtual void SetMode(int32_t newMode, bool force = false);
  virtual void Dismiss();
  virtual void FollowPath(float dt);
  virtual bool StepToNextNode();
  virtual void UpdateInside(float /*dt*/) {}
  virtual void UpdateSwimming(float /*dt*/) {}
  virtual void UpdateAnimation(float dt);
  // One cycle of the current body animation in seconds (1 without one). Tests stand in a
  // sprite of known length here.
  virtual float AnimLength() const { return sprite.GetAnimLength(); }
  // Advances the body animation; true when a cycle ended or there is no animation.
  virtual bool AdvanceAnimation(float dt);

  bool WalkTo(int32_t x, int32_t y);
  void PlaceAt(int32_t x, int32_t y);
  bool TryEnterBuilding(VDABuilding& building);
  void MoveTowardBuilding(int32_t moveKindIn, VDABuilding& building, float delay);
  void StartScriptedMove(int32_t moveKindIn, int32_t x, int32_t y, float delay);
  void SendTo(const math::Vec2& world);
  void SetAnimation(int32_t anim, bool reload);
  const std::string& SpritePrefix() const { return spritePrefix_; }
  void SetSpritePrefix(std::string prefix);
  // The sprite name that waits for the cycle end, empty without one.
  std::string PendingSpriteName() const;
  void SetBubble(bool shown, const std::string& icon);
  bool IsOnBorderOf(VDABuilding& building) const;
  static int32_t FacingToward(const VDACritter& critter, const VDABuilding& building);
  bool OccupiesTile(int32_t x, int32_t y, int32_t lookahead) const;
  // The target building while it stands, else null.
  VDABuilding* Target() const;
  VDAGlade* Island() const { return island_; }
  VDAPath* Path() const { return path_; }
  bool HasNextTile() const { return nextTile_ != nullptr; }
  math::Vec2 TileWorld(int32_t x, int32_t y) const;

  util::Handle<VDAObject> handle;
  int32_t critterKind = kCritterNone;
  int32_t mode = kCritterWalking;
  std::string descKey, portrait;
  int32_t depthX = 0, depthY = 0;
  math::Vec2 sendTarget{0.0f, 0.0f};
  bool sendPending = false;
  math::Vec2 worldPos{0.0f, 0.0f};
  ui::UISprite sprite;
  uint32_t tint = 0xFFFFFFFFu;
  math::Counter stepTimer{1.0f};
  int32_t variant = 0;
  ui::UISprite bubble;
  ui::UISprite bubbleIcon;
  math::Counter idleTimer{10.0f};
  float bubbleAlpha = 0.0f;
  bool bubbleShown = false;
  util::Handle<VDABuilding> targetBuilding;
  math::Counter workTimer{3.0f};
  math::Counter decisionTimer{1.0f};
  bool mirrored = false;
  int32_t animKind = kAnimIdle;
  int32_t facing = kFacingDown;
  int32_t moveKind = kMoveNone;
  math::Counter moveTimer{0.0f};
  int32_t moveTargetX = -1, moveTargetY = -1;
  float moveDelay = -1.0f;
  float fade = 1.0f;
  bool hidden = false;

 protected:
  // The scripted move's share of the frame; true when it handled the frame.
  bool UpdateScriptedMove(float dt);
  // Loads the sprite of the prefix and that animation name; the name no longer waits.
  void LoadSprite(std::string_view anim, bool restartStep);
  void IdleBehaviour(float dt);

  VDAGlade* island_;
  VDAPath* path_ = nullptr;
  VDATile* nextTile_ = nullptr;
  std::vector<std::string> failedSprites_;  // names logged once as missing, not loaded again
  // Every walker compares what waits with what is shown every frame: both are the prefix and an
  // animation name, so only the short literal part is kept and compared.
  std::string spritePrefix_;
  std::string_view pendingAnim_;
  bool hasPending_ = false;
  std::string_view loadedAnim_;
  bool hasLoaded_ = false;
};

// The critter table: loaded once from its file, makes critters by kind.
class VDACritterData {
 public:
  static constexpr const char* kFile = "info/critters.lua";
  static VDACritterData& Instance();
  static void Destroy();
  explicit VDACritterData(std::string_view file);

  std::unique_ptr<VDACritter> CreateCritter(int32_t kind, VDAGlade* island) const;
  std::unique_ptr<VDACritter> CreateByName(const std::string& name, VDAGlade* island) const;
  const CritterRow* Find(std::string_view name) const;
  const std::vector<CritterRow>& Rows() const { return rows_; }

 private:
  std::vector<CritterRow> rows_;
};
