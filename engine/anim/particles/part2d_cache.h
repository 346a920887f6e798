// Recycling of particle effects: the cache of ready copies of each particle file, and pools of
// ready groups lent out with a template's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/named_set/named_set.h"

namespace part2d {

// Each file is loaded once into a template; requests get clones, which come back cleared.
class Part2DCache {
 public:
  struct PART_CACHE {
    Part2D templateSystem;  // never handed out
    int32_t poolSize = 0;
    std::vector<std::unique_ptr<Part2D>> ready;  // the oldest first
    bool valid = false;
  };

  static Part2DCache& GetInstance();

  Part2DCache();
  ~Part2DCache();
  Part2DCache(const Part2DCache&) = delete;
  Part2DCache& operator=(const Part2DCache&) = delete;

  // A ready copy the caller gives back with ReleaseSystem once; null when the file does not load.
  Part2D* GetSystem(const std::string& fileName, int32_t poolSize = 0);
  void ReleaseSystem(Part2D* system);
  PART_CACHE* CacheFile(const std::string& fileName, int32_t poolSize);
  void Refill(PART_CACHE& entry, int32_t wanted);
  // Deletes every entry with its copies (their images go with them): the application calls it
  // while the renderer is still up.
  void Clear();

 private:
  num::NamedSet<PART_CACHE> entries_{true, true};
};

// Blocks of groups lent out in turn; blocks live as long as the pool.
class PartGroupPool {
 public:
  enum Flags : int32_t {
    kImage = 0x01,
    kForces = 0x02,
    kColors = 0x04,
    kCapacity = 0x08,
    kDie = 0x10,
    kClear = 0x20,
    kOwner = 0x40,
  };
  struct Block {
    std::vector<std::unique_ptr<PartGroup>> groups;
    std::vector<int32_t> inUse;
    int32_t count = 0;
  };

  PartGroupPool(Part2D* defaultOwner, int32_t blockSize, const std::string& forceType = "", int32_t capacity = 0,
                bool applySettings = false);
  ~PartGroupPool();
  PartGroupPool(const PartGroupPool&) = delete;
  PartGroupPool& operator=(const PartGroupPool&) = delete;

  PartGroup* Acquire(Part2D* owner, const PartGroup* templateGroup, int32_t flags);
  // False (and no change) when the group is not in use in this pool.
  bool Release(PartGroup* group);
  Block& AllocBlock();
  static void CopySettings(PartGroup& group, const PartGroup& templateGroup, int32_t flags);

  int32_t BlockCount() const { return static_cast<int32_t>(blocks_.size()); }
  const Block& GetBlock(int32_t i) const { return *blocks_[static_cast<size_t>(i)]; }

 private:
  PartGroup* Take(int32_t block, int32_t slot);

  Part2D* defaultOwner_;
  int32_t blockSize_;
  int32_t nextSlot_ = 0;
  int32_t nextBlock_ = 0;
  std::string forceType_;
  int32_t capacity_;
  bool applySettings_;
  std::vector<std::unique_ptr<Block>> blocks_;
};

}  // namespace part2d
