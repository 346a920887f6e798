// Learning upgrades by name from their table entries.
#include "game/economy/upgrades.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "game/economy/table_util.h"

namespace {

// Keeps the upgrades learned on the running island, apart from the table that defines them. The
// constructor loads the table and indexes it by name; AddUpgrade finds an entry there, copies it
// into a record and appends it, and IsUpgradeAvailable searches those records alone. ResetAll
// empties the records but leaves the table loaded, so upgrades can be learned again without
// reading the file.
const char* const kUpgradeTypes[kUpgradeTypeCount] = {"action", "critter", "customer", "sprinkler", "demand",
                                                      "production"};

std::unique_ptr<VDAUpgrades> g_upgrades;

}  // namespace

std::string UpgradeTypeToString(int type) { return econ::NameOf(kUpgradeTypes, type); }

int ParseUpgradeType(std::string_view name) { return econ::ValueOf(kUpgradeTypes, name, kUpgradeTypeInvalid); }

VDAUpgrades::VDAUpgrades(std::string_view file) {
  Load(file);
  BuildIndex("Upgrades", "Name");
}

VDAUpgrades::~VDAUpgrades() = default;

bool VDAUpgrades::IsUpgradeAvailable(std::string_view name) const {
  for (const auto& u : learned_)
    if (EqualsIgnoreCase(u->Name, name)) return true;
  return false;
}

bool VDAUpgrades::AddUpgrade(std::string_view name) {
  // Learning an upgrade twice succeeds without a second record.
  if (IsUpgradeAvailable(name)) return true;
  const luakit::Object e = GetEntry(name);
  if (!e.IsTable()) {
    LOG_WARNING("Unable to load upgrade: Invalid table entry for " << name);
    return false;
  }
  auto u = std::make_unique<VDA_UPGRADE_DATA>();
  u->Name = script::GetString(e, "Name", "");
  u->Desc = script::GetString(e, "Desc", "");
  u->Type = ParseUpgradeType(script::GetString(e, "Type", "invalid"));
  // The record joins the list at the very end, so a refusal here or below leaves the list
  // unchanged.
  if (u->Type == kUpgradeTypeInvalid) return false;
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    u->Condition[i] = script::GetString(e, "Condition" + n, "");
    // The first gap ends the list: an entry with Condition1 and Condition3 keeps only the first.
    if (u->Condition[i].empty()) break;
    const float v = script::GetFloat(e, "Value" + n, 0.0f);
    u->Value[i] = std::isfinite(v) ? v : 0.0f;
  }
  if (u->Condition[0].empty()) return false;
  u->Cost = script::GetInt(e, "Cost", 0);
  u->MinLevel = script::GetInt(e, "MinLevel", 0);
  learned_.push_back(std::move(u));
  return true;
}

void VDAUpgrades::ResetAll() { learned_.clear(); }

VDAUpgrades& GetUpgrades() {
  if (!g_upgrades) g_upgrades = std::make_unique<VDAUpgrades>();
  return *g_upgrades;
}

void DestroyUpgrades() { g_upgrades.reset(); }
