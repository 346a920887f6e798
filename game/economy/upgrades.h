// The upgrades of "info/upgrades_data.lua" and the ones learned on the running island.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/state_holder.h"

struct lua_State;

constexpr int kUpgradeTypeCount = 6;
constexpr int kUpgradeTypeInvalid = 7;

// "action", "critter", "customer", "sprinkler", "demand", "production"; "invalid" for anything else.
std::string UpgradeTypeToString(int type);
// Ignoring case; kUpgradeTypeInvalid for any other name.
int ParseUpgradeType(std::string_view name);

struct VDA_UPGRADE_DATA {
  std::string Name;
  std::string Desc;
  int Type = kUpgradeTypeInvalid;
  std::string Condition[4];
  float Value[4] = {};
  int32_t Cost = 0;
  int32_t MinLevel = 0;
};

class VDAUpgrades : public script::StateHolder {
 public:
  explicit VDAUpgrades(std::string_view file = "info/upgrades_data.lua");
  virtual ~VDAUpgrades();

  // True when the upgrade is learned afterwards (or already was).
  bool AddUpgrade(std::string_view name);
  bool IsUpgradeAvailable(std::string_view name) const;
  // Forgets every learned upgrade: a new level, or a saved island about to bring back its own.
  void ResetAll();
  const std::vector<std::unique_ptr<VDA_UPGRADE_DATA>>& Learned() const { return learned_; }

  // The class "VDAUpgrades" and the global "GetUpgrades"; a state that has them is left alone.
  static void Register(lua_State* L);

 private:
  std::vector<std::unique_ptr<VDA_UPGRADE_DATA>> learned_;  // in the order learned
};

VDAUpgrades& GetUpgrades();
void DestroyUpgrades();
