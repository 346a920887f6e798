// The resource store: the stock of every good and of Gold, with the storage rules, and the recipe table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/named_set/named_set.h"
#include "engine/script/state_holder.h"

struct lua_State;

namespace luakit {
class Object;
}

constexpr int kResourceWood = 30;
constexpr int kResourceGold = 31;
constexpr int kResourceUnknown = 33;
constexpr int32_t kMaxResourceCount = 9999999;

// "invalid" outside 0..31.
std::string ResourceToString(int id);
// Ignoring case; kResourceUnknown (33) for a name outside the fixed list.
int ResourceFromString(std::string_view name);

struct VDAResourceData {
  int32_t count = 0;  // always 0..kMaxResourceCount
  std::string Name;
  std::string Desc;
  std::string Icon;
  std::string BaseSprite;
  float BaseValue = 0.0f;
  bool CanPlant = false;
  bool CanResearch = false;
  bool CanProduce = false;
  bool CanPurchase = false;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t MinLevel = 0;
  float Stage[6] = {};
};

struct RECIPE_DATA {
  std::string Name;
  int32_t BaseValue = 0;
  std::string Icon;
  std::string Description;
  std::string Ingredient[4];
  std::string Building;
  float Time = 10.0f;
  int32_t ResearchCost = -1;
  float ResearchTime = 10.0f;
};

class VDAResource;

// The recipes of "info/recipies.lua" (so spelled), indexed by Name. It knows
// nothing of the store: whoever builds both hands the recipes over.
class VDARecipes : public script::StateHolder {
 public:
  explicit VDARecipes(std::string_view file = "info/recipies.lua");
  virtual ~VDARecipes();

  // Read afresh from the entry; none (warned once per name) when there is no such recipe.
  std::optional<RECIPE_DATA> GetRecipe(std::string_view name) const;
  // Every recipe as a resource record with count 0 (a record of that name already there stays).
  void RegisterWith(VDAResource& store) const;
  // Each recipe good's flags read again and its count set to 0.
  void ResetResources(VDAResource& store) const;
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;  // indexed names in file order
  mutable std::set<std::string> warned_;
};

class VDAResource : public script::StateHolder {
 public:
  // Loads "Resources" after the recipes' goods, so a recipe's record wins over
  // a raw entry of the same name. recipes may be null (no recipe goods).
  explicit VDAResource(const VDARecipes* recipes, std::string_view file = "info/resources.lua");
  virtual ~VDAResource();

  int32_t GetResourceC(std::string_view name) const;
  void SetResourceC(std::string_view name, int64_t count);
  // All or nothing within the storage rules; a negative amount is refused.
  bool IncreaseResource(std::string_view name, int64_t n);
  // Adds what room allows and returns the part of n not added.
  int64_t IncreaseResourceToMax(std::string_view name, int64_t n);
  bool DecreaseResource(std::string_view name, int64_t n);

  int32_t GetMaxCapacity() const { return maxCapacity_; }
  int32_t GetCurrentCapacity() const;
  int32_t GetWoodCapacity() const { return woodCapacity_; }
  void RefreshCapacity();
  void ResetAll();

  int HasProduceGoods(std::string_view building) const;
  bool CanPlant(std::string_view name) const;
  bool CanProduce(std::string_view name) const;
  bool CanResearch(std::string_view name) const;
  bool CanPlant(std::string_view name, int playerLevel) const;
  bool CanProduce(std::string_view name, int playerLevel) const;
  bool CanResearch(std::string_view name, int playerLevel) const;

  VDAResourceData* FindEntry(std::string_view name) const { return records_.Find(name); }
  VDAResourceData* FindByIndex(int id) const;
  void ReadEntry(const luakit::Object& entry, int64_t count);
  void ResetEntry(const luakit::Object& entry);

  // The class "VDAResource" and the global "GetResource" on a script state.
  static void Register(lua_State* L);

 private:
  const VDARecipes* recipes_;
  num::NamedSet<VDAResourceData> records_{true, true};
  int32_t maxCapacity_ = 0;    // nothing sets it: no general limit
  int64_t inUse_ = 0;          // counts of every record but Gold
  int32_t woodCapacity_ = 0;   // nothing sets it: Wood cannot be added
  bool negativeLogged_ = false;
};

// The store, built on first use together with the recipe table.
VDAResource& GetResource();
VDARecipes& GetRecipes();
// The store, then the recipes; their next use builds them again.
void DestroyResourceTables();
