// The blueprint states and consultant slots of a saved island as little-endian records, until the
// saved-island stream carries them: a 32-bit count, then per entry a 256-byte zero-padded name and
// its values. Decoding checks every count and size against the bytes there; a bad block restores
// nothing (logged) and leaves the island as a fresh one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VDABlueprints;
class VDAConsultantManager;
class VDAUpgrades;

namespace econ {

constexpr size_t kSavedNameBytes = 256;

// Entry: name, owned (u8), researching (u8), two zero bytes, progress (float32, game seconds).
std::vector<uint8_t> SaveBlueprints(const VDABlueprints& blueprints);
bool RestoreBlueprints(VDABlueprints& blueprints, const std::vector<uint8_t>& bytes);

// Entry: name, hired (u32 0 or 1), timer (float32, game seconds); always the four slots.
std::vector<uint8_t> SaveConsultantSlots(const VDAConsultantManager& manager);
// Clears the slots, then sets at most four saved entries in order.
bool RestoreConsultantSlots(VDAConsultantManager& manager, const std::vector<uint8_t>& bytes);

// A saved island's economy into a freshly loaded island: no upgrade is learned (they are not saved,
// and the previous level's must not carry over), then the slots (when the island has a manager) and
// the blueprints. False when a block was bad.
bool RestoreIslandEconomy(VDAUpgrades& upgrades, VDAConsultantManager* manager, const std::vector<uint8_t>& slots,
                          VDABlueprints& blueprints, const std::vector<uint8_t>& blueprintStates);

}  // namespace econ
