// Help tips: one-time explanations that point at a part of the screen, shown once per profile
// while hints are on, one at a time. VDAHelp is the engine's hint manager with the game's tips,
// their rules, their seen flags in the profile, and requests that wait for a delay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/ui/help/help_manager.h"
#include "engine/ui/help/well_dynamic_help.h"

struct lua_State;

using TipId = int32_t;

enum Tip : TipId {
  kTipNone = -1,
  kTipUpgradeBuilding = 0,
  kTipRepairBuilding = 1,
  kTipDestroyBuilding = 2,
  kTipResearchAndProduce = 3,
  kTipProductionIngredients = 4,
  kTipProductionWarning = 5,
  kTipDiscardHarvest = 6,
  kTipDismissCritter = 7,
  kTipBuildBridge = 8,
  kTipAdvertising = 9,
  kTipUpgrades = 10,
  kTipCount = 11
};

// Profile integers of the tips.
constexpr int32_t kHintsOnValue = 2000;
constexpr int32_t kTipSeenBase = 2001;
constexpr int32_t kAdvertisingTipValue = 35;
constexpr int32_t kUpgradesTipValue = 36;

// A tip request waiting for its delay.
struct HelpTrigger {
  math::Vec2 topLeft;
  math::Vec2 bottomRight;
  float delay = 0.0f;
  TipId tip = kTipNone;
  // While an exclusive trigger waits no other request is taken.
  bool exclusive = true;
};

// The game's tip box: the engine's box with a sparkle of particles along its border.
class VDADynamicHelp : public well::WellDynamicHelp {
 public:
  VDADynamicHelp(float left, float top, const math::Vec2& rightBottom);
  ~VDADynamicHelp() override;
  void Open(const math::Vec2& cornerA, const math::Vec2& cornerB, const std::string& textKey) override;
  void Close() override;
  void Update(float dt) override;
  void Render(const math::Vec2& offset) override;
  const part2d::Part2D& Particles() const { return particles_; }

 private:
  void EmitBorder();
  part2d::Part2D particles_;
};

class VDAHelp : public well::HelpManager {
 public:
  VDAHelp();
  ~VDAHelp() override;

  bool IsAllowed(int32_t id) override { return ShouldShowHint(id); }
  void RecordShown(int32_t id) override { SetTipSeen(id); }
  void CreatePopup() override;
  std::string GetHintKey(int32_t id) override { return GetTipName(id); }

  bool ShouldShowHint(TipId tip);
  void SetTipSeen(TipId tip);
  static std::string GetTipName(TipId tip);
  static TipId MapStringToTip(std::string_view name);

  void TriggerHelpWidget(const std::string& tipName, ui::UIWidget* widget, float delay);
  void TriggerHelpWidgetArea(const std::string& tipName, ui::UIWidget* from, ui::UIWidget* to, float delay);
  void TriggerWidgetTip(TipId tip, ui::UIWidget* widget, float delay);
  void TriggerAreaTip(TipId tip, ui::UIWidget* from, ui::UIWidget* to, float delay);
  void AddTrigger(TipId tip, const math::Vec2& topLeft, const math::Vec2& bottomRight, float delay);

  void RemoveCurrent();
  void RemoveAll();
  void EnableAdvertisingTip();
  void EnableUpgradesTip();
  void ResetTipFlags();
  well::AbstractHelp* EnsurePopup();
  void Update(float dt);
  // A press while a tip is up; true when the press is used up.
  bool OnClick(int32_t button, const math::Vec2& point);

  const std::vector<HelpTrigger>& Triggers() const { return triggers_; }

 private:
  void QueueRect(TipId tip, const math::Vec2& a, const math::Vec2& b, float delay);
  std::vector<HelpTrigger> triggers_;
};

// The singleton, made on first use.
VDAHelp& GetHelp();
// The application destroys it while the UI and the renderer still exist.
void DestroyHelp();
// The script class "VDAHelp" and the global "GetHelp".
void RegisterHelp(lua_State* L);
