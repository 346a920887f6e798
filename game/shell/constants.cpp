// Tuning constants: the key table, loading and typed reads of the cells.
#include "game/shell/constants.h"

#include <cstring>
#include <limits>
#include <memory>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace {

// Indexed by VDAConstantKey, so the order must match the enum: WalkingRange sits at 20, as
// kWalkingRange does. A list that is too short still compiles and leaves null pointers at the end.
const char* const kKeyNames[VDAConstants::kCellCount] = {
    "TimeUnit",          "DayUnits",                "MinCustomers",
    "MaxCustomers",      "MinCarFrequency",         "MaxCarFrequency",
    "MinCustomerTime",   "MaxCustomerTime",         "DestroySpeed",
    "DefaultStorage",    "RepairSpeed",             "RepairFactor",
    "ProductionReserve", "TimedModeDuration",       "RoadCost",
    "JettyCost",         "HungerRate",              "HungerThreshold",
    "EntertainmentRate", "EntertainmentThreshold",  "WalkingRange",
    "StallQueueThreshold", "FatigueRate",           "FatigueThreshold",
    "DissatisfactionRateIncr", "DissatisfactionRateDecr", "DissatisfactionThreshold",
    "WasteRate",         "WasteThreshold",          "NeedsMinLevel",
    "DissatisfactionMinLevel", "WasteMinLevel",     "PollutionMinLevel",
    "PrimeLandMinLevel", "EcoLandMinLevel",         "DecorBonusMinLevel",
    "DemolishRoadCost",  "DemolishJettyCost",       "JungleProximity",
    "JungleRegrowMin",   "JungleRegrowMax",         "JungleRegrowMinLevel",
    "invalid",
};

std::unique_ptr<VDAConstants> g_constants;

// The tourists search twice their walking range around them: a range whose double no 32-bit
// figure holds is brought to the largest that one does. Every other value, a negative one or one
// past the island's edges, means what it says.
constexpr int32_t kMaxWalkingRange = std::numeric_limits<int32_t>::max() / 2;

}  // namespace

const char* VDAConstants::KeyName(int key) {
  if (key < 0 || key >= kInvalidConstant) return kKeyNames[kInvalidConstant];
  return kKeyNames[key];
}

// The scan includes the last entry, so the literal name "invalid" gives the same result as an
// unknown one; Load tells the two apart by comparing the name again.
VDAConstantKey VDAConstants::KeyFromName(std::string_view name) {
  for (int key = 0; key < kCellCount; ++key)
    if (EqualsIgnoreCase(kKeyNames[key], name)) return static_cast<VDAConstantKey>(key);
  return kInvalidConstant;
}

// Decides which type Load writes into a cell, and readers have to ask for the same one. A cell
// holding 1.0f reads as 1065353216 through Int, so moving a key between the groups means changing
// its readers too.
bool VDAConstants::IsFloatKey(int key) {
  switch (key) {
    case kDestroySpeed:
    case kRepairSpeed:
    case kRepairFactor:
    case kHungerRate:
    case kEntertainmentRate:
    case kFatigueRate:
    case kDissatisfactionRateIncr:
    case kDissatisfactionRateDecr:
    case kWasteRate:
      return true;
    default:
      return false;
  }
}

// Existing cells are not cleared first, and when a name occurs twice the later entry wins. A file
// that runs but has no Constants table still counts as loaded.
bool VDAConstants::Load(const std::string& file) {
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), file)) {
    LOG_ERROR("Unable to load constants from file " << file << "!");
    return false;
  }
  const luakit::Object table = state->GetGlobal("Constants");
  if (!table.IsTable()) {
    LOG_WARNING("Constants file " << file << " has no table Constants; no constant is set");
    return true;
  }
  // The count is read once: reading fields runs no script code.
  const int count = table.GetCount();
  // Lua arrays count from 1, hence the inclusive upper bound.
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    if (!entry.IsTable()) continue;
    const std::string name = script::GetString(entry, "Name", "");
    const VDAConstantKey key = KeyFromName(name);
    // Unknown names stop here, so nothing is written to the last cell and it keeps reading 0.
    if (key >= kInvalidConstant) {
      if (!EqualsIgnoreCase(name, kKeyNames[kInvalidConstant]))
        LOG_WARNING("Constants file " << file << ": unknown constant '" << name << "' skipped");
      continue;
    }
    const luakit::Object value = script::GetField(entry, "Value");
    // This is just a warning: the entry is still stored, with 0 as the fallback of the reads
    // below, so it replaces an earlier value.
    if (!value.IsNumber())
      LOG_WARNING("Constants file " << file << ": " << kKeyNames[key] << " has no number Value; it reads 0");
    if (IsFloatKey(key)) {
      const float f = script::GetFloat(entry, "Value", 0.0f);
      // The cells are plain 32-bit words; copying the bytes keeps the float's exact bits without
      // breaking the aliasing rules.
      std::memcpy(&cells_[key], &f, sizeof f);
    } else {
      int32_t n = script::GetInt(entry, "Value", 0);
      // The limit is 1073741823, whose double 2147483646 still fits. A range of 1500000000 is cut
      // to that limit, and -1500000000 to its negative.
      if (key == kWalkingRange && (n < -kMaxWalkingRange || n > kMaxWalkingRange)) {
        const int32_t clamped = n < 0 ? -kMaxWalkingRange : kMaxWalkingRange;
        LOG_WARNING("Constants file " << file << ": WalkingRange " << n
                                      << " is past what a search of twice its range can count; using " << clamped);
        n = clamped;
      }
      std::memcpy(&cells_[key], &n, sizeof n);
    }
  }
  return true;
}

// The result of Load is not checked: if the file fails, the cells stay 0 and the load is not tried
// again until DestroyConstants has run.
VDAConstants& GetConstant() {
  if (!g_constants) {
    g_constants = std::make_unique<VDAConstants>();
    g_constants->Load("info/constants.lua");
  }
  return *g_constants;
}

// References obtained from GetConstant dangle after this, so callers must not keep them past
// shutdown.
void DestroyConstants() { g_constants.reset(); }
