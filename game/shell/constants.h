// The game's tuning constants: 42 integer or float cells read once from "info/constants.lua".
//
// Script names: the class "VDAConstants" has methods "GetInt"(name) and
// "GetFloat"(name) reached through the global "GetConstant"(). The globals
// "GetInt"/"SetInt" that the profile store registers on the same state are a
// different thing: they read and write profile values by number.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct lua_State;

enum VDAConstantKey : int {
  kTimeUnit = 0,
  kDayUnits,
  kMinCustomers,
  kMaxCustomers,
  kMinCarFrequency,
  kMaxCarFrequency,
  kMinCustomerTime,
  kMaxCustomerTime,
  kDestroySpeed,
  kDefaultStorage,
  kRepairSpeed,
  kRepairFactor,
  kProductionReserve,
  kTimedModeDuration,
  kRoadCost,
  kJettyCost,
  kHungerRate,
  kHungerThreshold,
  kEntertainmentRate,
  kEntertainmentThreshold,
  kWalkingRange,
  kStallQueueThreshold,
  kFatigueRate,
  kFatigueThreshold,
  kDissatisfactionRateIncr,
  kDissatisfactionRateDecr,
  kDissatisfactionThreshold,
  kWasteRate,
  kWasteThreshold,
  kNeedsMinLevel,
  kDissatisfactionMinLevel,
  kWasteMinLevel,
  kPollutionMinLevel,
  kPrimeLandMinLevel,
  kEcoLandMinLevel,
  kDecorBonusMinLevel,
  kDemolishRoadCost,
  kDemolishJettyCost,
  kJungleProximity,
  kJungleRegrowMin,
  kJungleRegrowMax,
  kJungleRegrowMinLevel,
  kInvalidConstant,  // any unknown name; never loaded, reads 0
};

class VDAConstants {
 public:
  static constexpr int kCellCount = kInvalidConstant + 1;

  // Every cell 0; Load fills them.
  VDAConstants() = default;
  virtual ~VDAConstants() = default;

  // The key's name; anything outside 0..41 is "invalid".
  static const char* KeyName(int key);
  // The first key whose name matches ignoring case; kInvalidConstant when none does.
  static VDAConstantKey KeyFromName(std::string_view name);
  static bool IsFloatKey(int key);

  // Runs the file in a fresh state and stores every named entry; keys the
  // file does not name keep their values. False when the file would not run.
  bool Load(const std::string& file);

  // The cell of the named key read as that type without conversion: GetInt of
  // a float key gives its bit pattern.
  int32_t GetInt(std::string_view name) const { return Int(KeyFromName(name)); }
  float GetFloat(std::string_view name) const { return Float(KeyFromName(name)); }
  // Inline: every guest reads a dozen of them each frame.
  int32_t Int(VDAConstantKey key) const {
    int32_t n = 0;
    if (key >= 0 && key < kCellCount) std::memcpy(&n, &cells_[key], sizeof n);
    return n;
  }
  float Float(VDAConstantKey key) const {
    float f = 0.0f;
    if (key >= 0 && key < kCellCount) std::memcpy(&f, &cells_[key], sizeof f);
    return f;
  }

  // The class "VDAConstants" and the global "GetConstant" on a script state.
  static void Register(lua_State* L);

 private:
  uint32_t cells_[kCellCount] = {};
};

// The process-wide constants: loaded from "info/constants.lua" on first use.
VDAConstants& GetConstant();
// Drops the constants; the next GetConstant loads them again. The application
// calls it at shutdown so nothing is left to static destruction.
void DestroyConstants();
