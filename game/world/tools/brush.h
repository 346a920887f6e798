// The player's mouse tools on the island: one current tool at a time, owned by the island,
// which routes presses, releases, moves, the wheel, drawing and updates to it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/auto_border.h"
#include "engine/sprites/ui_sprite.h"
#include "game/world/road_network.h"

class SpriteBatch;
class VDABuilding;
class VDAGlade;
class VDAObject;
class VDAStaticTextFX;

// Sound events of the catalogue the tools request.
constexpr int kSoundRoadPlaced = 10;
constexpr int kSoundBuildingPlaced = 11;
constexpr int kSoundDemolish = 13;
constexpr int kSoundHarvest = 31;
constexpr int kSoundInvalid = 34;

enum VDABrushKind : int32_t {
  kBrushBuilding = 0,
  kBrushChopWood = 2,
  kBrushHarvest = 3,
  kBrushTill = 4,
  kBrushPlant = 5,
  kBrushUproot = 6,
  kBrushRoad = 7,
  kBrushDemolish = 9,
};

// Runs "CreatePrompt('KEY','')" on the console: how every tool asks for the player's attention.
void ShowToolPrompt(const std::string& key);

class VDABrush {
 public:
  VDABrush(VDAGlade* island, const std::string& name);
  virtual ~VDABrush();
  VDABrush(const VDABrush&) = delete;
  VDABrush& operator=(const VDABrush&) = delete;

  // The island's hooks are pure: every tool says what it does with each, even when that is
  // nothing, so a new tool cannot miss an input or a change of the island by leaving one out.
  virtual void Render(const math::Vec2& camera) = 0;
  // The visible tile rectangle, during the island's tile overlay pass.
  virtual void RenderTileOverlay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SpriteBatch& batch) = 0;
  // The same rectangle, after the overlays.
  virtual void RenderPreview(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
  // Left button pressed.
  virtual void OnMouseDown() = 0;
  // Left button released.
  virtual void Apply() = 0;
  // In the level editor a held button applies the tool every frame.
  virtual bool AppliesWhileHeld() const = 0;
  virtual void Update(float dt);
  virtual void SetMousePos(const math::Vec2& position) { pointer = position; }
  virtual void OnBuildingRemoved() = 0;
  // The island shows its prime, eco and decor tile overlays.
  virtual bool ShowsTileOverlays() const = 0;
  virtual void OnWheel(int delta, int unused) = 0;

  // The tile under the pointer (pointer + camera); false off the map.
  bool TileUnderPointer(int32_t& x, int32_t& y) const;
  // One of the tool's tile sprites centred on a tile.
  void DrawOnTile(ui::UISprite& sprite, int32_t x, int32_t y, uint32_t colour = 0xFFFFFFFFu);
  // A refused click: the refusal sound and the reason's text (a string-table key) in red above
  // the pointer, in place of the last reason still showing; the log keeps it too.
  void ShowRefusal(const std::string& key);

  math::Vec2 pointer{0.0f, 0.0f};
  VDAGlade* island;
  std::string name;
  bool done = false;
  float age = 0.0f;
  ui::UISprite invalidTile;
  ui::UISprite validTile;
  int32_t kind = kBrushBuilding;
  bool buttonDown = false;
  bool fresh = true;

 private:
  std::string lastRefusal_;
};

// The outline of the tiles a ghost can cover: a cell is inside when byte 1 of its tile is set.
class VDABuildingBrushBorder : public AutoBorder {
 public:
  VDABuildingBrushBorder(VDAGlade* island, const std::vector<uint8_t>* validity);
  bool CellTakesPart(int32_t x, int32_t y) const override;
  bool NeighbourCounts(int32_t x, int32_t y) const override;
  void GetCellSize(float& width, float& height) const override;
  void GetCellPosition(int32_t x, int32_t y, math::Vec2& out) const override;

 private:
  bool Covered(int32_t x, int32_t y) const;
  VDAGlade* island_;
  const std::vector<uint8_t>* validity_;
  int32_t gridWidth_, gridHeight_;
};

class VDABuildingBrush : public VDABrush {
 public:
  static constexpr float kMinAge = 0.5f;

  VDABuildingBrush(VDAGlade* island, const std::string& buildingName);
  ~VDABuildingBrush() override;

  void CreateGhost();
  void RebuildValidity();
  bool IsValidAt(int32_t x, int32_t y);
  // The tile the ghost's top-left corner would take under the pointer.
  void Candidate(int32_t& x, int32_t& y) const;
  // A critter stands on, or is about to step onto, a tile within one tile of the footprint at
  // that corner: a placement there is refused.
  bool GuestsInTheWay(int32_t x, int32_t y) const;

  void Render(const math::Vec2& camera) override;
  void RenderTileOverlay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SpriteBatch& batch) override;
  void RenderPreview(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  // The ghost is dropped on the release.
  void OnMouseDown() override {}
  void Apply() override;
  // One building per click: held, the ghost would be dropped again on every frame.
  bool AppliesWhileHeld() const override { return false; }
  void Update(float dt) override;
  void OnBuildingRemoved() override { RebuildValidity(); }
  bool ShowsTileOverlays() const override { return true; }
  void OnWheel(int delta, int unused) override;

  VDABuilding* Ghost() const { return ghost_.get(); }
  // Byte 0: the ghost may stand with its top-left tile here; byte 1: covered by a valid position.
  const std::vector<uint8_t>& Validity() const { return validity_; }
  bool rebuilding = false;

 protected:
  // Whether the player can pay every entry of the ghost's cost now.
  bool CanPay() const;
  // The top-left tiles where the ghost may stand, row by row: what RebuildValidity marks.
  void ValidCorners(std::vector<TilePos>& out);
  // The outline colour of a service level; 0 for a level that shows none.
  static uint32_t ServiceOutlineColour(int32_t level);
  // A staffed ghost at the candidate: its path to the source that would staff it.
  void RenderStaffSourceOutline(int32_t cx, int32_t cy);
  // A staff source at the candidate: the buildings it would serve, by how well.
  void RenderServedOutlines(int32_t cx, int32_t cy);
  std::unique_ptr<VDABuilding> ghost_;
  math::Vec2 halfSize_{0.0f, 0.0f};
  ui::UISprite darkTile_;
  ui::UISprite buildTile_;
  std::vector<uint8_t> validity_;
  std::unique_ptr<VDABuildingBrushBorder> outline_;
  // The corner the ghost's staff path was last solved for; -1 when none.
  int32_t staffPathX_ = -1, staffPathY_ = -1;
};

// Shows the Gold price, refuses a short stock and keeps placing.
class VDABuildingCostedBrush : public VDABuildingBrush {
 public:
  VDABuildingCostedBrush(VDAGlade* island, const std::string& buildingName);
  ~VDABuildingCostedBrush() override;
  int32_t Cost() const;
  void Render(const math::Vec2& camera) override;
  void Apply() override;

 private:
  std::unique_ptr<VDAStaticTextFX> costText_;
};

class VDARoadBrush : public VDABrush {
 public:
  // The tool's codes for the ten road and jetty pictures. The island numbers the same pictures
  // differently (RoadShape); a scoped type keeps a code from passing for a shape.
  enum class Piece : int32_t {
    kHorizontal = 0,
    kVertical = 1,
    kCornerTopLeft = 2,
    kCornerTopRight = 3,
    kCornerBottomLeft = 4,
    kCornerBottomRight = 5,
    kEndLeft = 6,
    kEndRight = 7,
    kEndTop = 8,
    kEndBottom = 9,
  };
  static constexpr int32_t kPieceCount = 10;
  enum Axis : int32_t { kAxisNone = 0, kAxisHorizontal = 1, kAxisVertical = 2 };
  struct Step {
    int32_t x = 0, y = 0;
    Piece piece = Piece::kHorizontal;
    bool operator==(const Step& o) const { return x == o.x && y == o.y && piece == o.piece; }
  };

  explicit VDARoadBrush(VDAGlade* island);
  ~VDARoadBrush() override;

  void BuildPath();
  bool IsConnected();
  bool TouchesWorkshops(int32_t x, int32_t y);
  bool CanTakePiece(int32_t x, int32_t y);
  bool IsExistingWay(int32_t x, int32_t y);
  int32_t PathCost() const;

  void Render(const math::Vec2& camera) override;
  void RenderTileOverlay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SpriteBatch& batch) override;
  // The path and its cost are drawn over everything, in Render.
  void RenderPreview(int32_t, int32_t, int32_t, int32_t) override {}
  void OnMouseDown() override;
  // The path follows every move of a drag, not only the frames drawn: a quick drag on a slow
  // frame ends where the pointer was released, and its first leg keeps the drag's first direction.
  void SetMousePos(const math::Vec2& position) override;
  void Apply() override;
  // A road is laid once, on the release that ends the drag.
  bool AppliesWhileHeld() const override { return false; }
  void Update(float dt) override;
  // The path is built again from the tiles on every drawn frame and on the release, and its
  // link to a workshop is checked when it is laid: a removed building leaves nothing stale.
  void OnBuildingRemoved() override {}
  bool ShowsTileOverlays() const override { return true; }
  // A road has one width and one look: there is nothing to turn or cycle.
  void OnWheel(int, int) override {}

  int32_t startX = 0, startY = 0;
  // Starts at the start tile: a release before anything was drawn builds that one tile.
  int32_t endX = 0, endY = 0;
  bool dragging = false;
  std::vector<Step> path;
  int32_t landTiles = 0;
  int32_t waterTiles = 0;
  Axis firstAxis = kAxisNone;

 private:
  void DrawPiece(const Step& step);
  std::array<ui::UISprite, kPieceCount> roadPieces_;
  std::array<ui::UISprite, kPieceCount> jettyPieces_;
  ui::UISprite darkTile_;
  std::unique_ptr<VDAStaticTextFX> costText_;
};

class VDADemolishBrush : public VDABrush {
 public:
  static constexpr float kCoolDown = 0.25f;
  enum Mode : int32_t { kModeNone = 0, kModeTile = 1, kModeBuilding = 2 };

  explicit VDADemolishBrush(VDAGlade* island);
  ~VDADemolishBrush() override;

  bool CanDemolish(const VDABuilding& building) const;
  void DemolishBuilding(VDABuilding& building);
  void DemolishTile(int32_t x, int32_t y);

  void OnMouseDown() override;
  // A drag clears the ways along the pointer's whole path, however few frames it spanned.
  void SetMousePos(const math::Vec2& position) override;
  void Update(float dt) override;
  void Apply() override;
  // One building or tile per click, after the cool-down.
  bool AppliesWhileHeld() const override { return false; }
  void Render(const math::Vec2& camera) override;
  // The tool marks only the target under the pointer, in Render.
  void RenderTileOverlay(int32_t, int32_t, int32_t, int32_t, SpriteBatch&) override {}
  void RenderPreview(int32_t, int32_t, int32_t, int32_t) override {}
  bool ShowsTileOverlays() const override { return false; }
  // A building gone between press and release is no longer the target.
  void OnBuildingRemoved() override;
  // Demolition has no choice to cycle.
  void OnWheel(int, int) override {}

  VDABuilding* Target() const;
  Mode mode = kModeNone;
  math::Counter coolDown{kCoolDown};

 private:
  VDABuilding* BuildingUnderPointer() const;
  // Clears the way on that tile, if there is one, and remembers the tile as the drag's last.
  void ClearWay(int32_t x, int32_t y);
  util::Handle<VDABuilding> target_;
  int32_t triedX_ = -1, triedY_ = -1;
  std::unique_ptr<VDAStaticTextFX> costText_;
};

// The rectangle tools: drag from a start tile to the pointer, both ends included.
class VDAFieldBrush : public VDABrush {
 public:
  using VDABrush::VDABrush;
  void OnMouseDown() override;
  // The rectangle's far corner follows every move, so a release ends it where the pointer was
  // released even when no frame was drawn since the press.
  void SetMousePos(const math::Vec2& position) override;
  void Render(const math::Vec2& camera) override;
  // The till, plant and uproot tools answer the island alike: each draws its rectangle tile
  // by tile in Render and acts once, on the release that ends the drag.
  void RenderTileOverlay(int32_t, int32_t, int32_t, int32_t, SpriteBatch&) override {}
  void RenderPreview(int32_t, int32_t, int32_t, int32_t) override {}
  bool ShowsTileOverlays() const override { return false; }
  bool AppliesWhileHeld() const override { return false; }
  // The rectangle's tiles are read again on every frame and on the release.
  void OnBuildingRemoved() override {}
  // A rectangle has no choice to cycle.
  void OnWheel(int, int) override {}
  void Rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
  // The rectangle a release works on.
  void ReleaseRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);

  int32_t startX = 0, startY = 0;
  int32_t currentX = 0, currentY = 0;
  bool dragging = false;

 protected:
  virtual void DrawTile(int32_t x, int32_t y) = 0;
};

class VDATillBrush : public VDAFieldBrush {
 public:
  explicit VDATillBrush(VDAGlade* island);
  void Apply() override;
  void Update(float dt) override;

 protected:
  void DrawTile(int32_t x, int32_t y) override;

 private:
  ui::UISprite untilled_;
};

class VDAUprootBrush : public VDAFieldBrush {
 public:
  explicit VDAUprootBrush(VDAGlade* island);
  void Apply() override;

 protected:
  void DrawTile(int32_t x, int32_t y) override;

 private:
  void Flag(int32_t x, int32_t y);
};

// Plants the crop on every free tilled field of the rectangle; the preview plant of the crop
// comes from the island's plant maker.
class VDAPlantBrush : public VDAFieldBrush {
 public:
  VDAPlantBrush(VDAGlade* island, const std::string& crop);
  ~VDAPlantBrush() override;
  void Apply() override;
  void Update(float dt) override;
  VDAObject* Preview() const { return preview_.get(); }

 protected:
  void DrawTile(int32_t x, int32_t y) override;

 private:
  void MakePreview();
  std::unique_ptr<VDAObject> preview_;
};

// Tools that act on the selection: they last while something is selected.
class VDAActionBrush : public VDABrush {
 public:
  using VDABrush::VDABrush;
  ~VDAActionBrush() override;
  // Runs every frame while the selection holds something.
  virtual void Continue() = 0;
  virtual bool HasTargets() const;
  void Update(float dt) override;
  // An action tool shows only its cursor: it draws nothing, on the map or over it.
  void Render(const math::Vec2& /*camera*/) override {}
  void RenderTileOverlay(int32_t, int32_t, int32_t, int32_t, SpriteBatch&) override {}
  void RenderPreview(int32_t, int32_t, int32_t, int32_t) override {}
  bool ShowsTileOverlays() const override { return false; }
  // It acts once, on the first release, and ends.
  void OnMouseDown() override {}
  bool AppliesWhileHeld() const override { return false; }
  void OnWheel(int, int) override {}
};

class VDAActionChopWood : public VDAActionBrush {
 public:
  explicit VDAActionChopWood(VDAGlade* island);
  void Apply() override;
  // The tool acts on the release alone: it has nothing to keep up while it waits.
  void Continue() override {}
  // The building looked at may be the one removed.
  void OnBuildingRemoved() override { looked = nullptr; }
  VDABuilding* looked = nullptr;
};

class VDAActionHarvest : public VDAActionBrush {
 public:
  explicit VDAActionHarvest(VDAGlade* island);
  void Apply() override;
  // The tool acts on the release alone: it has nothing to keep up while it waits.
  void Continue() override {}
  // It looks at plants, which are no buildings.
  void OnBuildingRemoved() override {}
  VDAObject* looked = nullptr;
};

// A grown crop picked: one of its resource, and it grows back. False (nothing changed) for
// anything else.
bool HarvestPlant(VDAGlade& island, VDAObject* object);
// Once per time unit: tiles set aside for tilling have been tilled, and bare fields flagged for
// uprooting are plain land again.
void TurnFieldMarks(VDAGlade& island);
