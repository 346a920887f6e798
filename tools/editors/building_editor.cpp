// The building-sprite editor's form, lists and preview.
#include "tools/editors/building_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <limits>

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/log/log.h"
#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_list.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/tables/record_limits.h"
#include "game/world/glade.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/editor_keys.h"

namespace editor {

// Fills a form from one record of the building sprite table and writes the boxes back into that
// same record, so an update changes the table in memory at once and only Save writes the file.
// Enter finds the widgets, binds the buttons and picks the first building and attachment;
// selecting a row later changes record_ or attachmentIndex_ and refreshes the boxes. Edits drop
// the preview, and the next RenderInterface builds a new one from the changed record. This flag is
// shared by all instances: an edit sets it, a successful Save clears it, and the destructor
// prompts while it is set.
bool BuildingSpritesUnsaved = false;

namespace {

// Largest size of an offset in either direction. ParseBoxNumber applies it before the sign, which
// makes the range symmetric.
constexpr float kOffsetLimit = 1.0e6f;

// Takes one sign at most: in "--5" the second '-' is not a digit, so the callers stop there and
// return 0.
size_t SkipSign(std::string_view text, size_t i, bool& negative) {
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

// Returns text.size() for blank or empty text; the callers test the index before each read.
size_t SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

// Compares with the ASCII digits directly, so the result depends on no locale and a negative char
// is harmless, unlike with std::isdigit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ParseBoxInt(std::string_view text) {
  bool negative = false;
  size_t i = SkipSign(text, SkipBlanks(text), negative);
  int64_t value = 0;
  // 2147483648, the size of the most negative int32. Capping at it after each digit keeps long
  // input from overflowing the 64-bit value and still lets "-2147483648" be read exactly.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min(kLimit, value * 10 + (text[i] - '0'));
  // "-99999999999" stops at the cap and gives -2147483648.
  if (negative) return static_cast<int32_t>(-value);
  // The positive side is one shorter, so "2147483648" becomes 2147483647.
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

float ParseBoxNumber(std::string_view text) {
  bool negative = false;
  size_t i = SkipSign(text, SkipBlanks(text), negative);
  double value = 0.0;
  // This cap lies above kOffsetLimit, so it stops a long run of digits from growing without
  // changing the clamped result.
  for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min(1.0e7, value * 10.0 + (text[i] - '0'));
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    // For "12.75" this adds 7 * 0.1 and 5 * 0.01 to 12. A missing whole part counts as 0, so ".5"
    // gives 0.5.
    for (++i; i < text.size() && IsDigit(text[i]); ++i, scale *= 0.1) value += (text[i] - '0') * scale;
  }
  // Clamps the magnitude while it is still a double; the sign is applied after that.
  const float result = static_cast<float>(std::min(value, static_cast<double>(kOffsetLimit)));
  return negative ? -result : result;
}

std::string FormatBoxNumber(float value) {
  // The shortest text that reads back as the same float, whatever the process's locale.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  // to_chars writes no terminating zero, so the string is built from the range it reports as
  // written.
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

void PreviewPlacement(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h,
                      int32_t& column, int32_t& row) {
  // Centres the building and never starts left of the area. With left 10, right 30 and w 4 the
  // spare width is 16, so the column is 10 + 8 = 18.
  column = left + std::max(0, (right - w - left) / 2);
  // Keeps at least one tile free above the building, even when it fills the area: top 5, bottom 8
  // and h 3 leave no spare height, and the row is 6.
  row = top + std::max(1, (bottom - h - top) / 2);
}

// Widget names in the order of the Box enum, since Enter stores each widget under its index here.
// A new box needs its enum value and its name at the same position.
const char* const VDAEditorBuilding::kBoxNames[kBoxCount] = {
    "name_box",        "basesprite_box",     "worksprite_box", "constructsprite_box", "icon_box",
    "offsetx_box",     "offsety_box",        "constructcount_box", "width_box",       "height_box",
    "fgsprite_box",    "fgoffsetx_box",      "fgoffsety_box",  "att_sprite_box",      "att_biped_box",
    "att_offsetx_box", "att_offsety_box",    "att_population_box"};

// In the order of the Check enum; the flags array in RefreshBoxes follows the same order.
const char* const VDAEditorBuilding::kCheckNames[kCheckCount] = {
    "att_rbase_box", "att_rworking_box", "att_primary_box", "att_fade_box", "att_background_box", "att_mouseover_box"};

// Built from the settings on each call, so a changed developer folder takes effect with the next
// save.
std::string VDAEditorBuilding::SavePath() { return Settings().devFolder + "/info/building_sprites.lua"; }

VDAEditorBuilding::VDAEditorBuilding(VDAGlade& island) : VDAEditor(island) {}

// Hides the panel but does not delete it, as it was obtained from the UI manager. Edits stay in
// the table whatever the prompt's answer, because they were written there directly.
VDAEditorBuilding::~VDAEditorBuilding() {
  if (panel_) panel_->SetIsVisible(false);
  preview_.reset();
  attachmentIndex_ = -1;
  // The prompt takes a string key, which the scripts look up in the player's language.
  if (BuildingSpritesUnsaved) RunScript("CreatePrompt('EDITOR_UNSAVED_CHANGES','')");
}

// Binds the form to its panel and makes the first selection. Loading the panel file is the
// fallback when the manager does not have the panel yet; without a panel nothing after the warning
// runs.
void VDAEditorBuilding::Enter() {
  ui::UIManager& manager = ui::UIManager::Instance();
  panel_ = manager.GetPanel("editor_building");
  if (!panel_) panel_ = manager.AddPanel("ui/editor_building.ui");
  if (!panel_) {
    LOG_WARNING("The building editor has no panel \"editor_building\" (ui/editor_building.ui)");
    return;
  }
  // Without this widget RenderInterface returns at once, so the form still edits but shows no
  // preview.
  previewArea_ = panel_->GetWidgetByName("preview");
  if (previewArea_ && !hasFootprintImage_)
    hasFootprintImage_ = footprint_.Create("invalid_tile", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  if (previewArea_) {
    // The preview is drawn with the camera at the map's corner, so screen and world agree.
    Island().WorldToTile(previewArea_->GetPosition(), previewLeft_, previewTop_);
    // The far corner is turned into tiles by dividing and cutting off the fraction: with tiles 32
    // wide, a right edge at 650 gives tile 20. A tile size of zero skips the division and keeps
    // the previous values.
    const math::Vec2 far = previewArea_->GetPosition() + previewArea_->GetSize();
    const math::Vec2 tile = Island().TileSize();
    if (tile.x > 0.0f && tile.y > 0.0f) {
      previewRight_ = static_cast<int32_t>(far.x / tile.x);
      previewBottom_ = static_cast<int32_t>(far.y / tile.y);
    }
  }
  // A widget missing from the panel leaves a null entry, which the box helpers and the check box
  // code test for.
  for (int i = 0; i < kBoxCount; ++i) boxes_[i] = panel_->GetWidgetByName(kBoxNames[i]);
  // A widget with the right name but another type also ends up null here.
  for (int i = 0; i < kCheckCount; ++i)
    checks_[i] = dynamic_cast<ui::UICheckBox*>(panel_->GetWidgetByName(kCheckNames[i]));
  // The form binds no action to these two buttons, so they are hidden.
  for (const char* hidden : {"add_building", "delete_building"})
    if (ui::UIWidget* w = panel_->GetWidgetByName(hidden)) w->SetIsVisible(false);
  // The occupancy and working buttons change only the preview's state, not the record, so they do
  // not mark the table as changed.
  const std::pair<const char*, std::function<void()>> buttons[] = {
      {"add_attachment", [this] { AddAttachment(); }},
      {"del_attachment", [this] { DeleteAttachment(); }},
      {"up_attachment", [this] { MoveAttachment(1); }},
      {"down_attachment", [this] { MoveAttachment(-1); }},
      {"update_attachment", [this] { UpdateAttachment(); }},
      {"update_building", [this] { UpdateBuilding(); }},
      {"save_data", [this] { Save(); }},
      {"btn_pop_empty", [this] { previewOccupancy_ = 0; }},
      {"btn_pop_partial", [this] { previewOccupancy_ = 1; }},
      {"btn_pop_full", [this] { previewOccupancy_ = 2; }},
      {"btn_isworking", [this] { ToggleWorking(); }},
  };
  // The handler copies the action, because this array is gone once Enter returns. Names the panel
  // lacks are skipped.
  for (const auto& [name, action] : buttons)
    if (ui::UIWidget* w = panel_->GetWidgetByName(name))
      w->SetEventHandler(ui::kEventLmbRelease, [action = action](int32_t, ui::UIWidget*) { action(); });
  workingButton_ = panel_->GetWidgetByName("btn_isworking");
  if (workingButton_) workingButton_->SetText("IDLE");

  buildingList_ = dynamic_cast<ui::UIListWidget*>(panel_->GetWidgetByName("building_list"));
  attachmentList_ = dynamic_cast<ui::UIListWidget*>(panel_->GetWidgetByName("attachment_list"));
  const auto outline = [](ui::ListRow* row, const math::Vec2& a, const math::Vec2& b, ui::UIListWidget*) {
    if (row && row->selection >= 0) dd::DebugDraw::Instance().AddBox2D(a, b, 0xFFFFFFFFu, false);
  };
  for (ui::UIListWidget* list : {buildingList_, attachmentList_}) {
    if (!list) continue;
    // Rows stay in file order: row 0 is the table's first building.
    list->flags &= ~ui::UIListWidget::kCanSort;
    list->afterRowHandler = outline;
  }
  // A row's data is the record's index in the table. It can differ from the row number, since
  // FillBuildingList leaves some records out.
  if (buildingList_)
    buildingList_->selectHandler = [this](ui::ListRow* row, bool selected, ui::UIListWidget*) {
      if (selected && row) SelectBuilding(static_cast<int32_t>(row->data));
    };
  // Here the row's data is the index in the record's Attachments. Deselecting a row is ignored, so
  // the last choice stays in the form.
  if (attachmentList_)
    attachmentList_->selectHandler = [this](ui::ListRow* row, bool selected, ui::UIListWidget*) {
      if (selected && row) SelectAttachment(static_cast<int32_t>(row->data));
    };

  // The old preview and record are cleared before the lists are filled, so an empty list leaves
  // the form without a record instead of with an earlier one.
  DropPreview();
  record_ = nullptr;
  FillBuildingList();
  if (buildingList_ && buildingList_->GetItemC() > 0) {
    buildingList_->SetItemSelected(0, 0, true);
    // Reads the choice back from the row, so record_ is set here whether or not SetItemSelected
    // calls the select handler.
    const uint64_t index = buildingList_->GetItemData(0, 0);
    const auto& records = GetBuildingSprites().Records();
    if (index < records.size()) record_ = records[index].get();
  }
  // The index is reset first: a record without attachments must leave it at -1, which the
  // attachment actions take as no selection.
  attachmentIndex_ = -1;
  FillAttachmentList();
  if (attachmentList_ && attachmentList_->GetItemC() > 0) {
    attachmentList_->SetItemSelected(0, 0, true);
    attachmentIndex_ = static_cast<int32_t>(attachmentList_->GetItemData(0, 0));
  }
  panel_->SetIsVisible(true);
  manager.PushPanelToFront(panel_);
  // Comes last because it reads both record_ and attachmentIndex_.
  RefreshBoxes();
}

// Keeps record_ and the unsaved flag; only the preview and the attachment choice are given up.
// Enter chooses both anew.
void VDAEditorBuilding::Exit() {
  if (panel_) panel_->SetIsVisible(false);
  DropPreview();
  attachmentIndex_ = -1;
}

// RenderInterface creates the preview again when it finds none, so dropping it is how an edit
// becomes visible.
void VDAEditorBuilding::DropPreview() { preview_.reset(); }

// Lists only the records whose name also exists in the building data.
void VDAEditorBuilding::FillBuildingList() {
  if (!buildingList_) return;
  buildingList_->DeleteAllItems();
  const auto& records = GetBuildingSprites().Records();
  for (size_t i = 0; i < records.size(); ++i) {
    if (!GetBuildingData().Exists(records[i]->Name)) continue;
    const int32_t row = buildingList_->InsertItemText(records[i]->Name, buildingList_->GetItemC());
    // Stores the table index i, not the row: if record 0 is skipped, row 0 carries 1.
    buildingList_->SetItemData(i, row, 0);
  }
}

// Clears the list even without a record, so no rows of an earlier building remain.
void VDAEditorBuilding::FillAttachmentList() {
  if (!attachmentList_) return;
  attachmentList_->DeleteAllItems();
  if (!record_) return;
  for (size_t i = 0; i < record_->Attachments.size(); ++i) {
    const VDABuildingAttachment& a = record_->Attachments[i];
    // An attachment is labelled with its Biped, or with its Sprite when that is empty.
    // UpdateAttachment uses the same rule.
    const int32_t row = attachmentList_->InsertItemText(a.Biped.empty() ? a.Sprite : a.Biped, attachmentList_->GetItemC());
    attachmentList_->SetItemData(i, row, 0);
  }
}

// Selects the row carrying this data and no other. When no row has it, the list ends up with
// nothing selected.
void VDAEditorBuilding::SelectRowByData(ui::UIListWidget* list, uint64_t data) {
  if (!list) return;
  int32_t row = -1, column = -1;
  list->ClearAllSelectedItems();
  if (list->FindItemByData(data, &row, &column)) list->SetItemSelected(row, 0, true);
}

void VDAEditorBuilding::SelectBuilding(int32_t recordIndex) {
  const auto& records = GetBuildingSprites().Records();
  // An index outside the table leaves the current selection alone.
  if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= records.size()) return;
  // Points at the table's own record rather than a copy, so the table must keep that record alive
  // while it is selected.
  record_ = records[static_cast<size_t>(recordIndex)].get();
  attachmentIndex_ = -1;
  DropPreview();
  FillAttachmentList();
  if (attachmentList_ && attachmentList_->GetItemC() > 0) {
    attachmentList_->SetItemSelected(0, 0, true);
    attachmentIndex_ = static_cast<int32_t>(attachmentList_->GetItemData(0, 0));
  } else if (!attachmentList_ && record_ && !record_->Attachments.empty()) {
    // Without a list widget the first attachment is still chosen, so its boxes can be edited.
    attachmentIndex_ = 0;
  }
  RefreshBoxes();
}

// Leaves the preview alone, since choosing another attachment changes nothing in the record.
void VDAEditorBuilding::SelectAttachment(int32_t index) {
  if (!record_ || index < 0 || static_cast<size_t>(index) >= record_->Attachments.size()) return;
  attachmentIndex_ = index;
  RefreshBoxes();
}

// A missing box reads as empty text, which the number parsers turn into 0.
std::string VDAEditorBuilding::BoxText(Box box) const { return boxes_[box] ? boxes_[box]->GetText() : std::string(); }

void VDAEditorBuilding::SetBoxText(Box box, const std::string& text) {
  if (boxes_[box]) boxes_[box]->SetText(text);
}

// Copies the record and the chosen attachment into the widgets, replacing any typed text that was
// not applied with an update. It also blanks the boxes that have nothing to show.
void VDAEditorBuilding::RefreshBoxes() {
  ui::UIManager* manager = ui::UIManager::Existing();
  // Remembered before the texts are set, so that the end of the method can tell whether the focus
  // is still the same.
  ui::UIWidget* focus = manager ? manager->GetFocus() : nullptr;
  if (record_) {
    const VDABuildingSprites::BUILDING_SPRITES& r = *record_;
    SetBoxText(kName, r.Name);
    SetBoxText(kBaseSprite, r.BaseSprite);
    SetBoxText(kWorkSprite, r.WorkSprite);
    SetBoxText(kConstructSprite, r.ConstructSprite);
    SetBoxText(kIcon, r.Icon);
    SetBoxText(kFgSprite, r.FGSprite);
    SetBoxText(kOffsetX, FormatBoxNumber(r.Offset.x));
    SetBoxText(kOffsetY, FormatBoxNumber(r.Offset.y));
    SetBoxText(kFgOffsetX, FormatBoxNumber(r.FGOffset.x));
    SetBoxText(kFgOffsetY, FormatBoxNumber(r.FGOffset.y));
    SetBoxText(kConstructCount, std::to_string(r.ConstructCount));
    SetBoxText(kWidth, std::to_string(r.Width));
    SetBoxText(kHeight, std::to_string(r.Height));
  } else {
    // Relies on the building's boxes being one unbroken run of the enum, from kName to kFgOffsetY,
    // with the attachment boxes after it.
    for (int b = kName; b <= kFgOffsetY; ++b) SetBoxText(static_cast<Box>(b), "");
  }
  // Null when no valid attachment is chosen; the texts below then become empty and the checks are
  // cleared.
  const VDABuildingAttachment* a =
      record_ && attachmentIndex_ >= 0 && static_cast<size_t>(attachmentIndex_) < record_->Attachments.size()
          ? &record_->Attachments[static_cast<size_t>(attachmentIndex_)]
          : nullptr;
  SetBoxText(kAttSprite, a ? a->Sprite : "");
  SetBoxText(kAttBiped, a ? a->Biped : "");
  SetBoxText(kAttOffsetX, a ? FormatBoxNumber(a->Offset.x) : "");
  SetBoxText(kAttOffsetY, a ? FormatBoxNumber(a->Offset.y) : "");
  SetBoxText(kAttPopulation, a ? std::to_string(a->RenderPopulation) : "");
  const bool flags[kCheckCount] = {a && a->RenderBase, a && a->RenderWorking, a && a->IsPrimary,
                                   a && a->Fade,       a && a->IsBackground,  a && a->MouseOver};
  for (int i = 0; i < kCheckCount; ++i)
    if (checks_[i]) checks_[i]->SetChecked(flags[i]);
  // Keeps the caret in the box being typed in.
  if (manager && focus && manager->GetFocus() == focus && focus->GetCanEdit()) manager->SetEditWidget(focus);
}

// Writes the building's boxes into the record. The attachment boxes are not read here;
// UpdateAttachment handles them.
void VDAEditorBuilding::UpdateBuilding() {
  if (!record_) return;
  VDABuildingSprites::BUILDING_SPRITES& r = *record_;
  // The name is put back instead of read, because it is the key by which the building data is
  // looked up and the preview created.
  SetBoxText(kName, r.Name);
  r.BaseSprite = BoxText(kBaseSprite);
  r.WorkSprite = BoxText(kWorkSprite);
  r.ConstructSprite = BoxText(kConstructSprite);
  r.Icon = BoxText(kIcon);
  r.FGSprite = BoxText(kFgSprite);
  r.Offset = math::Vec2(ParseBoxNumber(BoxText(kOffsetX)), ParseBoxNumber(BoxText(kOffsetY)));
  r.FGOffset = math::Vec2(ParseBoxNumber(BoxText(kFgOffsetX)), ParseBoxNumber(BoxText(kFgOffsetY)));
  // Held to the range the table's reader accepts, so the preview and the saved file agree.
  r.ConstructCount = std::clamp(ParseBoxInt(BoxText(kConstructCount)), 1, building_data::kMaxConstructFrames);
  // An empty box parses as 0 and is raised to 1, so the footprint has at least one tile each way.
  r.Width = std::clamp(ParseBoxInt(BoxText(kWidth)), 1, building_data::kMaxFootprint);
  r.Height = std::clamp(ParseBoxInt(BoxText(kHeight)), 1, building_data::kMaxFootprint);
  DropPreview();
  Changed();
}

// Writes the attachment's boxes into the chosen attachment and does nothing when there is none.
void VDAEditorBuilding::UpdateAttachment() {
  if (!record_ || attachmentIndex_ < 0 || static_cast<size_t>(attachmentIndex_) >= record_->Attachments.size()) return;
  VDABuildingAttachment& a = record_->Attachments[static_cast<size_t>(attachmentIndex_)];
  a.Sprite = BoxText(kAttSprite);
  a.Biped = BoxText(kAttBiped);
  a.Offset = math::Vec2(ParseBoxNumber(BoxText(kAttOffsetX)), ParseBoxNumber(BoxText(kAttOffsetY)));
  a.RenderPopulation = ParseBoxInt(BoxText(kAttPopulation));
  // A check box missing from the panel counts as not ticked, so an update clears its flag.
  const auto ticked = [this](Check c) { return checks_[c] && checks_[c]->IsChecked(); };
  a.RenderBase = ticked(kRBase);
  a.RenderWorking = ticked(kRWorking);
  a.IsPrimary = ticked(kPrimary);
  a.Fade = ticked(kFade);
  a.IsBackground = ticked(kBackground);
  a.MouseOver = ticked(kMouseOver);
  DropPreview();
  if (attachmentList_) {
    int32_t row = -1, column = -1;
    // Renames the row in place, which avoids refilling the list and selecting the row again.
    if (attachmentList_->FindItemByData(static_cast<uint64_t>(attachmentIndex_), &row, &column))
      attachmentList_->SetItemText(a.Biped.empty() ? a.Sprite : a.Biped, row, 0);
  }
  Changed();
  // Shows what was actually stored: a population typed as "12abc" now reads 12.
  RefreshBoxes();
}

// Appends an attachment with a visible default sprite and makes it the chosen one, ready for
// editing.
void VDAEditorBuilding::AddAttachment() {
  if (!record_) return;
  VDABuildingAttachment a;
  a.Sprite = "framework/Checkbox_Ticked.PNG";
  a.RenderPopulation = -1;
  a.RenderBase = true;
  a.RenderWorking = true;
  record_->Attachments.push_back(a);
  // The choice is kept as an index, not a pointer, since push_back may move the attachments.
  attachmentIndex_ = static_cast<int32_t>(record_->Attachments.size()) - 1;
  DropPreview();
  // The list has to be filled before the new row can be found by its data.
  FillAttachmentList();
  SelectRowByData(attachmentList_, static_cast<uint64_t>(attachmentIndex_));
  Changed();
  RefreshBoxes();
}

void VDAEditorBuilding::DeleteAttachment() {
  if (!record_ || attachmentIndex_ < 0 || static_cast<size_t>(attachmentIndex_) >= record_->Attachments.size()) return;
  // Later attachments move down by one index, so the row data is outdated until the list is filled
  // again below.
  record_->Attachments.erase(record_->Attachments.begin() + attachmentIndex_);
  DropPreview();
  attachmentIndex_ = -1;
  FillAttachmentList();
  if (attachmentList_ && attachmentList_->GetItemC() > 0) {
    attachmentList_->SetItemSelected(0, 0, true);
    attachmentIndex_ = static_cast<int32_t>(attachmentList_->GetItemData(0, 0));
  } else if (!attachmentList_ && !record_->Attachments.empty()) {
    attachmentIndex_ = 0;
  }
  Changed();
  RefreshBoxes();
}

// Swaps the chosen attachment with its neighbour and keeps it chosen: index 2 with step -1 changes
// places with 1, and the choice becomes 1. At either end nothing happens.
void VDAEditorBuilding::MoveAttachment(int step) {
  if (!record_ || attachmentIndex_ < 0) return;
  const int32_t target = attachmentIndex_ + step;
  if (target < 0 || static_cast<size_t>(target) >= record_->Attachments.size()) return;
  std::swap(record_->Attachments[static_cast<size_t>(attachmentIndex_)], record_->Attachments[static_cast<size_t>(target)]);
  attachmentIndex_ = target;
  FillAttachmentList();
  // The row data are positions, so after the refill the moved attachment is found under its new
  // index.
  SelectRowByData(attachmentList_, static_cast<uint64_t>(attachmentIndex_));
  Changed();
  RefreshBoxes();
  DropPreview();
}

bool VDAEditorBuilding::Save() {
  // The developer folder is read before the archive, so the next run starts from this file. A
  // fresh developer folder has no "info" folder yet.
  const std::string path = SavePath();
  // An error while creating the folder is not reported here; the write that follows decides the
  // result.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!GetBuildingSprites().Save(path)) return false;  // the store logged why
  // Cleared only after a successful write, so a failed save still leads to the prompt.
  BuildingSpritesUnsaved = false;
  return true;
}

// Changes only this editor's state; Update passes it to the preview on its next call.
void VDAEditorBuilding::ToggleWorking() {
  previewWorking_ = !previewWorking_;
  if (workingButton_) workingButton_->SetText(previewWorking_ ? "WORKING" : "IDLE");
}

void VDAEditorBuilding::KeyDown(int32_t key) {
  // Without Ctrl the letters do nothing here, so typing them in a box triggers no action.
  if (!input::KeyboardManager::Instance().IsDown(input::key::Control)) return;
  if (key == Letter('A')) UpdateAttachment();
  else if (key == Letter('B')) UpdateBuilding();
  else if (key == Letter('S')) Save();
}

void VDAEditorBuilding::Update(float dt) {
  // The preview animates (its base, foreground, attachments and their figures) but never runs: a
  // running building could finish, earn or count toward goals, statistics and trophies.
  if (preview_) {
    // Passed on at each update, so the state buttons take effect without building the preview
    // again.
    preview_->working = previewWorking_;
    preview_->occupancyState = previewOccupancy_;
    preview_->UpdateLook(dt);
    preview_->AnimateBase(dt);
  }
  if (hasFootprintImage_) footprint_.Animate(dt);
}

// Creates the preview when it is missing and draws it with its footprint and guide lines. If
// CreateBuilding returns nothing, it is tried again on the next call.
void VDAEditorBuilding::RenderInterface() {
  if (!previewArea_) return;
  if (preview_ && !record_) DropPreview();
  if (!preview_ && record_) {
    preview_ = CreateBuilding(record_->Name, &Island());
    if (preview_) {
      preview_->countsForGoals = false;
      int32_t column = 0, row = 0;
      // Uses the size of the building just created, so a changed width or height is centred anew
      // after each drop.
      PreviewPlacement(previewLeft_, previewTop_, previewRight_, previewBottom_, preview_->width, preview_->height,
                       column, row);
      preview_->SetPosition(column, row);
      preview_->working = previewWorking_;
      preview_->occupancyState = previewOccupancy_;
      // Nothing in this editor works out these two values, so the preview is given fixed ones.
      preview_->connectionCount = 1;
      preview_->served = true;
    }
  }
  if (!preview_) return;
  // Must stay at zero, to agree with the tile range that Enter worked out from the panel's screen
  // position.
  const math::Vec2 camera(0.0f, 0.0f);
  const math::Vec2 tile = Island().TileSize();
  dd::DebugDraw& draw = dd::DebugDraw::Instance();
  for (int32_t y = preview_->tileY; y < preview_->tileY + preview_->height; ++y)
    for (int32_t x = preview_->tileX; x < preview_->tileX + preview_->width; ++x) {
      const math::Vec2 corner(static_cast<float>(x) * tile.x, static_cast<float>(y) * tile.y);
      if (!hasFootprintImage_) {
        // Stands in for the footprint image when it could not be created.
        draw.AddBox2D(corner, corner + tile, 0x80FF0000u, true);
        continue;
      }
      const math::Vec2 size = footprint_.GetSize(1.0f);
      // Centres the image in its tile at its own size: a 48-wide image in a 64-wide tile starts 8
      // in from the corner.
      footprint_.SetRect(corner + (tile - size) * 0.5f, size, 0.0f, 1.0f, 0xFFFFFFFFu);
      footprint_.Render();
    }
  preview_->Render(camera);
  preview_->RenderOverlay(camera);
  // Covers the footprint and a ring one tile wide around it: a building of 2 by 3 tiles gets 4 by
  // 5 boxes.
  for (int32_t y = preview_->tileY - 1; y <= preview_->tileY + preview_->height; ++y)
    for (int32_t x = preview_->tileX - 1; x <= preview_->tileX + preview_->width; ++x) {
      const math::Vec2 corner(static_cast<float>(x) * tile.x, static_cast<float>(y) * tile.y);
      draw.AddBox2D(corner, corner + tile, 0x4000FF00u, false);
    }
  math::Vec2 a, b;
  // The box is drawn only if the building reports bounds; otherwise a and b are not used.
  if (preview_->GetSafeBounds(a, b, false)) draw.AddBox2D(a - camera, b - camera, 0xA0FFFF00u, false);
  preview_->RenderDebug(camera);
}

}  // namespace editor
