// The particle cache and the group pools.
#include "engine/anim/particles/part2d_cache.h"

#include <algorithm>

#include "engine/core/base/log/log.h"

namespace part2d {

// Keeps particle systems and groups for reuse. GetSystem finds or makes the entry for a file and
// hands its oldest ready copy over to the caller; ReleaseSystem finds the entry again by the
// system's name and queues the copy at the back. The group pool only lends: Acquire marks a slot
// in use, copies the template's settings and returns a pointer, and Release frees the slot while
// the pool keeps the group.
Part2DCache& Part2DCache::GetInstance() {
  static Part2DCache cache;
  return cache;
}

Part2DCache::Part2DCache() = default;
Part2DCache::~Part2DCache() { Clear(); }

void Part2DCache::Clear() { entries_.Clear(); }

Part2D* Part2DCache::GetSystem(const std::string& fileName, int32_t poolSize) {
  PART_CACHE* entry = entries_.Find(fileName);
  if (!entry) entry = CacheFile(fileName, poolSize);
  if (!entry || !entry->valid) return nullptr;
  // A new size counts from the next Refill, which runs here only once ready is empty; 0 keeps the
  // size already set. With size 3 a fresh entry starts with three clones, and the fourth request
  // in a row makes three more.
  if (poolSize != 0) entry->poolSize = poolSize;
  if (entry->ready.empty()) Refill(*entry, 1);
  if (entry->ready.empty()) return nullptr;
  Part2D* system = entry->ready.front().release();
  entry->ready.erase(entry->ready.begin());
  return system;
}

// An entry is stored even when the load fails, so later requests for that name get null without
// reading the file again.
Part2DCache::PART_CACHE* Part2DCache::CacheFile(const std::string& fileName, int32_t poolSize) {
  auto entry = std::make_unique<PART_CACHE>();
  entry->valid = entry->templateSystem.Load(fileName);
  entry->templateSystem.SetName(fileName);
  if (entry->valid) {
    entry->poolSize = poolSize;
    Refill(*entry, 0);
  } else {
    LOG_WARNING("Attempt to cache invalid part2d file " << fileName << " ! ");
  }
  PART_CACHE* raw = entry.get();
  // The set owns the entry once Add succeeds, hence the release below; if Add refuses, the new
  // entry is deleted on return.
  if (!entries_.Add(fileName, raw)) return entries_.Find(fileName);
  entry.release();
  return raw;
}

void Part2DCache::Refill(PART_CACHE& entry, int32_t wanted) {
  // The 0 in the list keeps a negative size from turning into a huge size_t.
  const size_t target = static_cast<size_t>(std::max({wanted, entry.poolSize, 0}));
  while (entry.ready.size() < target) entry.ready.push_back(entry.templateSystem.Clone());
}

void Part2DCache::ReleaseSystem(Part2D* system) {
  if (!system) return;
  // Owned from here on, so a copy whose entry has gone, as after Clear, is deleted on the early
  // return.
  std::unique_ptr<Part2D> owned(system);
  PART_CACHE* entry = entries_.Find(system->GetName());
  if (!entry || !entry->valid) return;  // deleted
  system->ClearAllParticles();
  for (const std::unique_ptr<PartGroup>& group : system->Groups()) group->SetAccumulator(0.0f);
  entry->ready.push_back(std::move(owned));
}

// Pool ------------------------------------------------------------------------------------

PartGroupPool::PartGroupPool(Part2D* defaultOwner, int32_t blockSize, const std::string& forceType, int32_t capacity,
                             bool applySettings)
    : defaultOwner_(defaultOwner),
      blockSize_(std::max(blockSize, 1)),
      forceType_(forceType),
      capacity_(capacity),
      applySettings_(applySettings) {}

PartGroupPool::~PartGroupPool() = default;

// Blocks and groups sit behind pointers, so growing blocks_ leaves lent groups where they are.
PartGroupPool::Block& PartGroupPool::AllocBlock() {
  auto block = std::make_unique<Block>();
  block->inUse.assign(static_cast<size_t>(blockSize_), 0);
  for (int32_t i = 0; i < blockSize_; ++i) {
    auto group = std::make_unique<PartGroup>(defaultOwner_);
    if (applySettings_) {
      if (!forceType_.empty()) group->AddForce(forceType_);
      if (capacity_ > 0) group->SetMaxC(capacity_);
    }
    block->groups.push_back(std::move(group));
  }
  blocks_.push_back(std::move(block));
  return *blocks_.back();
}

PartGroup* PartGroupPool::Take(int32_t block, int32_t slot) {
  Block& b = *blocks_[static_cast<size_t>(block)];
  b.inUse[static_cast<size_t>(slot)] = 1;
  ++b.count;
  return b.groups[static_cast<size_t>(slot)].get();
}

// Searches from the slot found last and goes round: with four slots and nextSlot_ 2, each block is
// tried in the order 2, 3, 0, 1. The pool grows only when no slot is free.
PartGroup* PartGroupPool::Acquire(Part2D* owner, const PartGroup* templateGroup, int32_t flags) {
  PartGroup* group = nullptr;
  const int32_t blocks = BlockCount();
  for (int32_t k = 0; k < blocks && !group; ++k) {
    const int32_t bi = (nextBlock_ + k) % blocks;
    const Block& b = *blocks_[static_cast<size_t>(bi)];
    if (b.count >= blockSize_) continue;
    for (int32_t j = 0; j < blockSize_; ++j) {
      const int32_t si = (nextSlot_ + j) % blockSize_;
      if (b.inUse[static_cast<size_t>(si)]) continue;
      group = Take(bi, si);
      nextBlock_ = bi;
      nextSlot_ = si;
      break;
    }
  }
  if (!group) {
    AllocBlock();
    group = Take(BlockCount() - 1, 0);
    // The next search starts at the first block, one slot on (wrapping in a block of one).
    nextBlock_ = 0;
    nextSlot_ = 1 % blockSize_;
  }
  // An owner passed in wins over the template's, so kOwner is dropped before the copy.
  if (owner) {
    group->SetOwner(owner);
    flags &= ~kOwner;
  }
  if (templateGroup) CopySettings(*group, *templateGroup, flags);
  return group;
}

// Settings and particles stay in the group after its release, until a later Acquire replaces them
// through its flags.
bool PartGroupPool::Release(PartGroup* group) {
  for (const std::unique_ptr<Block>& block : blocks_)
    for (int32_t i = 0; i < blockSize_; ++i)
      if (block->inUse[static_cast<size_t>(i)] && block->groups[static_cast<size_t>(i)].get() == group) {
        block->inUse[static_cast<size_t>(i)] = 0;
        --block->count;
        group->SetOwner(defaultOwner_);
        return true;
      }
  return false;
}

void PartGroupPool::CopySettings(PartGroup& group, const PartGroup& t, int32_t flags) {
  // Comes first because the die action below is cloned for the group's owner.
  if (flags & kOwner) group.SetOwner(t.GetOwner());
  group.SetAdditive(t.GetAdditive());
  group.SetLockRect(t.GetLockRect());
  group.SetLockSize(t.GetLockSize());
  group.SetFuzzyBirth(t.GetFuzzyBirth());
  group.SetSize(t.GetSizeFromMin(), t.GetSizeFromMax(), t.GetSizeToMin(), t.GetSizeToMax());
  group.SetLifespan(t.GetLifespan());
  group.SetInitialSpeed(t.GetMinSpeed(), t.GetMaxSpeed(), t.GetMinSpeedMag());
  group.SetStretchSpeed(t.GetStretchSpeed());
  group.SetGenRate(t.GetGenRate());
  group.SetIsSecondary(t.GetIsSecondary());
  group.SetTriggerIndex(t.GetTriggerIndex());
  // A change of capacity counts as clearing, so kClear does not do it twice.
  bool cleared = false;
  if ((flags & kCapacity) && t.GetMaxC() != group.GetMaxC()) {
    group.SetMaxC(t.GetMaxC());
    cleared = true;
  }
  if ((flags & kClear) && !cleared) group.ClearParticles();
  if (flags & kImage) group.SetImage(t.GetImage());
  if (flags & kColors) group.SetColors(t.GetColors());
  if (flags & kDie) group.SetDie(t.GetDie() ? PartDie::Clone(*t.GetDie(), group.GetOwner()) : nullptr);
  if (flags & kForces) {
    group.ClearForces();
    for (const std::unique_ptr<P2DForce>& force : t.GetForces()) group.AppendForce(force->Clone());
  }
}

}  // namespace part2d
