// Name hash and the containers that find engine objects by the hash of their name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string_view>
#include <unordered_map>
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

// Spreads keys over the buckets; keys are already hashes, so one mix is enough.
struct NameKeyHash {
  size_t operator()(uint32_t key) const noexcept { return static_cast<size_t>(key ^ 0xDEADBEEFu); }
};

// Map from the hash of a name to a T*; the name itself is never stored, so two
// names with the same hash are the same entry. With owns set the set deletes
// its values on Clear, on Remove(name, true) and at destruction.
template <typename T>
class NamedSet {
 public:
  using Table = std::unordered_map<uint32_t, T*, NameKeyHash>;
  using const_iterator = typename Table::const_iterator;

  explicit NamedSet(bool owns = true, bool ignoreCase = true) : owns_(owns), ignoreCase_(ignoreCase) {}
  NamedSet(const NamedSet&) = delete;
  NamedSet& operator=(const NamedSet&) = delete;
  virtual ~NamedSet() { Clear(); }

  uint32_t KeyOf(std::string_view name) const { return HashString(name, ignoreCase_); }

  // False (and no change) when the key already holds a non-null value: the
  // caller still owns `value` then.
  bool Add(std::string_view name, T* value) { return AddKey(KeyOf(name), value); }
  bool AddKey(uint32_t key, T* value) {
    auto [it, inserted] = table_.try_emplace(key, value);
    if (inserted) return true;
    if (it->second != nullptr) return false;
    it->second = value;
    return true;
  }

  T* Find(std::string_view name) const { return FindKey(KeyOf(name)); }
  T* FindKey(uint32_t key) const {
    auto it = table_.find(key);
    return it == table_.end() ? nullptr : it->second;
  }

  void Remove(std::string_view name, bool deleteValue) { RemoveKey(KeyOf(name), deleteValue); }
  void RemoveKey(uint32_t key, bool deleteValue) {
    auto it = table_.find(key);
    if (it == table_.end()) return;
    T* value = it->second;
    // Unlink before deleting, so a destructor that looks into the set never
    // meets its own dangling entry.
    table_.erase(it);
    if (deleteValue && owns_) delete value;
  }

  // Deletes every value when owning, then empties the table. The table is
  // detached first: destructors that reach back into the set see it empty.
  void Clear() {
    Table old;
    old.swap(table_);
    if (owns_) {
      for (auto& entry : old) delete entry.second;
    }
  }

  size_t Count() const { return table_.size(); }
  bool Empty() const { return table_.empty(); }
  bool Owns() const { return owns_; }
  bool IgnoreCase() const { return ignoreCase_; }

  // Iteration over {key, value} in the table's own order (not insertion order).
  const_iterator begin() const { return table_.begin(); }
  const_iterator end() const { return table_.end(); }

 private:
  [[maybe_unused]] uint32_t guardFront_ = 0xC0FFEB01u;
  Table table_;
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
