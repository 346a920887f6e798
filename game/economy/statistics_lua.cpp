// Script bindings of the statistics: the class "VDAStatistics" and the global "GetStatistics".
#include <luabind/luabind.hpp>

#include <cmath>
#include <limits>

#include "game/economy/statistics.h"
#include "lua.hpp"

namespace {

// Script numbers: NaN is 0, and nothing wraps on the way to 32 bits.
int32_t Amount(double value) {
  // NaN compares false with both limits, so it would slip through the clamp below and reach the
  // cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  // The clamp works on the double, before the cast, because converting a value outside the 32-bit
  // range is undefined. Both limits are exact as doubles. 3000000000 becomes 2147483647, and -2.9
  // is cut toward zero to -2.
  return static_cast<int32_t>(value > kMax ? kMax : value < kMin ? kMin : value);
}

// Shared path of the getters that read counters. The period arrives as text and is converted on
// every call, so scripts need no enumeration values.
int32_t Read(const VDAStatistics& s, const std::string& period, int counter) {
  return s.Get(StatisticsPeriodFromString(period), counter);
}

// Script numbers are doubles, so the wrappers take doubles and narrow them here. Count and cost
// are clamped separately; no product of the two is formed, so each keeps its own limit.
void BindItemPurchased(VDAStatistics& s, const std::string& name, double count, double cost) {
  s.ItemPurchased(name, Amount(count), Amount(cost));
}
// The name is accepted but not passed on, here and in BuildingUpgraded. It stays in the signature
// because the binding matches a script call by its arguments, and a call with name and cost would
// otherwise find no overload.
void UpgradePurchased(VDAStatistics& s, const std::string&, double cost) { s.CountUpgradeBought(0, Amount(cost)); }
void BuildingUpgraded(VDAStatistics& s, const std::string&, double cost) { s.CountBuildingUpgraded(0, Amount(cost)); }
void RecipeResearched(VDAStatistics& s, const std::string& name) { s.CountRecipeResearched(name); }
void BindRecipeSpending(VDAStatistics& s, const std::string& name, double cost) { s.RecipeSpending(name, Amount(cost)); }
void BindCritterHired(VDAStatistics& s, const std::string& name, double cost) { s.CritterHired(name, Amount(cost)); }
// Accepts the call and drops the number, so a script that reports gross profit runs on without an
// error and changes no counter.
void OnGrossProfit(VDAStatistics&, double) {}

int32_t ProfitTotal(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterIncome); }
int32_t ProfitSales(const VDAStatistics& s, const std::string& p) {
  // Five 32-bit counters can add up to 10737418235, so the sum is kept in 64 bits and brought back
  // by Amount at the end.
  int64_t sum = 0;
  for (int k : {10, 11, 12, 13, 15}) sum += Read(s, p, k);
  // A sum of this size is exact as a double, so nothing is rounded before the clamp.
  return Amount(static_cast<double>(sum));
}
int32_t ExpenseTotal(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterExpense); }
int32_t ExpenseSupplies(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterSupplies); }
int32_t ExpenseBuildings(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterBuildings); }
int32_t ExpenseResearch(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterResearch); }
int32_t ExpenseAdvertising(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterAdvertising); }
int32_t ExpenseWorkers(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterWorkers); }
int32_t ExpenseMisc(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterMisc); }
int32_t Happy(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterHappy); }
int32_t Neutral(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterNeutral); }
int32_t Unhappy(const VDAStatistics& s, const std::string& p) { return Read(s, p, kCounterUnhappy); }
int32_t HighscoreProfit(const VDAStatistics&, const std::string&, const std::string&) { return 0; }
int32_t HighscoreRevenue(const VDAStatistics&, const std::string&) { return 0; }
// A pointer gives scripts the one shared object without a copy, and ownership stays on the C++
// side.
VDAStatistics* Statistics() { return &GetStatistics(); }

}  // namespace

void VDAStatistics::Register(lua_State* L) {
  if (!L) return;
  // Registering twice would replace the class under scripts that already hold its objects.
  lua_getglobal(L, "VDAStatistics");
  // The answer is taken before the pop, which removes the looked-up value. The Lua stack is then
  // as deep as before on both ways out.
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (present) return;
  // Without a module name the class and the function become globals. The free functions above act
  // as methods because their first parameter is the object itself.
  luabind::module(L)[luabind::class_<VDAStatistics>("VDAStatistics")
                         .def("OnNewDay", &VDAStatistics::OnNewDay)
                         .def("OnNewMap", &VDAStatistics::OnNewMap)
                         .def("OnNewProfile", &VDAStatistics::OnNewProfile)
                         .def("OnGrossProfit", &OnGrossProfit)
                         .def("ItemPurchased", &BindItemPurchased)
                         .def("UpgradePurchased", &UpgradePurchased)
                         .def("BuildingUpgraded", &BuildingUpgraded)
                         .def("RecipeResearched", &RecipeResearched)
                         .def("RecipeSpending", &BindRecipeSpending)
                         .def("CritterHired", &BindCritterHired)
                         .def("GetProfitTotal", &ProfitTotal)
                         .def("GetProfitSales", &ProfitSales)
                         .def("GetExpenseTotal", &ExpenseTotal)
                         .def("GetExpenseSupplies", &ExpenseSupplies)
                         .def("GetExpenseBuildings", &ExpenseBuildings)
                         .def("GetExpenseResearch", &ExpenseResearch)
                         .def("GetExpenseAdvertising", &ExpenseAdvertising)
                         .def("GetExpenseWorkers", &ExpenseWorkers)
                         .def("GetExpenseMisc", &ExpenseMisc)
                         .def("GetHappyCustomerC", &Happy)
                         .def("GetNeutralCustomerC", &Neutral)
                         .def("GetUnhappyCustomerC", &Unhappy)
                         .def("GetHighscoreProfit", &HighscoreProfit)
                         .def("GetHighscoreRevenue", &HighscoreRevenue),
                     luabind::def("GetStatistics", &Statistics)];
}
