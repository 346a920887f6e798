// VDAUI: the heads-up display of a running level. It binds the widgets of the panel "game_screen"
// by name, writes the island's figures into them, keeps the list of panels scripts open over the
// game and the stack of the HUD's popups (VDAUIPopup).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/timer/ticker.h"
#include "engine/ui/widgets/ui_widget.h"

struct VDA_LEVEL_DATA;
namespace ui {
class UIMover;
}

// What the HUD reads of the island it belongs to. The island implements it, every member but the
// shared blueprint rule being pure so that none can be forgotten; tests use a fake.
class HudSource {
 public:
  virtual ~HudSource() = default;
  // The record of the level being played; null when the island has none.
  virtual const VDA_LEVEL_DATA* LevelRecord() const = 0;
  // Whole days gone by: 0 during the first day.
  virtual int32_t DayCount() const = 0;
  virtual int32_t PollutionFigure() const = 0;
  virtual int32_t LodgingCapacity() const = 0;
  virtual int32_t Population() const = 0;
  // Seconds into the current day.
  virtual float TimeOfDay() const = 0;
  // Drops the placement tool in hand, when a popup takes the island's input away.
  virtual void ClearBrush() = 0;

  // Build options: what the island knows of a building it may offer.
  virtual int32_t GoldCount() const = 0;
  // Locked behind a blueprint not yet owned.
  virtual bool BuildingNeedsBlueprint(const std::string& name) const;
  // The hired consultants' factor on gold costs of that building type; 1 without any.
  virtual float ConsultantDiscount(const std::string& typeName) = 0;
  virtual bool BelowMaxCount(const std::string& name) const = 0;
  // A click on a build option: the island hands the player its building tool for that building,
  // or, while the building waits for its blueprint, starts that research.
  virtual void ArmBuildingTool(const std::string& name) = 0;

  // Event slots: the island's running incidents, each named by its building's id only, so that a
  // slot never holds a building or an incident that may have gone since.
  struct IncidentView {
    std::string desc;
    std::string icon;
    float duration = 0.0f;  // 0 or less: never times out
    float elapsed = 0.0f;
    float responseProgress = 0.0f;  // 0..1
    bool hasResponders = false;
    bool finished = false;
    bool carsOut = false;  // response cars still listed, arrived or not
    math::Vec2 boundsMin;  // the building's sprite rectangle in world coordinates
    math::Vec2 boundsMax;
    uint32_t serial = 0;  // tells one incident from the next at the same building
  };
  // The buildings with a running incident, in building order.
  virtual std::vector<uint32_t> IncidentBuildings() const = 0;
  // False when the island no longer holds that building or it has no incident now.
  virtual bool ReadIncident(uint32_t building, IncidentView& out) const = 0;
  // The slot's trigger: a response team for the building's current incident, if it still has one.
  virtual void DispatchIncident(uint32_t building) = 0;
  virtual math::Vec2 CameraPosition() const = 0;

  // Hover help: the pointer in screen fractions, the first map object under it (by id, never a
  // pointer), and the advisor, asked once to explain what the pointer rests on.
  virtual math::Vec2 PointerPosition() const = 0;
  struct HoveredObject {
    uint32_t id = 0;  // 0: nothing under the pointer
    int32_t kind = 0;
    bool selected = false;
  };
  virtual HoveredObject FirstHoveredObject() const = 0;
  // Shows the advisor's explanation unless a tutorial step is up or that message is queued
  // already; true when it was shown.
  virtual bool AskAdvisor(const std::string& key) = 0;

  // Info panels: the selected building and tourist, by id, read afresh each time they are shown.
  struct BuildingInfo {
    std::string name;          // the "info_name" key: the Desc, or the replaced building's while upgrading
    std::string typeName;
    std::string progressText;  // key of the construction, upgrade or demolition text
    bool lodging = false, attractor = false, stall = false, workshop = false, decor = false;
    bool complete = false, constructing = false, demolishing = false, removed = false, upgrading = false;
    bool roadConnected = false, hasIncident = false;
    float occupancy = 0.0f;  // without modifiers
    float fun = 0.0f, refreshment = 0.0f, eco = 0.0f, revenue = 0.0f;  // with modifiers
    float revenueBase = 0.0f;
    int32_t guests = 0;
    int32_t freeSlots = 0;
    std::string upgradeName;  // empty: no upgrade offer
    int32_t upgradeCost = 0;  // discounted
    int32_t upgradeWorkers = 0;
    int32_t progressCode = 3;  // 0 constructing or upgrading, 2 demolishing or removed
    float progressFraction = 0.0f;
    float buildTime = 0.0f;
    math::Vec2 anchor;  // world position of the footprint's bottom-left corner
  };
  virtual uint32_t CurrentBuilding() const = 0;
  virtual bool ReadBuilding(uint32_t id, BuildingInfo& out) const = 0;
  // A build option's or an upgrade's building as it would stand, read from a temporary building
  // of that record that never joins the island.
  struct BuildingPreview {
    bool lodging = false, attractor = false, stall = false, workshop = false, complete = false;
    float occupancy = 0.0f, fun = 0.0f, refreshment = 0.0f, eco = 0.0f;  // without modifiers
    int32_t revenue = 0;  // with modifiers, at the service level below, truncated
    int32_t guests = 0;
    int32_t freeSlots = 0;
  };
  // replacing: the building an upgrade would replace (0: none); its service level, and its guests
  // when it is a lodging, carry over; without one the building previews at full service, a lodging
  // full of guests. False
  // when the record cannot make a building.
  virtual bool PreviewBuilding(const std::string& name, uint32_t replacing, BuildingPreview& out) const = 0;
  struct TouristInfo {
    std::string name;
    std::string activity;  // text key
    float fatigue = 0.0f, entertainment = 0.0f, hunger = 0.0f, dissatisfaction = 0.0f, waste = 0.0f;
    float lastDissatisfactionChange = 0.0f;
  };
  // The player holds the building placement tool: the option preview then waits.
  virtual bool HoldsBuildingTool() const = 0;
  virtual uint32_t SelectedTourist() const = 0;
  virtual bool ReadTourist(uint32_t id, TouristInfo& out) const = 0;
};

// Weights of a red-yellow-green grade across two bounds, each 0..1: a falls from 1 to 0 over the
// upper half, b rises from 0 to 1 over the lower half, c is 1 only when the bounds are unusable.
struct GradeWeights {
  float a = 1.0f;
  float b = 1.0f;
  float c = 1.0f;
};
GradeWeights GradeColor(float value, float low, float high);

// The rotating face of the day dial: its normal image drawn about its centre, nothing else.
class VDADialWidget : public ui::UIWidget {
 public:
  VDADialWidget(ui::UIWidget* parent, const std::string& name) : ui::UIWidget(parent, name) {}
  bool Render(bool force) override;
};

// The level's time line on the day-goal bar: a "timemarker" per day up to the second day limit,
// the three medal icons where each still applies, and the bar emptying as the time runs out. It
// lives in the panel's tree and outlives a HUD, which detaches it when it goes.
class VDAUITimeWidget : public ui::UIWidget {
 public:
  struct Mark {
    ui::UISprite sprite;
    math::Vec2 offset;  // from the bar's top-left corner, in screen fractions
  };
  VDAUITimeWidget(ui::UIWidget* bar, const std::string& name) : ui::UIWidget(bar, name) {}
  void Refresh(HudSource* island);
  void UpdateProgress();
  void DetachGlade() { island_ = nullptr; }
  bool Tick(float dt) override;
  void RenderOverlay() override;
  const std::vector<Mark>& Ticks() const { return ticks_; }
  const std::vector<Mark>& Medals() const { return medals_; }
  float TotalTime() const { return totalTime_; }

 private:
  ui::UIWidget* Bar() const { return GetParent(); }
  HudSource* island_ = nullptr;
  std::vector<Mark> ticks_;
  std::vector<Mark> medals_;
  int32_t goldTick_ = 0;
  float totalTime_ = 0.0f;
};

// The base of the HUD's popups (summaries, victory). The HUD owns them once pushed.
class VDAUIPopup {
 public:
  // Finds the panel by name, loading "ui/<name>.ui" when it is not loaded; hidden until shown.
  VDAUIPopup(HudSource* island, const std::string& panelName);
  virtual ~VDAUIPopup();
  VDAUIPopup(const VDAUIPopup&) = delete;
  // The panel of that name, loaded from "ui/<name>.ui" when it is not loaded yet, and hidden;
  // null when it does not load.
  static ui::UIWidget* HiddenPanel(const std::string& panelName);
  VDAUIPopup& operator=(const VDAUIPopup&) = delete;

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void Update(float /*dt*/) {}
  virtual void Render() {}
  virtual void Click(const math::Vec2& /*point*/) {}
  // Closing was asked for and the panel's animations have played out.
  virtual bool IsDone();
  virtual bool LetsIslandInput() { return false; }

  // The particle effect of the popups' zoom in and out.
  static constexpr const char* kShowEffect = "effects/ui_show.p2d";
  // The panel fades in (when asked) and the widget zooms in with a burst of particles.
  ui::UIMover* ShowWidget(ui::UIWidget* widget, bool fadePanel);
  ui::UIMover* HideWidget(ui::UIWidget* widget, bool fadePanel);
  ui::UIWidget* Panel() const { return ui::ResolveWidget(panel_); }

  HudSource* island;
  bool closing = false;

 private:
  ui::WidgetHandle panel_;
};

class VDAUI {
 public:
  // The bound widgets of "game_screen"; the table in hud.cpp names them.
  enum Slot : int32_t {
    kInfoTextBg,
    kInfoText,
    kDayCurrentIcon,
    kDayCurrentBox,
    kDayGoalBox,
    kDayGoalIcon1,
    kDayGoalIcon2,
    kDayGoalIcon3,
    kGoldAmount,
    kWoodAmount,
    kCashBg,
    kStaffHousekeeping,
    kStaffKitchen,
    kStaffService,
    kOccupancyBox,
    kFunBox,
    kRefreshmentBox,
    kEcoBox,
    kPopularityBox,
    kPopulationBox,
    kWorkersBox,
    kStoreCap1,
    kStoreCap2,
    kScrollLeft,
    kScrollRight,
    kScrollUp,
    kScrollDown,
    kGameSpeed,
    kDayDial,
    kGoalUi,
    kSlotCount
  };
  enum Medal : int32_t { kGold = 0, kSilver = 1, kBronze = 2 };

  explicit VDAUI(HudSource* island);
  virtual ~VDAUI();
  VDAUI(const VDAUI&) = delete;
  VDAUI& operator=(const VDAUI&) = delete;

  virtual void Load();
  // Closes the listed panels (running their commands) and hides the game screen.
  virtual void Hide();
  virtual void Render();
  virtual void Update(float dt);

  // Figures the island pushes; each skips a missing widget.
  void SetFunds(int32_t amount, bool immediate);
  void SetWood(int32_t amount, bool immediate);
  void SetFunText(int32_t value);
  void SetRefreshmentText(int32_t value);
  void SetPopularityText(int32_t value);
  void SetEcoValue(int32_t value);
  void SetPopulationAndOccupancy(int32_t population, int32_t capacity);
  void SetHousekeepingStaffing(int32_t demand, int32_t supply);
  void SetKitchenStaffing(int32_t demand, int32_t supply);
  void SetServiceStaffing(int32_t demand, int32_t supply);
  // The island passes the number of its workers; the box is captioned as such.
  void SetJunglesText(int32_t count);
  void SetLevelName(const std::string& text);
  void SetScrollArrows(bool left, bool right, bool up, bool down);
  void UpdateGameSpeedButton(int32_t speedIndex);
  // The button's three images and its click script, as the island sets them.
  void SetGameSpeedButton(const std::string& up, const std::string& over, const std::string& down,
                          const std::string& clickScript);

  // Panels scripts open over the game, each with the command that closes it.
  void AddVisiblePanel(const std::string& name, const std::string& command, bool modal);
  void RemoveVisiblePanel(const std::string& name);
  void ClearVisiblePanels(bool runCommands);
  void RaiseVisiblePanels();
  bool HasOpenPopups() const { return modalListed_ || !popups_.empty(); }
  size_t VisiblePanelCount() const { return visible_.size(); }
  std::string VisiblePanelName(size_t i) const { return i < visible_.size() ? visible_[i].name : std::string(); }
  bool IsModalListed() const { return modalListed_; }

  void PushPopup(std::unique_ptr<VDAUIPopup> popup);
  void ClickPopups(const math::Vec2& point);
  bool IsIslandInputAllowed() const { return islandInput_; }

  // Tool buttons: a panel button opens its panel over the game (listed, filled by its script) or
  // shuts it when it shows; answers whether the panel now shows.
  bool ToggleToolPanel(const std::string& panelName, const std::string& openScript,
                       const std::string& closeScript = std::string());
  bool IsOverToolPanel(const math::Vec2& point) const;
  size_t PopupCount() const { return popups_.size(); }

  // The bound widget of a slot; null when the panel lacks it or it has gone.
  ui::UIWidget* Bound(Slot slot) const { return ui::ResolveWidget(bound_[slot]); }
  ui::UIWidget* GameScreen() const { return ui::ResolveWidget(gameScreen_); }
  int32_t LastMedal() const { return medal_; }
  int32_t LastFunds() const { return lastFunds_; }
  // How often the build options were re-priced for a new amount of gold.
  int32_t FundsChanges() const { return fundsChanges_; }
  const AutoTicker& GoldCounter() const { return gold_; }

  // Set by the island while its day rolls over: the dial does not turn meanwhile.
  bool newDay = false;

  // ---- build options and portrait slots (hud_options.cpp)
  static constexpr int32_t kOptionCount = 6;
  static constexpr int32_t kPortraitCount = 12;
  void SetOptionButton(int32_t index, const std::string& name);
  void ResetOptionButtons();
  void RefreshOptionButtons();
  // funds below 0: the island's gold.
  void RefreshOptionButton(int32_t index, int32_t funds);
  void RefreshAllOptionButtons(int32_t funds);
  void SetOptionResearchProgress(const std::string& blueprint, float progress);
  void HighlightOptionButton(const std::string& name);
  ui::UIWidget* FindOptionButton(const std::string& name) const;
  const std::string& OptionName(int32_t index) const { return options_[static_cast<size_t>(index)].name; }
  const std::string& OptionTooltip(int32_t index) const { return options_[static_cast<size_t>(index)].tooltip; }
  int32_t OptionPrice(int32_t index) const { return options_[static_cast<size_t>(index)].price; }
  void SetPortraitSlot(int32_t index, const std::string& name, const std::string& image, const std::string& clickScript);
  // The script that finds a tourist: its kind's name, quoted so that any character is safe, and
  // its id, so that each portrait finds its own tourist rather than the first of the kind.
  static std::string FindCritterScript(const std::string& name, uint32_t id);
  const part2d::Part2D& BlueprintEffect() const { return blueprintEffect_; }
  // ---- info panels for the selected building and tourist (hud_info.cpp)
  // The parts of both panels, bound by name; the table in hud_info.cpp names them.
  enum InfoPart : int32_t {
    kInfoButtonBg, kUpgradeBtn, kInfoName, kInfoDesc, kInfoCostText, kInfoWorkerIcon, kInfoWorkerBox, kInfoCostBox,
    kInfoOccupancyBox, kInfoRefreshmentBox, kInfoFunBox, kInfoEcoBox, kInfoEcoIcon, kInfoRevenueFactor,
    kInfoRevenueBox, kInfoProgress, kTouristName, kTouristDesc, kTouristFatigueBox, kTouristFunBox,
    kTouristRefreshmentBox, kTouristDissatisfactionBox, kTouristWasteBox, kTouristMoodBox, kTouristMoodFactor,
    kInfoPartCount
  };
  void ShowBuildingInfo(uint32_t building);
  void UpdateInfoProgress(uint32_t building, bool force);
  void RefreshTouristInfo(uint32_t tourist);
  void ShowTouristInfo(uint32_t tourist);
  // The panels follow the island's selection; the info button floats over the shown building.
  void FollowSelection();
  // The event slots and the info button follow the map objects they stand over: each frame, and
  // at once when the island's camera moves by key or drag.
  void UpdateWorldAnchoredWidgets();
  // The building panel previews the named building as a build option offers it, read from its
  // records alone, so the island is never touched; an empty name restores the selection's panels.
  void ShowBlueprintInfo(const std::string& name);
  // The option under the pointer previews its building; none restores the panels.
  void UpdateOptionPreview();
  ui::UIWidget* HoveredOption() const { return ui::ResolveWidget(hoveredOption_); }
  uint32_t ShownBuilding() const { return shownBuilding_; }
  uint32_t ShownTourist() const { return shownTourist_; }

  // ---- hover help and the pointer test (hud_hover.cpp)
  void ShowInfoText(const std::string& key);
  void ClearInfoText();
  // The first visible HUD element under the point with its two keys; null when none.
  ui::UIWidget* SetHoverHelp(const math::Vec2& point, std::string& tooltipKey, std::string& advisorKey) const;
  void UpdateHoverHelp(float dt);
  // The pointer is on the HUD, so the island must not take its clicks.
  bool IsPointerOverUI() const;
  bool IsPointerOverUI(const math::Vec2& point) const;
  // Every text key the hover help can show or ask the advisor about, for the string tables.
  static std::vector<std::string> HoverTextKeys();
  // How often the advisor was asked to explain a HUD element.
  int32_t AdvisorRequests() const { return advisorRequests_; }

  // ---- event slots over buildings with an incident (hud_slots.cpp)
  static constexpr int32_t kEventSlotCount = 5;
  // Takes the first free slot for that building; false for id 0, with no free slot, or when the
  // building has no incident (the slot is then freed by the next frame).
  bool AddEventSlot(uint32_t building);
  bool HasFreeEventSlot() const;
  // The island's incidents changed: each running one without a slot takes one.
  void RefreshEventSlots();
  // 0 while the slot is free.
  uint32_t EventSlotBuilding(int32_t index) const;
  ui::UIWidget* EventSlotWidget(int32_t index) const;
  // Every frame and whenever the camera moves: the shown slots stand over their buildings.
  void PlaceEventSlots();

  // The island set up or restored its level.
  void RefreshTimeWidget();
  VDAUITimeWidget* TimeWidget() const;

 private:
  struct OptionRecord {
    ui::WidgetHandle button;
    ui::WidgetHandle colour;
    ui::WidgetHandle priceBox;
    ui::WidgetHandle icon;           // progress
    ui::WidgetHandle blueprintIcon;  // progress
    std::string name;
    std::string tooltip;
    int32_t price = 0;
  };
  void BindOptions(ui::UIWidget* screen);
  void BindPortraits(ui::UIWidget* screen);
  void OnOptionClicked(int32_t index);
  std::array<OptionRecord, kOptionCount> options_{};
  std::array<ui::WidgetHandle, kPortraitCount> portraitSlots_{};
  std::array<ui::WidgetHandle, kPortraitCount> portraits_{};
  // What each slot's portrait was last given (none after binding or hiding): the island sets
  // every slot again for each tourist that lands, and mostly the same tourists are in the slots.
  struct PortraitShown {
    bool set = false;
    std::string image, clickScript;
  };
  std::array<PortraitShown, kPortraitCount> portraitShown_{};
  ui::WidgetHandle timeWidget_;
  void MakeTimeWidget();

  void BindInfoPanels(ui::UIWidget* screen);
  ui::UIWidget* Info(InfoPart part) const { return ui::ResolveWidget(infoParts_[part]); }
  std::array<ui::WidgetHandle, kInfoPartCount> infoParts_{};
  uint32_t shownBuilding_ = 0;
  // While an upgrade is previewed: the shown building it would replace.
  uint32_t previewReplacing_ = 0;
  uint32_t shownTourist_ = 0;
  ui::WidgetHandle hoveredOption_;

  struct HoverElement {
    ui::WidgetHandle widget;
    std::string tooltip;
    std::string advisor;
    int32_t onlyWith = -1;  // a Slot-like index into infoPanels_: the element counts while that panel shows
    int32_t option = -1;    // a build option's index: its keys come from the option
  };
  void BindHoverElements(ui::UIWidget* screen);
  std::vector<HoverElement> hoverElements_;
  std::array<ui::WidgetHandle, 2> infoPanels_{};  // "info_building", "info_tourist"
  // What the hover text names: a HUD widget or a map object's id, never a pointer to either.
  ui::WidgetHandle hoveredWidget_;
  uint32_t hoveredObject_ = 0;
  float restTime_ = 0.0f;
  math::Vec2 lastPointer_{-1.0f, -1.0f};
  bool advisorAsked_ = false;
  int32_t advisorRequests_ = 0;
  bool HasHovered() const { return hoveredObject_ != 0 || ui::ResolveWidget(hoveredWidget_) != nullptr; }

  struct EventSlot {
    ui::WidgetHandle slot;
    ui::WidgetHandle info;
    ui::WidgetHandle icon;
    ui::WidgetHandle trigger;
    ui::WidgetHandle timer;
    ui::WidgetHandle progress;  // progress widget
    uint32_t building = 0;      // id; 0 = free
    uint32_t incident = 0;      // serial of the incident the slot was filled from
  };
  void BindEventSlots(ui::UIWidget* panel);
  void FillEventSlot(EventSlot& slot, const HudSource::IncidentView& incident);
  void UpdateEventSlots();
  void OnTriggerClicked(int32_t index);
  // Where a slot meant for `at` can be seen and clicked: inside the game area, below the HUD's bar,
  // clear of the advisor's popup and of the panels the player opened, and beside an open info panel
  // rather than under it.
  math::Vec2 SlotInView(math::Vec2 at, const math::Vec2& size) const;
  // The panels shown over the island with a face of their own, which would hide a slot and take
  // its clicks.
  std::vector<const ui::UIWidget*> OpenPanelsOverSlots() const;
  // The nearest place within low..high where a slot of that size covers none of the widgets.
  static math::Vec2 ClearOf(const math::Vec2& at, const math::Vec2& size, const std::vector<const ui::UIWidget*>& covers,
                            const math::Vec2& low, const math::Vec2& high);
  std::array<EventSlot, kEventSlotCount> eventSlots_{};

  // Tool buttons: the consultants button and the goals tab.
  void BindToolButtons(ui::UIWidget* screen);
  void UnbindToolButtons();
  std::array<ui::WidgetHandle, 2> panelButtons_{};

  struct VisiblePanel {
    ui::WidgetHandle panel;
    std::string name;
    std::string command;
    bool modal = false;
  };

  void Bind(ui::UIWidget* screen);
  void MakeDialFace(ui::UIWidget* screen);
  void SetStaffing(Slot slot, int32_t demand, int32_t supply);
  void UpdateDayAndMedal();
  void UpdateLodgingBars();
  void UpdateDial();
  void UpdatePopups(float dt);

  HudSource* island_;
  ui::WidgetHandle gameScreen_;
  ui::WidgetHandle eventPanel_;
  ui::WidgetHandle dialFace_;
  std::array<ui::WidgetHandle, kSlotCount> bound_{};
  AutoTicker gold_;
  AutoTicker wood_;
  int32_t lastFunds_ = -1;
  int32_t fundsChanges_ = 0;
  int32_t medal_ = kBronze;
  part2d::Part2D blueprintEffect_;

  std::vector<VisiblePanel> visible_;
  bool clearing_ = false;
  bool modalListed_ = false;
  std::vector<std::unique_ptr<VDAUIPopup>> popups_;
  bool islandInput_ = true;
};

// Sets the text only when it differs from what the widget holds, so unchanged figures cost no
// text layout each frame.
void SetTextIfChanged(ui::UIWidget* widget, const std::string& text);
// A named part below root: missing is fine; one of the wrong kind (kind >= 0) is logged once, here
// at binding, under the panel's name and left out, so no later step casts it to what it is not.
ui::WidgetHandle BindHudPart(ui::UIWidget* root, const std::string& name, int32_t kind, const char* panel);
