// Name hash vectors, NamedSet against a reference model, NamedList ordering.
#include "engine/core/base/named_set/named_set.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Known values pin down the name hash, and the set and list that keep pointers under hashed names
// are then driven through adds, lookups, removals and clears. Entries are keyed by the 32-bit
// hash, so letter folding and collisions decide which names share one. Ownership runs through the
// tests: an owning container deletes what it accepted, while a refused value stays with the
// caller. Counted objects note their destruction by id in a map outside the container, which shows
// both leaks and double deletes.
struct HashCase {
  std::string text;
  bool ignoreCase;
  uint32_t hash;
};

TEST(HashString, KnownVectors) {
  const HashCase cases[] = {
      {"a", true, 0x0011046Eu},    {"A", false, 0x0011046Eu}, {"a", false, 0x0011044Eu}, {"ab", true, 0x089E1750u},
      {"\xE9", true, 0xFFEEFBC6u}, {"", true, 17u},           {"", false, 17u},
  };
  // The hash starts at 17, and each byte makes it hash * 65599 xor byte. 17 * 65599 is 0x11042F,
  // and xor 'A' (0x41) gives 0x11046E. A folded "a" gives the same value, so folding goes to upper
  // case; unfolded, 0x61 gives 0x11044E.
  for (const auto& c : cases)
    EXPECT_EQ(num::HashString(c.text, c.ignoreCase), c.hash) << "'" << c.text << "' ignoreCase " << c.ignoreCase;
}

TEST(HashString, HighBytesAreSignExtendedAndNeverFolded) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string text(1, static_cast<char>(b));
    // The byte is widened as a signed char: 0xE9 becomes 0xFFFFFFE9, and 0x0011042F xor that is
    // 0xFFEEFBC6, the value in the table of the test above.
    const uint32_t expected = (17u * 65599u) ^ (0xFFFFFF00u | static_cast<uint32_t>(b));
    EXPECT_EQ(num::HashString(text, true), expected) << b;
    EXPECT_EQ(num::HashString(text, false), expected) << b;
  }
}

TEST(HashString, OnlyAsciiLettersFoldAndTextEndsAtZero) {
  EXPECT_EQ(num::HashString("Scripts/Console.LUA", true), num::HashString("scripts/console.lua", true));
  EXPECT_NE(num::HashString("Scripts/Console.LUA", false), num::HashString("scripts/console.lua", false));
  // '[' and '{' differ by 0x20 like a letter pair, but are not letters.
  EXPECT_NE(num::HashString("[", true), num::HashString("{", true));
  // The view is five bytes long, but hashing stops at the zero, so "cd" does not count.
  EXPECT_EQ(num::HashString(std::string_view("ab\0cd", 5), true), num::HashString("ab", true));
}

// Values that count their destructions, to prove each is deleted exactly once.
struct Counted {
  explicit Counted(std::map<int, int>& deaths, int id) : deaths(deaths), id(id) {}
  virtual ~Counted() { ++deaths[id]; }
  // Held by reference, so the map must outlive the objects; the tests declare it before the
  // container that deletes them.
  std::map<int, int>& deaths;
  int id;
};

TEST(NamedSet, CaseFlagDecidesWhetherLettersMatch) {
  std::map<int, int> deaths;
  // The first argument says whether the set owns its values, the second whether letter case is
  // ignored.
  num::NamedSet<Counted> folded(true, true);
  num::NamedSet<Counted> exact(true, false);
  folded.Add("Fonts/Default", new Counted(deaths, 1));
  exact.Add("Fonts/Default", new Counted(deaths, 2));
  ASSERT_NE(folded.Find("FONTS/default"), nullptr);
  EXPECT_EQ(folded.Find("FONTS/default")->id, 1);
  EXPECT_EQ(exact.Find("FONTS/default"), nullptr);
  EXPECT_NE(exact.Find("Fonts/Default"), nullptr);
}

TEST(NamedSet, SecondAddUnderTakenKeyIsRefusedAndCallerKeepsValue) {
  std::map<int, int> deaths;
  {
    num::NamedSet<Counted> set;
    ASSERT_TRUE(set.Add("tile_zr2ocq", new Counted(deaths, 1)));
    ASSERT_EQ(set.KeyOf("tile_zr2ocq"), set.KeyOf("tile_fi69pm"));  // a real collision

    // These live on the stack, so a set that kept them after refusing would later delete memory
    // that never came from new.
    Counted same(deaths, 2), colliding(deaths, 3);
    EXPECT_FALSE(set.Add("TILE_ZR2OCQ", &same));
    EXPECT_FALSE(set.Add("tile_fi69pm", &colliding));
    EXPECT_EQ(set.Find("tile_zr2ocq")->id, 1);
    // The colliding name finds the other name's value: a lookup goes by key and cannot tell the
    // two apart.
    EXPECT_EQ(set.Find("tile_fi69pm")->id, 1);
    EXPECT_EQ(set.Count(), 1u);
  }
  EXPECT_EQ(deaths[1], 1);
  EXPECT_EQ(deaths[2], 1);  // the stack values, destroyed once by their own scope
  EXPECT_EQ(deaths[3], 1);
}

TEST(NamedSet, NullEntryCanBeFilledLater) {
  std::map<int, int> deaths;
  num::NamedSet<Counted> set;
  // A null value is accepted but looks absent to Find, and it does not block a later Add under the
  // same name.
  EXPECT_TRUE(set.Add("slot", nullptr));
  EXPECT_EQ(set.Find("slot"), nullptr);
  EXPECT_TRUE(set.Add("slot", new Counted(deaths, 7)));
  EXPECT_EQ(set.Find("slot")->id, 7);
}

TEST(NamedSet, RemoveAndClearDeleteOnlyWhenAskedAndOwning) {
  std::map<int, int> deaths;
  // A stack object that no container may delete; its count has to stay 0 up to the last check.
  Counted kept(deaths, 100);
  {
    num::NamedSet<Counted> set;
    set.Add("kept", &kept);
    set.Remove("kept", false);
    set.Remove("absent", true);
    EXPECT_EQ(deaths[100], 0);
    set.Add("gone", new Counted(deaths, 1));
    set.Remove("GONE", true);
    EXPECT_EQ(deaths[1], 1);

    set.Clear();  // empty: nothing happens
    set.Add("a", new Counted(deaths, 2));
    set.Add("b", new Counted(deaths, 3));
    set.Clear();
    EXPECT_TRUE(set.Empty());
    EXPECT_EQ(deaths[2], 1);
    EXPECT_EQ(deaths[3], 1);
    EXPECT_TRUE(set.Add("a", new Counted(deaths, 4)));  // usable after Clear
  }
  EXPECT_EQ(deaths[4], 1);  // destruction clears
  {
    num::NamedSet<Counted> borrowed(false, true);
    borrowed.Add("kept", &kept);
    // A set that does not own its values ignores the request to delete, and neither Clear nor its
    // destructor deletes them.
    borrowed.Remove("kept", true);
    borrowed.Add("kept", &kept);
    borrowed.Clear();
  }
  EXPECT_EQ(deaths[100], 0);
}

// A value whose destructor looks its own name up again must not meet a
// dangling entry.
struct LooksBack {
  explicit LooksBack(num::NamedSet<LooksBack>& set, std::vector<bool>& seen) : set(set), seen(seen) {}
  ~LooksBack() { seen.push_back(set.Find("me") != nullptr); }
  num::NamedSet<LooksBack>& set;
  std::vector<bool>& seen;
};

TEST(NamedSet, DestructorsSeeTheSetAlreadyWithoutTheirEntry) {
  std::vector<bool> seen;
  num::NamedSet<LooksBack> set;
  set.Add("me", new LooksBack(set, seen));
  // The entry must leave the set before its value is deleted, or the lookup in the destructor
  // would return the object being destroyed. Clear below has to keep the same order.
  set.Remove("me", true);
  set.Add("me", new LooksBack(set, seen));
  set.Clear();
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST(NamedSet, RandomOperationsMatchReferenceModel) {
  // A few names (dense reuse, frequent clears) and many (growth, long probe runs).
  for (const uint32_t nameCount : {60u, 3000u}) {
    std::map<int, int> deaths;
    // The model is keyed by hash and not by name, so two names that collide count as one here just
    // as in the set.
    std::map<uint32_t, int> model;
    std::mt19937 rng(1234 + nameCount);
    int nextId = 0;
    {
      num::NamedSet<Counted> set;
      for (int step = 0; step < 20000; ++step) {
        std::string name = "n" + std::to_string(rng() % nameCount);
        // About half the names start with a capital; folding gives both spellings one key.
        if (rng() % 2) name[0] = 'N';
        const uint32_t key = num::HashString(name, true);
        // Of eight draws, three add, two look up, two remove and one may clear. That last one
        // clears once in 30 times with 60 names and once in 1500 with 3000, so the large set has
        // time to grow.
        switch (rng() % 8) {
          case 0:
          case 1:
          case 2: {
            auto* v = new Counted(deaths, nextId++);
            // A refused value still belongs to the test and is deleted below, or its id would lack
            // a death at the end.
            const bool added = set.Add(name, v);
            EXPECT_EQ(added, model.count(key) == 0);
            if (added)
              model[key] = v->id;
            else
              delete v;
            break;
          }
          case 3:
          case 4: {
            Counted* found = set.Find(name);
            ASSERT_EQ(found != nullptr, model.count(key) == 1);
            if (found) {
              EXPECT_EQ(found->id, model[key]);
            }
            break;
          }
          case 5:
          case 6: {
            const bool erase = rng() % 2;
            // Looked up before the removal, since afterwards the name no longer leads to the
            // pointer that the test must delete itself when erase is false.
            Counted* found = set.Find(name);
            set.Remove(name, erase);
            if (found && !erase) delete found;
            model.erase(key);
            break;
          }
          default:
            if (rng() % (nameCount / 2) == 0) {
              set.Clear();
              model.clear();
            }
        }
        ASSERT_EQ(set.Count(), model.size());
      }
      size_t visited = 0;
      for (const auto& [key, value] : set) {
        ASSERT_EQ(model.count(key), 1u);
        EXPECT_EQ(value->id, model[key]);
        ++visited;
      }
      EXPECT_EQ(visited, model.size());
    }
    // The set is gone by now, so each id handed out must have died: a missing id is a leak, and a
    // count of 2 a double delete.
    ASSERT_EQ(static_cast<int>(deaths.size()), nextId);
    for (const auto& [id, count] : deaths) ASSERT_EQ(count, 1) << "value " << id;
  }
}

std::vector<int> Order(const num::NamedList<Counted>& list) {
  std::vector<int> ids;
  for (const auto& e : list) ids.push_back(e.value->id);
  return ids;
}

TEST(NamedList, OperationsKeepInsertionOrder) {
  std::map<int, int> deaths;
  num::NamedList<Counted> list;
  EXPECT_TRUE(list.PushBack("b", new Counted(deaths, 2)));
  EXPECT_TRUE(list.PushFront("a", new Counted(deaths, 1)));
  EXPECT_TRUE(list.PushBack("d", new Counted(deaths, 4)));
  // The new value comes first, then its name, then the name to insert before. "D" matches "d", so
  // 3 lands between 2 and 4.
  EXPECT_TRUE(list.InsertBefore(new Counted(deaths, 3), "c", "D"));
  EXPECT_TRUE(list.InsertBefore(new Counted(deaths, 5), "e", "absent"));  // appends
  EXPECT_EQ(Order(list), (std::vector<int>{1, 2, 3, 4, 5}));

  // One stack value serves for all three refusals, as the list never takes it over.
  Counted dup(deaths, 99);
  EXPECT_FALSE(list.PushBack("A", &dup));
  EXPECT_FALSE(list.PushFront("b", &dup));
  EXPECT_FALSE(list.InsertBefore(&dup, "C", "a"));
  EXPECT_EQ(Order(list), (std::vector<int>{1, 2, 3, 4, 5}));

  list.Remove("absent", true);
  Counted* c = list.Find("c");
  list.Remove("c", false);
  EXPECT_EQ(deaths[3], 0);  // survives its removal
  delete c;
  list.Remove("a", true);
  EXPECT_EQ(deaths[1], 1);
  EXPECT_EQ(Order(list), (std::vector<int>{2, 4, 5}));
  EXPECT_TRUE(list.Contains("B"));
  EXPECT_FALSE(list.Contains("a"));

  list.Clear();
  EXPECT_TRUE(list.Empty());
  for (int id : {2, 4, 5}) EXPECT_EQ(deaths[id], 1) << id;
}

TEST(NamedList, ClearDeletesFrontToBack) {
  // Static because a local struct's methods cannot use the function's automatic variables. It
  // keeps its content if the test is repeated, hence the clear below.
  static std::vector<int> order;
  struct Recorder {
    explicit Recorder(int id) : id(id) {}
    ~Recorder() { order.push_back(id); }
    int id;
  };
  order.clear();
  {
    num::NamedList<Recorder> list;
    list.PushBack("x", new Recorder(1));
    list.PushBack("y", new Recorder(2));
    list.PushFront("w", new Recorder(0));
  }
  // The values were added as 1, 2, 0, so this order proves that deletion follows the list and not
  // the time of adding.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

}  // namespace
