// Blueprint and consultant records of a saved island.
#include "game/economy/economy_save.h"

#include <cstring>
#include <string>

#include "engine/core/base/log/log.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultants.h"
#include "game/economy/upgrades.h"

namespace econ {
namespace {

// Turns blueprint states and consultant slots into byte blocks and back. Saving runs each entry
// through a Writer that appends to one vector; restoring runs a Reader over the block in the same
// field order, so a change to one side needs the same change on the other. ReadCount stands
// between the two steps of a restore: it takes the count and accepts the block only if its size
// fits exactly, and the field reads after it rely on that.
constexpr size_t kBlueprintEntryBytes = kSavedNameBytes + 8;
// Name, 32-bit hired flag and 32-bit timer: 256 + 4 + 4 = 264 bytes, so the four slots with their
// count take 4 + 4 * 264 = 1060 bytes.
constexpr size_t kConsultantEntryBytes = kSavedNameBytes + 8;
// Bounds the count before it is multiplied or used to size a vector.
constexpr uint32_t kMostEntries = 100000;

class Writer {
 public:
  void U8(uint8_t v) { out.push_back(v); }
  void U32(uint32_t v) {
    // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float v) {
    uint32_t bits;
    // Copies the bit pattern, so the float comes back exactly as it was saved.
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  // Cut to 255 bytes so the field always ends in a zero.
  void Name(const std::string& name) {
    const size_t n = std::min(name.size(), kSavedNameBytes - 1);
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), kSavedNameBytes - n, 0);
  }
  std::vector<uint8_t> out;
};

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // The reads check no bounds themselves: ReadCount must have accepted the block first.
  uint8_t U8() { return bytes_[at_++]; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_++]) << (8 * i);
    return v;
  }
  float F32() {
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  // Up to the first zero of the field; a field without one gives its 255 first bytes.
  std::string Name() {
    const char* p = reinterpret_cast<const char*>(bytes_.data() + at_);
    // Steps over the whole field however short the name is, since the next value starts at its
    // fixed offset.
    at_ += kSavedNameBytes;
    return std::string(p, strnlen(p, kSavedNameBytes - 1));
  }
  // Whether count entries of the size are exactly what is left.
  bool Holds(uint32_t count, size_t entryBytes) const {
    // The subtraction cannot wrap, because ReadCount has made sure of the four count bytes already
    // read. Both missing and surplus bytes fail the test.
    return count <= kMostEntries && bytes_.size() - at_ == static_cast<size_t>(count) * entryBytes;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

bool ReadCount(Reader& in, const std::vector<uint8_t>& bytes, size_t entryBytes, const char* what, uint32_t& count) {
  if (bytes.size() < 4) {
    LOG_WARNING("Saved " << what << " block of " << bytes.size() << " bytes is too short; nothing restored");
    return false;
  }
  count = in.U32();
  if (!in.Holds(count, entryBytes)) {
    LOG_WARNING("Saved " << what << " block says " << count << " entries in " << bytes.size()
                         << " bytes; nothing restored");
    return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> SaveBlueprints(const VDABlueprints& blueprints) {
  const std::vector<BlueprintSaveEntry> entries = blueprints.SaveState();
  Writer out;
  out.U32(static_cast<uint32_t>(entries.size()));
  for (const BlueprintSaveEntry& e : entries) {
    out.Name(e.name);
    out.U8(e.owned ? 1 : 0);
    out.U8(e.researching ? 1 : 0);
    out.U8(0);
    out.U8(0);
    out.F32(e.progress);
  }
  return out.out;
}

bool RestoreBlueprints(VDABlueprints& blueprints, const std::vector<uint8_t>& bytes) {
  Reader in(bytes);
  uint32_t count = 0;
  if (!ReadCount(in, bytes, kBlueprintEntryBytes, "blueprint", count)) {
    // A refused block still resets the blueprints, so nothing of an earlier island stays in them.
    blueprints.ResetAll();
    return false;
  }
  std::vector<BlueprintSaveEntry> entries(count);
  for (BlueprintSaveEntry& e : entries) {
    e.name = in.Name();
    e.owned = in.U8() != 0;
    e.researching = in.U8() != 0;
    in.U8();
    in.U8();
    e.progress = in.F32();
  }
  blueprints.RestoreState(entries);
  return true;
}

std::vector<uint8_t> SaveConsultantSlots(const VDAConsultantManager& manager) {
  Writer out;
  out.U32(VDAConsultantManager::kSlotCount);
  for (int i = 0; i < VDAConsultantManager::kSlotCount; ++i) {
    std::string name;
    bool hired = false;
    float timer = 0.0f;
    manager.GetSlot(i, name, hired, timer);
    out.Name(name);
    out.U32(hired ? 1 : 0);
    out.F32(timer);
  }
  return out.out;
}

bool RestoreConsultantSlots(VDAConsultantManager& manager, const std::vector<uint8_t>& bytes) {
  // Comes before the block is checked, so a refused block leaves empty slots and not the previous
  // ones.
  manager.ClearSlots();
  Reader in(bytes);
  uint32_t count = 0;
  if (!ReadCount(in, bytes, kConsultantEntryBytes, "consultant", count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = in.Name();
    const bool hired = in.U32() != 0;
    const float timer = in.F32();
    if (i < VDAConsultantManager::kSlotCount) manager.SetSlot(static_cast<int>(i), name, hired, timer);
  }
  return true;
}

bool RestoreIslandEconomy(VDAUpgrades& upgrades, VDAConsultantManager* manager, const std::vector<uint8_t>& slots,
                          VDABlueprints& blueprints, const std::vector<uint8_t>& blueprintStates) {
  upgrades.ResetAll();
  bool ok = true;
  if (manager) ok = RestoreConsultantSlots(*manager, slots);
  // RestoreBlueprints stands left of the && so that it runs even when the slots' block was bad.
  return RestoreBlueprints(blueprints, blueprintStates) && ok;
}

}  // namespace econ
