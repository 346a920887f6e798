// The resource store's records and storage arithmetic, and the recipe table that feeds it goods.
#include "game/economy/resources.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "game/shell/player_level.h"

namespace {

// Views, not C strings: a name is looked up at every payment, and its length is then known.
// clang-format off
constexpr std::string_view kResourceNames[32] = {
    "Strawberry",       "Blackberry",       "Cherry",          "Grape",           "Apple",
    "Peach",            "Pecan",            "Grape juice",     "Apple juice",     "Peach juice",
    "Mixed Fruit Juice", "Grape jelly",     "Strawberry jelly", "Blackberry jelly", "Merry Merry Jelly",
    "Fruit Jelly",      "Blackberry pie",   "Cherry pie",      "Apple pie",       "Peach pie",
    "Fruit Pie",        "Pecan pie",        "Merry Berry Pie", "Cobbler Pie",     "Strawberry fudge",
    "Cherry fudge",     "Pecan fudge",      "Sugar",           "Flour",           "Chocolate",
    "Wood",             "Gold"};
// clang-format on

std::unique_ptr<VDARecipes> g_recipes;
// Holds a plain pointer to the recipe table in g_recipes, so it must never outlive that table.
std::unique_ptr<VDAResource> g_resource;

// Takes 64 bits so that a sum is cut to the range before it is narrowed: 9999990 + 50 is stored as
// 9999999, and -3 as 0.
int32_t ClampCount(int64_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMaxResourceCount));
}

// Gold takes no storage room, so the code that keeps inUse_ asks this before it counts a record.
bool IsGold(std::string_view name) { return EqualsIgnoreCase(name, kResourceNames[kResourceGold]); }

// Plants truncate these to integers and count down stage times: only finite numbers may pass.
float FiniteOr0(float value, const std::string& record, const char* key) {
  // Also stops NaN, which a plain range test would not catch because its comparisons are all
  // false.
  if (std::isfinite(value)) return value;
  LOG_WARNING("Resource " << record << ": " << key << " is not a finite number; using 0");
  return 0.0f;
}

// Shared by the first reading and by ResetEntry, so a reset puts back the same four flags; a flag
// absent from the entry is false.
void ReadFlags(const luakit::Object& e, VDAResourceData& r) {
  r.CanPlant = script::GetBool(e, "CanPlant", false);
  r.CanResearch = script::GetBool(e, "CanResearch", false);
  r.CanProduce = script::GetBool(e, "CanProduce", false);
  r.CanPurchase = script::GetBool(e, "CanPurchase", false);
}

// The level bound is inclusive: with MinLevel 5, level 4 is refused and level 5 passes if the flag
// is set.
bool Gate(const VDAResourceData* r, bool flag, int playerLevel) { return r && playerLevel >= r->MinLevel && flag; }

}  // namespace

// The range test comes before the array read, so any int may be passed. "invalid" is not itself in
// the list, so ResourceFromString turns it into kResourceUnknown.
std::string ResourceToString(int id) { return std::string((id >= 0 && id < 32) ? kResourceNames[id] : "invalid"); }

int ResourceFromString(std::string_view name) {
  // An id is simply the position in kResourceNames. Moving a name there would change its id and
  // break kResourceWood (30) and kResourceGold (31), which are written out separately.
  for (int id = 0; id < 32; ++id)
    if (EqualsIgnoreCase(kResourceNames[id], name)) return id;
  return kResourceUnknown;
}

// --- recipes ---------------------------------------------------------------

VDARecipes::VDARecipes(std::string_view file) {
  // The file has to run before its table can be indexed, and the loop below needs the index to
  // tell first entries from repeats.
  Load(file);
  BuildIndex("Recipies", "Name");
  const luakit::Object table = GetGlobal("Recipies");
  if (GetState() && !table.IsTable()) LOG_WARNING("Recipe file " << file << " has no table Recipies");
  if (!table.IsTable()) return;
  // The index keeps the first of two equal names; the list follows it in file order.
  const int count = table.GetCount();
  // Script arrays count from 1, and FindIndex answers in the same numbering.
  for (int i = 1; i <= count; ++i) {
    const std::string name = script::GetString(table.GetByIndex(i), "Name", "");
    // With the names A, B, A, FindIndex gives 1 for A, so position 3 is passed over and names_
    // becomes A, B.
    if (!name.empty() && FindIndex(name) == i) names_.push_back(name);
  }
}

VDARecipes::~VDARecipes() = default;

std::optional<RECIPE_DATA> VDARecipes::GetRecipe(std::string_view name) const {
  // The index is asked first, so an unknown name becomes an empty object and takes the same way
  // out as an entry that is not a table.
  const luakit::Object e = FindIndex(name) >= 0 ? GetEntry(name) : luakit::Object();
  if (!e.IsTable()) {
    // The display asks about the same goods every frame; one line per name says it all.
    constexpr size_t kMostWarned = 256;
    // The size is tested before the insert, so the set stops growing at 256 names and later
    // unknown names are not logged. Lower case makes two spellings of one name share a line.
    if (warned_.size() < kMostWarned && warned_.insert(ToLowerAscii(name)).second)
      LOG_WARNING("No recipe named '" << name << "' in the recipe table");
    return std::nullopt;
  }
  // The caller gets its own copy of the values; nothing in it points back into the script state.
  RECIPE_DATA r;
  r.Name = script::GetString(e, "Name", "");
  r.BaseValue = script::GetInt(e, "BaseValue", 0);
  r.Icon = script::GetString(e, "Icon", "");
  r.Description = script::GetString(e, "Description", "");
  // The keys count from 1: n = 0 reads Ingredient1 and n = 3 reads Ingredient4. A missing one
  // stays an empty string.
  for (int n = 0; n < 4; ++n) r.Ingredient[n] = script::GetString(e, "Ingredient" + std::to_string(n + 1), "");
  r.Building = script::GetString(e, "Building", "");
  r.Time = script::GetFloat(e, "Time", 10.0f);
  r.ResearchCost = script::GetInt(e, "ResearchCost", -1);
  r.ResearchTime = script::GetFloat(e, "ResearchTime", 10.0f);
  return r;
}

// The recipe entry itself is read as a resource entry, so its flags, level and stages come from
// the recipe file.
void VDARecipes::RegisterWith(VDAResource& store) const {
  for (const std::string& name : names_) store.ReadEntry(GetEntry(name), 0);
}

// ResetEntry leaves the storage figure alone; RefreshCapacity adds it up again from the counts.
void VDARecipes::ResetResources(VDAResource& store) const {
  for (const std::string& name : names_) store.ResetEntry(GetEntry(name));
}

// --- store -----------------------------------------------------------------

VDAResource::VDAResource(const VDARecipes* recipes, std::string_view file) : recipes_(recipes) {
  Load(file);
  if (recipes_) recipes_->RegisterWith(*this);
  const luakit::Object table = GetGlobal("Resources");
  if (GetState() && !table.IsTable()) LOG_WARNING("Resource file " << file << " has no table Resources");
  if (table.IsTable()) {
    const int count = table.GetCount();
    for (int i = 1; i <= count; ++i) {
      const luakit::Object e = table.GetByIndex(i);
      if (e.IsTable()) ReadEntry(e, 0);
    }
  }
  // The entries above were read with count 0, so the storage figure starts at 0.
  RefreshCapacity();
}

VDAResource::~VDAResource() = default;

// Adds a record but does not touch inUse_, so a caller that passes a count above 0 needs
// RefreshCapacity afterwards.
void VDAResource::ReadEntry(const luakit::Object& e, int64_t count) {
  if (!e.IsTable()) return;
  // The unique_ptr owns the record until the set accepts it; only then is it released, so a
  // refused duplicate is freed on return.
  auto r = std::make_unique<VDAResourceData>();
  r->count = ClampCount(count);
  r->Name = script::GetString(e, "Name", "");
  // The name is the key of the set and labels the warnings below, so an entry without one is
  // dropped before more is read.
  if (r->Name.empty()) return;
  r->Desc = script::GetString(e, "Desc", "");
  r->Icon = script::GetString(e, "Icon", "");
  r->BaseSprite = script::GetString(e, "BaseSprite", "");
  r->BaseValue = FiniteOr0(script::GetFloat(e, "BaseValue", 0.0f), r->Name, "BaseValue");
  ReadFlags(e, *r);
  r->Width = script::GetInt(e, "Width", 0);
  r->Height = script::GetInt(e, "Height", 0);
  r->MinLevel = script::GetInt(e, "MinLevel", 0);
  static const char* const kStageKeys[6] = {"Stage1", "Stage2", "Stage3", "Stage4", "Stage5", "Stage6"};
  // A bad stage time costs only that stage: it becomes 0 with a warning, and the rest of the
  // record is kept.
  for (int n = 0; n < 6; ++n) r->Stage[n] = FiniteOr0(script::GetFloat(e, kStageKeys[n], 0.0f), r->Name, kStageKeys[n]);
  // A recipe's good is registered first and keeps its record; a raw entry of the same name is dropped.
  if (records_.Add(r->Name, r.get())) r.release();
}

// Only the flags and the count change. Texts, value, sizes, level and stages stay as first read,
// and the record keeps its address, so pointers to it remain valid.
void VDAResource::ResetEntry(const luakit::Object& e) {
  VDAResourceData* r = FindEntry(script::GetString(e, "Name", ""));
  if (!r) return;
  ReadFlags(e, *r);
  r->count = 0;
}

// Null has two causes: an id outside the fixed list, or a fixed name for which neither table
// supplied a record.
VDAResourceData* VDAResource::FindByIndex(int id) const {
  if (id < 0 || id >= 32) return nullptr;
  return FindEntry(kResourceNames[id]);
}

// An unknown good and an empty stock both give 0; FindEntry tells them apart.
int32_t VDAResource::GetResourceC(std::string_view name) const {
  const VDAResourceData* r = FindEntry(name);
  return r ? r->count : 0;
}

// Sets the count alone. IncreaseResourceToMax and DecreaseResource correct inUse_ themselves after
// calling it; any other caller needs RefreshCapacity. An unknown name is ignored.
void VDAResource::SetResourceC(std::string_view name, int64_t count) {
  if (VDAResourceData* r = FindEntry(name)) r->count = ClampCount(count);
}

bool VDAResource::IncreaseResource(std::string_view name, int64_t n) {
  if (name.empty()) return true;
  if (n < 0) {
    // Taking goods goes through DecreaseResource, which checks the stock; a
    // negative add would clamp the count at 0 and leave the storage figure behind.
    if (!negativeLogged_) LOG_WARNING("IncreaseResource of " << name << " by " << n << " refused: amounts are positive");
    // Kept per store, so a script that repeats the mistake every frame writes one line until the
    // store is rebuilt.
    negativeLogged_ = true;
    return false;
  }
  // Gold, paid by every lodging at every time unit, is the last of the fixed names: asked first.
  const int id = IsGold(name) ? kResourceGold : ResourceFromString(name);
  // Filling the store exactly is allowed: with a limit of 100 and 90 in use, 10 more fit and 11
  // are refused. The whole amount is refused, never split.
  if (id != kResourceGold && maxCapacity_ > 0 && inUse_ + n > maxCapacity_) return false;
  VDAResourceData* r = FindEntry(name);
  const int32_t c = r ? r->count : 0;
  // Wood must pass both this limit and the general one. Here 0 does not mean unlimited: with a
  // wood capacity of 50 and 45 in stock, 5 fit and 6 do not.
  if (id == kResourceWood && c + n > woodCapacity_) return false;
  if (!r) return true;
  // At 9999990, adding 20 stores 9999999, so the gain is 9 and not 20; c keeps the old count for
  // that difference.
  r->count = ClampCount(c + n);
  // What the count really gained, so the storage figure never parts from the counts.
  if (id != kResourceGold) inUse_ += r->count - c;
  return true;
}

int64_t VDAResource::IncreaseResourceToMax(std::string_view name, int64_t n) {
  if (name.empty()) return n;
  // Nothing is taken for a negative amount: -5 comes back as -5.
  if (n <= 0) return n;
  const int id = ResourceFromString(name);
  const int32_t c = GetResourceC(name);
  int64_t room = 0;
  if (id == kResourceWood) {
    // Wood gets the smaller of the two rooms. Each is held at 0 or above, so an overfull store
    // cannot turn the addition into a removal.
    room = std::min<int64_t>(std::max<int64_t>(maxCapacity_ - inUse_, 0), std::max<int64_t>(woodCapacity_ - c, 0));
  } else if (maxCapacity_ > inUse_) {
    room = maxCapacity_ - inUse_;
  }
  // With a limit of 100, 70 in use and n = 50, a good other than Wood gets 30 and the caller gets
  // 20 back.
  const int64_t added = std::min(room, n);
  if (added != 0) {
    SetResourceC(name, c + added);
    // The count is read again because SetResourceC may clamp it or find no record; the storage
    // figure follows what was really stored.
    if (id != kResourceGold) inUse_ += GetResourceC(name) - c;
  }
  return n - added;
}

bool VDAResource::DecreaseResource(std::string_view name, int64_t n) {
  if (name.empty() || n == 0) return true;
  if (n < 0) return false;
  const int32_t c = GetResourceC(name);
  // All or nothing: a short stock is left untouched. An unknown good counts as 0, so it is refused
  // here too.
  if (c < n) return false;
  SetResourceC(name, c - n);
  // c was at least n, so the clamp changed nothing and exactly n left the storage.
  if (!IsGold(name)) inUse_ -= n;
  return true;
}

int32_t VDAResource::GetCurrentCapacity() const {
  // The sum can pass 32 bits although each count fits: 215 records at 9999999 make 2149999785,
  // above the limit of 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(inUse_, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void VDAResource::RefreshCapacity() {
  // Adds up from nothing instead of correcting the old figure, so it also repairs the figure after
  // counts were set directly.
  inUse_ = 0;
  for (const auto& kv : records_)
    if (kv.second && !IsGold(kv.second->Name)) inUse_ += kv.second->count;
}

void VDAResource::ResetAll() {
  const luakit::Object table = GetState() ? GetGlobal("Resources") : luakit::Object();
  // Without the table nothing is reset, and the storage figure keeps matching the counts.
  if (!table.IsTable()) return;
  const int count = table.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object e = table.GetByIndex(i);
    // Walks the entries of Resources only; goods known from recipes alone are emptied by
    // VDARecipes::ResetResources.
    if (e.IsTable()) ResetEntry(e);
  }
  inUse_ = 0;
}

// Counts kinds of goods, not stock, and ignores the player's level.
int VDAResource::HasProduceGoods(std::string_view building) const {
  int count = 0;
  for (const auto& kv : records_) {
    const VDAResourceData* r = kv.second;
    // The building is named only in the recipe, so without a recipe table the answer is 0.
    if (!r || !r->CanProduce || !recipes_) continue;
    const std::optional<RECIPE_DATA> recipe = recipes_->GetRecipe(r->Name);
    if (recipe && EqualsIgnoreCase(recipe->Building, building)) ++count;
  }
  return count;
}

// The short forms use the player's current level; the long ones let a caller ask about another
// level.
bool VDAResource::CanPlant(std::string_view name) const { return CanPlant(name, shell::PlayerLevel()); }
bool VDAResource::CanProduce(std::string_view name) const { return CanProduce(name, shell::PlayerLevel()); }
bool VDAResource::CanResearch(std::string_view name) const { return CanResearch(name, shell::PlayerLevel()); }

bool VDAResource::CanPlant(std::string_view name, int level) const {
  const VDAResourceData* r = FindEntry(name);
  // The null test must stand before Gate, because r->CanPlant is read as an argument before Gate
  // can test r.
  return r && Gate(r, r->CanPlant, level);
}
bool VDAResource::CanProduce(std::string_view name, int level) const {
  const VDAResourceData* r = FindEntry(name);
  return r && Gate(r, r->CanProduce, level);
}
bool VDAResource::CanResearch(std::string_view name, int level) const {
  const VDAResourceData* r = FindEntry(name);
  return r && Gate(r, r->CanResearch, level);
}

VDARecipes& GetRecipes() {
  if (!g_recipes) g_recipes = std::make_unique<VDARecipes>();
  return *g_recipes;
}

VDAResource& GetResource() {
  if (!g_resource) {
    // The recipes are complete before the store starts, and the store is
    // handed them: neither is built from inside the other's construction.
    VDARecipes& recipes = GetRecipes();
    g_resource = std::make_unique<VDAResource>(&recipes);
  }
  return *g_resource;
}

// The store goes first because it points into the recipes. References from GetResource or
// GetRecipes are dead after this and must be fetched again.
void DestroyResourceTables() {
  g_resource.reset();
  g_recipes.reset();
}
