// What a building shows: its base and foreground sprites, state icons, live attachments, the
// construction cloud and the staffing outline, with the rules that choose colours and icons.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/auto_border.h"
#include "engine/sprites/ui_sprite.h"
#include "game/tables/building_sprites.h"

namespace bones {
class BipedInstance;
}
class VDABuilding;
class VDAGlade;

// A template of the sprite record made live for one building.
struct VDALiveAttachment {
  VDALiveAttachment();
  ~VDALiveAttachment();
  VDALiveAttachment(VDALiveAttachment&&) noexcept;
  VDALiveAttachment& operator=(VDALiveAttachment&&) noexcept;

  VDABuildingAttachment record;  // Offset in screen units here
  ui::UISprite sprite;
  std::unique_ptr<bones::BipedInstance> biped;
  float fade = 0.0f;  // 0..255
  float fadeTarget = 0.0f;
};

// The construction cloud: cells of "buildfx_1".."4" shuffled over the footprint every 1.5-2.5 s.
class VDABuildFX {
 public:
  struct Cell {
    ui::UISprite sprite;
    math::Vec2 position;  // world, top-left
  };
  explicit VDABuildFX(VDABuilding& building);
  void Update(float dt);
  void Render();
  // Step 1..4 from the footprint's smaller side.
  static int32_t StepFor(int32_t width, int32_t height);
  int32_t Step() const { return step_; }
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  const std::vector<Cell>& Cells() const { return cells_; }
  const math::Counter& Reshuffle() const { return reshuffle_; }

 private:
  void Layout();
  VDABuilding& building_;
  std::vector<Cell> cells_;
  int32_t step_ = 1;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  math::Counter reshuffle_;
};

// The selection outline ("border2") bound to one building at a time; its grid takes the size of
// the island it draws on.
class VDABorderBuilding : public AutoBorder {
 public:
  static VDABorderBuilding& Get(VDABuilding& building);
  static void Destroy();
  void Bind(VDABuilding& building);
  bool SortByTexture() const override { return true; }
  bool DrawAdditive() const override { return false; }
  bool SizePiecesToCell() const override { return false; }
  bool CentrePiecesInCell() const override { return true; }
  bool CellTakesPart(int32_t x, int32_t y) const override;
  bool NeighbourCounts(int32_t x, int32_t y) const override;
  void GetCellSize(float& width, float& height) const override;
  void GetCellPosition(int32_t x, int32_t y, math::Vec2& out) const override;

 private:
  bool InFootprint(int32_t x, int32_t y) const;
  VDABuilding* building_ = nullptr;
  int32_t gridW_ = -1, gridH_ = -1;
};

// Everything the building draws beside its records and state.
struct VDABuildingLook {
  ui::UISprite base;
  ui::UISprite foreground;
  math::Vec2 fgOffset;  // screen units from the footprint's corner
  ui::UISprite workerIcon, starIcon, demolishIcon, noRoadIcon, noStaffIcon, decorIcon;
  std::vector<VDALiveAttachment> attachments;
  bool hasPrimary = false;
  std::unique_ptr<VDABuildFX> buildFx;
  std::string loadedImage;
};

// The rules, apart from the drawing, for the tables that check them.
namespace building_draw {
// ARGB the building's sprites take: fading alpha, or grey showing how far it is built or torn down.
uint32_t Colour(const VDABuilding& building);
// Worker icons in a row: how many (max workers, held to 0..kMaxWorkerIcons) and the spacing in
// icon widths.
constexpr int32_t kMaxWorkerIcons = 8;
int32_t WorkerIconCount(int32_t maxWorkers);
float WorkerIconSpacing(int32_t count);
enum class StateIcon { kNone, kDemolish, kNoRoad, kNoStaff };
// The single state icon after the stars.
StateIcon ChooseStateIcon(const VDABuilding& building);
bool AttachmentVisible(const VDABuildingAttachment& a, bool working, int32_t occupancyState);
// Whether the progress bar shows; hovered: in the island's hover list.
bool ProgressBarShows(const VDABuilding& building, bool hovered);
}  // namespace building_draw
