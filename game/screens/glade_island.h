// The running level's island as the level screen holds it: the world's VDAGlade, with the HUD and
// the notices it writes to through its hooks. This is the one place the screens meet the island.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/screens/glade_frame.h"
#include "game/screens/hud.h"
#include "game/screens/island_advisor.h"
#include "game/screens/island_cheats.h"
#include "game/screens/island_view.h"
#include "game/screens/notices.h"
#include "game/screens/summary.h"
#include "game/buildings/incident.h"
#include "game/world/glade.h"
#include "game/world/island_hooks.h"

class GladeLiving;
class VDABuilding;

// What a building of that record would show on the info panel, read from a temporary building
// made for the island (null: for no island) and dropped at once; replacing is the building an
// upgrade would replace (null: none, the preview is at full service). False for a name without a
// building record.
bool PreviewBuildingRecord(const std::string& name, VDAGlade* island, const VDABuilding* replacing,
                           HudSource::BuildingPreview& out);

class GladeIsland : public IslandView,
                    public HudSource,
                    public NoticeHost,
                    public VDAWinHost,
                    private IslandHud,
                    private NoticeSink,
                    private IncidentSlots {
 public:
  static constexpr int32_t kNormalSpeed = 2;

  GladeIsland();
  ~GladeIsland() override;

  // The level of that name, from "maps/" + name + ".lua".
  bool Load(const std::string& levelName) override;
  void CreateHud() override;
  void DestroyHud() override;
  void Update(float dt) override;
  void SetHeld(bool held) override;
  void UpdateBackground(float dt) override;
  void Render() override;
  void RenderInterface() override;
  bool IsEditorOpen() const override { return glade_.IsEditorOpen(); }
  // The editors attach through EditingIsland (the editors' layer, above this one); an island made
  // without them never has one open, and a request to open one is a caller's mistake, logged.
  bool IsLevelEditorOpen() const override { return false; }
  bool IsBuildingEditorOpen() const override { return false; }
  void StartEditor() override;
  void StartBuildingEditor() override;
  void AddVisiblePanel(const std::string& name, const std::string& command, bool modal) override;
  void RemoveVisiblePanel(const std::string& name) override;
  void ClearVisiblePanels(bool runCommands) override;
  background::BGScene* GetBGScene() override { return &glade_.LevelScene(); }

  // Input goes to the island as it comes; the island routes it to its scene, editor and tool.
  void OnKeyDown(int32_t key) override { glade_.OnKeyDown(key); }
  void OnKeyHeld(int32_t key) override { glade_.OnKeyHeld(key); }
  void OnMouseDown(int32_t button, const math::Vec2& point) override { glade_.OnMouseDown(button, point); }
  void OnMouseUp(int32_t button, const math::Vec2& point) override { glade_.OnMouseUp(button, point); }
  void OnMouseHeld(int32_t button, const math::Vec2& point) override { glade_.OnMouseHeld(button, point); }
  void OnMouseMove(const math::Vec2& from, const math::Vec2& to) override { glade_.OnMouseMove(from, to); }
  void OnMouseWheel(int32_t direction, const math::Vec2& /*point*/) override { glade_.OnMouseWheel(direction, 0); }
  void OnMouseEnter() override { glade_.OnMouseEnter(); }
  void OnMouseLeave() override { glade_.OnMouseLeave(); }
  void ResetMouseState() override { glade_.ResetMouseState(); }

  const VDA_LEVEL_DATA* LevelRecord() const override { return glade_.LevelData(); }
  // Every screen reads the island's own clock, which follows the game speed and waits while paused.
  int32_t DayCount() const override { return glade_.Day(); }
  int32_t PollutionFigure() const override { return glade_.pollutionTotal; }
  int32_t LodgingCapacity() const override { return glade_.capacity; }
  int32_t Population() const override { return glade_.population; }
  float TimeOfDay() const override { return glade_.GetTimeOfDay(); }
  int32_t GameSpeed() const override { return glade_.GetGameSpeed(); }
  // Build options.
  int32_t GoldCount() const override { return glade_.GoldCount(); }
  float ConsultantDiscount(const std::string& typeName) override;
  bool BelowMaxCount(const std::string& name) const override;
  void ArmBuildingTool(const std::string& name) override;
  void ClearBrush() override { glade_.ClearBrush(); }
  void SetGameSpeed(int32_t speed) override;

  // Winning: the popups on the HUD's stack and what they read of the island (glade_win.cpp).
  void ShowVictory();
  void ShowStageSummary(int32_t stage);
  int32_t LevelRevenue() const override;
  int32_t LevelExpense() const override;
  int32_t StatsPollution() const override;
  float StageElapsed() const override;
  int32_t StartPollution() const override { return startPollution_; }
  int32_t GoldBonus() const override;
  // The stage summary's "new" lines: what the goals of the next stage unlock.
  int32_t NextStage(int32_t stage) const override;
  std::vector<std::string> StageUnlockDescs(int32_t stage) const override;
  void RecordHighScore(const VDA_LEVEL_DATA& level, int32_t score) override;
  void RunScript(const std::string& text) override;
  void QueueSound(int32_t index) override;
  void StartScoreLoop() override;
  void StopScoreLoop(bool all) override;
  void PlaySting(int32_t index) override;
  void PushPopup(std::unique_ptr<VDAUIPopup> popup) override;
  void StopLevel(int32_t nextStage) override { glade_.StopLevel(nextStage); }
  void OnLevelSummaryComplete() override { glade_.OnLevelSummaryComplete(); }
  bool CheckGameScore(int32_t score) override;
  int32_t PendingTrophy() override;
  int32_t TrophyValue(int32_t index) const override;
  void SetTrophyValue(int32_t index, int32_t value) override;
  void CheckWinTrophies() override;

  // Scripts reach the running island as GetGlade(), whose level start then gives the level's gold,
  // goals and player level; the HUD's event slots read the island's incidents by building id (glade_island_hud.cpp).
  void PushScriptObject(lua_State* L) override;
  // The goal manager for "GetGoals": the goals tab fills the goal list through it.
  void PushGoals(lua_State* L) override;
  std::vector<uint32_t> IncidentBuildings() const override;
  bool ReadIncident(uint32_t building, IncidentView& out) const override;
  void DispatchIncident(uint32_t building) override;
  math::Vec2 CameraPosition() const override { return glade_.CameraPosition(); }
  math::Vec2 PointerPosition() const override { return glade_.MousePosition(); }
  HoveredObject FirstHoveredObject() const override;
  uint32_t CurrentBuilding() const override;
  bool ReadBuilding(uint32_t id, BuildingInfo& out) const override;
  bool PreviewBuilding(const std::string& name, uint32_t replacing, BuildingPreview& out) const override;
  uint32_t SelectedTourist() const override;
  bool HoldsBuildingTool() const override;
  bool AskAdvisor(const std::string& key) override;
  bool ReadTourist(uint32_t id, TouristInfo& out) const override;
  bool IsPointerOverHud(const math::Vec2& point) const override { return hud_ && hud_->IsPointerOverUI(point); }
  // The running game's wiring: the living parts and the profile's saved island.
  GladeLiving& Living() { return *living_; }

  VDAGlade& Glade() { return glade_; }
  VDAUI* Hud() const { return hud_.get(); }
  VDAEventManager& Notices() { return *notices_; }
  GladeAdvisor& Advisor() { return *advisor_; }

 private:
  // What the island writes into the HUD.
  void SetPopulationAndOccupancy(int32_t population, int32_t capacity) override;
  void SetFunText(int32_t fun) override;
  void SetRefreshmentText(int32_t refreshment) override;
  void SetEcoValue(int32_t pollution) override;
  void SetPopularityText(int32_t popularity) override;
  void SetWorkers(int32_t workers) override;
  void SetStaffing(int32_t jobKind, int32_t demand, int32_t supply) override;
  void SetLevelName(const std::string& text) override;
  void RefreshOptionButtons() override {
    if (hud_) hud_->RefreshOptionButtons();
  }
  void SetOptionButton(int32_t index, const std::string& name) override {
    if (hud_) hud_->SetOptionButton(index, name);
  }
  void ResetOptionButtons() override {
    if (hud_) hud_->ResetOptionButtons();
  }
  void SetOptionResearchProgress(const std::string& blueprint, float fraction) override {
    if (hud_) hud_->SetOptionResearchProgress(blueprint, fraction);
  }
  void HighlightOptionButton(const std::string& name) override {
    if (hud_) hud_->HighlightOptionButton(name);
  }
  // A critter left the map: its panel goes with it; a clicked tourist's panel opens.
  void ForgetCritter(const VDAObject* critter) override;
  void RefreshTouristInfo(const VDAObject* tourist) override;
  // A click on a portrait finds its own tourist on the map.
  void SetPortraitSlot(int32_t index, const std::string& nameKey, const std::string& image,
                       const std::string& critterName, uint32_t critterId) override {
    if (hud_)
      hud_->SetPortraitSlot(index, nameKey, image,
                            nameKey.empty() ? std::string() : VDAUI::FindCritterScript(critterName, critterId));
  }
  // The selected building of that name is shown afresh; otherwise the building tool is about to
  // place one, and the panel previews it (glade_island_hud.cpp).
  void ShowBuildingInfo(const std::string& name) override;
  // What the island posts as notices: a text key with its parameter joined by '%'.
  void PostNotice(const std::string& kind, const std::string& textKey, const std::string& parameter,
                  const std::string& icon, const std::string& clickScript) override;
  bool TakeNoticeAt(const math::Vec2& point, bool runScript) override {
    return runScript ? notices_->Click(point) : notices_->Dismiss(point);
  }

  void RefreshHud();
  // The island's incidents reach the HUD's event slots.
  bool HasFreeSlot() const override { return hud_ && hud_->HasFreeEventSlot(); }
  void RefreshIncidentSlots() override {
    if (hud_) hud_->RefreshEventSlots();
  }
  VDABuilding* BuildingWithIncident(uint32_t id) const;

  // Outlives the island that links to it.
  GladeCheats cheats_;
  VDAGlade glade_;
  // The running game's wiring (glade_island_play.cpp); made after the island, gone before it.
  std::unique_ptr<GladeLiving> living_;
  void WireRunningGame();
  void UnwireRunningGame();
  void AttachProfile();
  std::unique_ptr<VDAUI> hud_;
  // Guidance: the advisor the island makes at each level start and resume.
  std::unique_ptr<GladeAdvisor> advisor_;
  std::unique_ptr<VDAEventManager> notices_;
  // The island's frame reaches the HUD through this; the level's end opens the victory popup.
  GladeFrameHud frameHud_{*this};
  GladeHudInput hudInput_{*this};
  GladeWindow window_;
  int32_t startPollution_ = 0;
};
