// Name hash and the containers that find engine objects by the hash of their name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string_view>
#include <utility>
#include <vector>

namespace num {

// Key of a name: h = h * 65599 ^ c over the bytes up to the first zero, each
// byte sign-extended (so 0x80..0xFF stay negative and are never case-folded).
// Only 'a'..'z' are folded, whatever the locale.
constexpr uint32_t HashString(std::string_view text, bool ignoreCase) {
  uint32_t h = 17u;
  for (char ch : text) {
    if (ch == '\0') break;
    // Explicit signed conversion: plain char is unsigned on some targets.
    int32_t c = static_cast<int32_t>(static_cast<signed char>(ch));
    if (ignoreCase && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    h = (h * 65599u) ^ static_cast<uint32_t>(c);
  }
  return h;
}

// Map from the hash of a name to a T*; the name itself is never stored, so two
// names with the same hash are the same entry. With owns set the set deletes
// its values on Clear, on Remove(name, true) and at destruction.
//
// The table is open addressing with linear probing over a power-of-two array
// of {key, value} slots: a look-up is one hash of the name and, mostly, one
// cache line. Keys are spread by their high bits after a Fibonacci multiply,
// since the low bits of HashString depend only on the low bits of each byte.
template <typename T>
class NamedSet {
 public:
  using value_type = std::pair<uint32_t, T*>;

 private:
  struct Slot {
    value_type kv{0u, nullptr};
    bool used = false;
  };

 public:
  // Visits the entries {key, value} in table order (not insertion order).
  class const_iterator {
   public:
    const_iterator(const Slot* at, const Slot* end) : at_(at), end_(end) { Skip(); }
    const value_type& operator*() const { return at_->kv; }
    const value_type* operator->() const { return &at_->kv; }
    const_iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }
    bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

   private:
    void Skip() {
      while (at_ != end_ && !at_->used) ++at_;
    }
    const Slot* at_;
    const Slot* end_;
  };

  explicit NamedSet(bool owns = true, bool ignoreCase = true) : owns_(owns), ignoreCase_(ignoreCase) {}
  NamedSet(const NamedSet&) = delete;
  NamedSet& operator=(const NamedSet&) = delete;
  virtual ~NamedSet() { Clear(); }

  uint32_t KeyOf(std::string_view name) const { return HashString(name, ignoreCase_); }

  // False (and no change) when the key already holds a non-null value: the
  // caller still owns `value` then.
  bool Add(std::string_view name, T* value) { return AddKey(KeyOf(name), value); }
  bool AddKey(uint32_t key, T* value) {
    size_t at = SlotOf(key);
    if (at != kNone) {
      if (slots_[at].kv.second != nullptr) return false;
      slots_[at].kv.second = value;
      return true;
    }
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    size_t i = Home(key);
    while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
    slots_[i].kv = value_type(key, value);
    slots_[i].used = true;
    ++count_;
    return true;
  }

  T* Find(std::string_view name) const { return FindKey(KeyOf(name)); }
  T* FindKey(uint32_t key) const {
    size_t at = SlotOf(key);
    return at == kNone ? nullptr : slots_[at].kv.second;
  }

  void Remove(std::string_view name, bool deleteValue) { RemoveKey(KeyOf(name), deleteValue); }
  void RemoveKey(uint32_t key, bool deleteValue) {
    size_t at = SlotOf(key);
    if (at == kNone) return;
    T* value = slots_[at].kv.second;
    // Unlink before deleting, so a destructor that looks into the set never
    // meets its own dangling entry.
    Erase(at);
    if (deleteValue && owns_) delete value;
  }

  // Deletes every value when owning, then empties the table. The table is
  // detached first: destructors that reach back into the set see it empty.
  void Clear() {
    std::vector<Slot> old;
    old.swap(slots_);
    count_ = 0;
    shift_ = 32;
    if (owns_) {
      for (auto& slot : old)
        if (slot.used) delete slot.kv.second;
    }
  }

  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  bool Owns() const { return owns_; }
  bool IgnoreCase() const { return ignoreCase_; }

  const_iterator begin() const { return const_iterator(slots_.data(), slots_.data() + slots_.size()); }
  const_iterator end() const { return const_iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size()); }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  size_t Home(uint32_t key) const { return static_cast<size_t>((key * 0x9E3779B1u) >> shift_); }

  size_t SlotOf(uint32_t key) const {
    if (count_ == 0) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      if (!slots_[i].used) return kNone;
      if (slots_[i].kv.first == key) return i;
    }
  }

  void Grow() {
    const size_t capacity = slots_.empty() ? 8 : slots_.size() * 2;
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    shift_ = 32;
    for (size_t c = capacity; c > 1; c >>= 1) --shift_;
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      size_t i = Home(slot.kv.first);
      while (slots_[i].used) i = (i + 1) & (capacity - 1);
      slots_[i] = slot;
    }
  }

  // Backward-shift deletion keeps every probe run unbroken without tombstones.
  void Erase(size_t hole) {
    const size_t mask = slots_.size() - 1;
    for (size_t j = (hole + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
      const size_t home = Home(slots_[j].kv.first);
      // The entry at j may fill the hole when its home is not in (hole, j].
      const bool reachable = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (!reachable) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = Slot();
    --count_;
  }

  [[maybe_unused]] uint32_t guardFront_ = 0xC0FFEB01u;
  std::vector<Slot> slots_;
  size_t count_ = 0;
  int shift_ = 32;
  bool owns_;
  bool ignoreCase_;
  [[maybe_unused]] uint32_t guardBack_ = 0xC0FFEB01u;
};

// Ordered variant (the children of a widget): entries keep insertion order,
// finding walks the list and compares keys.
template <typename T>
class NamedList {
 public:
  struct Entry {
    T* value;
    uint32_t key;
  };
  using List = std::list<Entry>;
  using const_iterator = typename List::const_iterator;

  explicit NamedList(bool owns = true, bool ignoreCase = true) : owns_(owns), ignoreCase_(ignoreCase) {}
  NamedList(const NamedList&) = delete;
  NamedList& operator=(const NamedList&) = delete;
  virtual ~NamedList() { Clear(); }

  uint32_t KeyOf(std::string_view name) const { return HashString(name, ignoreCase_); }

  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  T* Find(std::string_view name) const {
    auto it = FindEntry(KeyOf(name));
    return it == list_.end() ? nullptr : it->value;
  }

  bool PushBack(std::string_view name, T* value) {
    if (Contains(name)) return false;
    list_.push_back(Entry{value, KeyOf(name)});
    return true;
  }

  bool PushFront(std::string_view name, T* value) {
    if (Contains(name)) return false;
    list_.push_front(Entry{value, KeyOf(name)});
    return true;
  }

  // Inserts before the first entry keyed by beforeName; appends when that
  // name is absent.
  bool InsertBefore(T* value, std::string_view name, std::string_view beforeName) {
    if (Contains(name)) return false;
    if (!Contains(beforeName)) return PushBack(name, value);
    list_.insert(FindEntry(KeyOf(beforeName)), Entry{value, KeyOf(name)});
    return true;
  }

  void Remove(std::string_view name, bool deleteValue) {
    auto it = FindEntry(KeyOf(name));
    if (it == list_.end()) return;
    T* value = it->value;
    list_.erase(it);
    if (deleteValue && owns_) delete value;
  }

  // Deletes the values front to back when owning, then drops the entries.
  void Clear() {
    List old;
    old.swap(list_);
    if (owns_) {
      for (auto& entry : old) delete entry.value;
    }
    while (!old.empty()) old.pop_back();
  }

  size_t Count() const { return list_.size(); }
  bool Empty() const { return list_.empty(); }
  bool Owns() const { return owns_; }
  bool IgnoreCase() const { return ignoreCase_; }

  const_iterator begin() const { return list_.begin(); }
  const_iterator end() const { return list_.end(); }

 private:
  typename List::const_iterator FindEntry(uint32_t key) const {
    for (auto it = list_.begin(); it != list_.end(); ++it)
      if (it->key == key) return it;
    return list_.end();
  }

  List list_;
  bool owns_;
  bool ignoreCase_;
};

}  // namespace num
