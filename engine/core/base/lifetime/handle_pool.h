// Generational handles: a holder keeps a Handle<T> instead of a T*, and asks the pool for the object each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace util {

// A unique id per pool made in this process (never 0), so that a handle made by one pool never resolves in
// another pool of the same type.
uint32_t NextHandlePoolId();

// Names one object of a HandlePool: the pool, the slot and the slot's generation when the object was added.
// A plain value, cheap to copy and compare; default-constructed it is empty and resolves to nothing.
template <typename T>
class Handle {
 public:
  Handle() = default;

  bool IsEmpty() const { return generation_ == 0; }
  uint32_t Pool() const { return pool_; }
  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }

  friend bool operator==(const Handle& a, const Handle& b) {
    return a.pool_ == b.pool_ && a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }
  friend bool operator!=(const Handle& a, const Handle& b) { return !(a == b); }

 private:
  template <typename>
  friend class HandlePool;
  Handle(uint32_t pool, uint32_t slot, uint32_t generation) : pool_(pool), slot_(slot), generation_(generation) {}

  uint32_t pool_ = 0;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0 only for the empty handle: live slots count from 1
};

// Registers objects it does not own and hands out handles to them. The owner of an object releases its handle
// when the object goes (a widget in its destructor); from then on every copy of that handle resolves to null.
//
// Invariants:
// - A handle resolves to its object from Add until Release of that handle, and to null ever after: releasing
//   a slot moves its generation on, so a slot reused for a new object never answers for the old one.
// - A slot whose generation reached the pool's last generation is retired instead of reused, so generations
//   never wrap round to one an old handle still carries. Retiring costs one slot per 2^32 reuses of a slot.
// - Slots are indices into a growing array: adding to a pool whose slots are all in use grows it, and no
//   handle changes meaning by it.
// - Handles carry the id of the pool that made them; another pool of the same type resolves them to null.
// Not thread-safe: a pool belongs to the thread that runs the frame.
template <typename T>
class HandlePool {
 public:
  static constexpr uint32_t kLastGeneration = std::numeric_limits<uint32_t>::max();

  // lastGeneration below the default only serves tests of slot retirement.
  explicit HandlePool(uint32_t lastGeneration = kLastGeneration)
      : id_(NextHandlePoolId()), lastGeneration_(lastGeneration < 1 ? 1 : lastGeneration) {}
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;

  // A new handle to object; the empty handle for null or when no slot index is left.
  Handle<T> Add(T* object) {
    if (!object) return Handle<T>();
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= kMaxSlots) return Handle<T>();
      slot = static_cast<uint32_t>(slots_.size());
      slots_.push_back(Entry());
    }
    Entry& e = slots_[slot];
    e.object = object;
    ++live_;
    return Handle<T>(id_, slot, e.generation);
  }

  // The object, or null when the handle is empty, stale (released) or made by another pool.
  T* Resolve(Handle<T> handle) const { return Live(handle) ? slots_[handle.slot_].object : nullptr; }

  // Forgets the object: every copy of the handle resolves to null from now on. False (and nothing changes)
  // when the handle did not resolve, so releasing twice is harmless.
  bool Release(Handle<T> handle) {
    if (!Live(handle)) return false;
    Entry& e = slots_[handle.slot_];
    e.object = nullptr;
    --live_;
    if (e.generation >= lastGeneration_) return true;  // retired: never handed out again
    ++e.generation;
    free_.push_back(handle.slot_);
    return true;
  }

  // Objects registered now.
  size_t Count() const { return live_; }
  // Slots made so far, in use, free or retired.
  size_t SlotCount() const { return slots_.size(); }
  uint32_t Id() const { return id_; }

 private:
  static constexpr size_t kMaxSlots = std::numeric_limits<uint32_t>::max();

  struct Entry {
    T* object = nullptr;
    uint32_t generation = 1;
  };

  // True when the handle names the object now in its slot.
  bool Live(Handle<T> handle) const {
    if (handle.IsEmpty() || handle.pool_ != id_ || handle.slot_ >= slots_.size()) return false;
    const Entry& e = slots_[handle.slot_];
    return e.generation == handle.generation_ && e.object != nullptr;
  }

  const uint32_t id_;
  const uint32_t lastGeneration_;
  std::vector<Entry> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace util
