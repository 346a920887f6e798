// The building-sprite editor: a form over the records of the building sprite table, with a live
// preview of the selected building, saved into the developer folder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sprites/ui_sprite.h"
#include "game/tables/building_sprites.h"
#include "tools/editors/level_editor.h"

class VDABuilding;

namespace ui {
class UIWidget;
class UICheckBox;
class UIListWidget;
}  // namespace ui

namespace editor {

// A number box's integer: leading blanks, an optional sign, the digits up to the first other
// character; 0 without digits; clamped to the 32-bit range.
int32_t ParseBoxInt(std::string_view text);
// An offset box's value, read the same way with an optional fraction ("12.75"), so the
// fractions of loaded offsets survive an update; clamped to +-1e6.
float ParseBoxNumber(std::string_view text);
// An offset as a box shows it: no fraction when it is whole, else the shortest exact form.
std::string FormatBoxNumber(float value);

// Where the preview building stands in a preview area given by tile corners.
void PreviewPlacement(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h,
                      int32_t& column, int32_t& row);

// Changes not yet saved, across editors.
extern bool BuildingSpritesUnsaved;

class VDAEditorBuilding : public VDAEditor {
 public:
  enum Box {
    kName, kBaseSprite, kWorkSprite, kConstructSprite, kIcon, kOffsetX, kOffsetY, kConstructCount, kWidth,
    kHeight, kFgSprite, kFgOffsetX, kFgOffsetY, kAttSprite, kAttBiped, kAttOffsetX, kAttOffsetY, kAttPopulation,
    kBoxCount
  };
  enum Check { kRBase, kRWorking, kPrimary, kFade, kBackground, kMouseOver, kCheckCount };

  explicit VDAEditorBuilding(VDAGlade& island);
  ~VDAEditorBuilding() override;

  bool IsEditing() const override { return false; }
  void Update(float dt) override;
  // The form edits the sprite table, not the map: it draws over the interface and takes the
  // pointer through its widgets, so the map's drawing and pointer hooks do nothing.
  void Render() override {}
  void RenderInterface() override;
  void Enter() override;
  void Exit() override;
  void MouseDown(int, const math::Vec2&) override {}
  void MouseHeld(int, const math::Vec2&) override {}
  void MouseMove(const math::Vec2&, const math::Vec2&) override {}
  void Wheel(int, const math::Vec2&) override {}
  void KeyDown(int32_t key) override;
  // The Ctrl keys act once, on their press; typing in the boxes goes to the UI.
  void KeyHeld(int32_t) override {}

  // The form's actions (buttons and Ctrl keys).
  void UpdateBuilding();
  void UpdateAttachment();
  void AddAttachment();
  void DeleteAttachment();
  void MoveAttachment(int step);
  bool Save();
  void ToggleWorking();
  void SelectBuilding(int32_t recordIndex);
  void SelectAttachment(int32_t index);
  void RefreshBoxes();

  ui::UIWidget* BoxWidget(Box box) const { return boxes_[box]; }
  ui::UICheckBox* CheckWidget(Check check) const { return checks_[check]; }
  VDABuildingSprites::BUILDING_SPRITES* Record() const { return record_; }
  int32_t AttachmentIndex() const { return attachmentIndex_; }
  VDABuilding* PreviewBuilding() const { return preview_.get(); }
  bool PreviewWorking() const { return previewWorking_; }
  int32_t PreviewOccupancy() const { return previewOccupancy_; }

  static const char* const kBoxNames[kBoxCount];
  static const char* const kCheckNames[kCheckCount];
  // Where "save_data" writes: the table's name below the developer folder.
  static std::string SavePath();

 private:
  void FillBuildingList();
  void FillAttachmentList();
  void SelectRowByData(ui::UIListWidget* list, uint64_t data);
  std::string BoxText(Box box) const;
  void SetBoxText(Box box, const std::string& text);
  void DropPreview();
  void Changed() { BuildingSpritesUnsaved = true; }

  ui::UIWidget* panel_ = nullptr;
  ui::UIWidget* previewArea_ = nullptr;
  std::array<ui::UIWidget*, kBoxCount> boxes_{};
  std::array<ui::UICheckBox*, kCheckCount> checks_{};
  ui::UIWidget* workingButton_ = nullptr;
  ui::UIListWidget* buildingList_ = nullptr;
  ui::UIListWidget* attachmentList_ = nullptr;
  VDABuildingSprites::BUILDING_SPRITES* record_ = nullptr;
  int32_t attachmentIndex_ = -1;
  std::unique_ptr<VDABuilding> preview_;
  int32_t previewLeft_ = 0, previewTop_ = 0, previewRight_ = 0, previewBottom_ = 0;
  int32_t previewOccupancy_ = 0;
  bool previewWorking_ = false;
  ui::UISprite footprint_;  // "invalid_tile", on every footprint tile
  bool hasFootprintImage_ = false;
};

}  // namespace editor
