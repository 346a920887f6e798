// Test kit of the progression tests: a profile store made current for the scripts, and a fake
// island that answers the goals' and modes' questions from plain lists and records every call the
// economy makes into it.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/text/text_util.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/consultant_data.h"
#include "game/economy/game_mode.h"
#include "game/economy/goals.h"
#include "game/economy/highscore.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/shell/constants.h"
#include "tests/support/content_fixture.h"

namespace progress_test {

// One entry of the island's building list. Its position in that list is the number by which the
// goals refer to it, so tests should append entries and not reorder them between calls.
struct FakeBuilding {
  std::string name;
  std::string type;
  bool finished = true;
  int network = 0;  // buildings on the same network (not 0) are connected
};

class FakeIsland : public VDAGoalHost, public VDAModeIsland {
 public:
  std::vector<FakeBuilding> buildings;
  // Each entry leads one step back, and Is follows the chain. A cycle here would make Is recurse
  // without end.
  std::map<std::string, std::string> upgradeOf;  // upgrade -> the building it upgrades
  std::set<std::string> hired;
  std::set<std::string> owned;
  bool allBlueprintsOwned = false;
  VDAGoalFigures figures;
  VDA_LEVEL_DATA level;
  bool hasLevel = false;
  bool cheating = false;
  // Tests compare these strings by prefix or as a whole, so rewording an entry below also means
  // changing the expectations that read it.
  std::vector<std::string> calls;  // in order
  // Runs for every script text before it is recorded; re-entrancy tests act from here.
  std::function<void(const std::string&)> onScript;

  // Matches by prefix, so "advisor+" counts each completed goal, but "ui level 1" also counts "ui
  // level 10". An empty prefix counts every call.
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
      return c.compare(0, prefix.size(), prefix) == 0;
    }));
  }

  // Walks from building back through what it upgrades until candidate turns up. With
  // upgradeOf["Cabin2"] = "Cabin", asking for "Cabin" accepts a "Cabin2", while asking for
  // "Cabin2" does not accept a plain "Cabin".
  bool Is(const std::string& candidate, const std::string& building, bool withUpgrades) const {
    if (EqualsIgnoreCase(candidate, building)) return true;
    if (!withUpgrades) return false;
    // The map lookup is case-sensitive although the name comparison above is not, so upgradeOf
    // keys must be spelled exactly as in buildings.
    auto it = upgradeOf.find(building);
    return it != upgradeOf.end() && Is(candidate, it->second, true);
  }

  // An empty name or typeName leaves that filter out; with both empty and onlyFinished false the
  // result is the size of the list.
  int GetBuildingCount(const std::string& name, const std::string& typeName, bool onlyFinished,
                       bool withUpgrades) const override {
    int n = 0;
    for (const FakeBuilding& b : buildings) {
      if (onlyFinished && !b.finished) continue;
      if (!name.empty() && !Is(name, b.name, withUpgrades)) continue;
      if (!typeName.empty() && !EqualsIgnoreCase(typeName, b.type)) continue;
      ++n;
    }
    return n;
  }
  // Returns positions in buildings, the same numbers IsConnectedTo takes. Unfinished buildings are
  // included.
  std::vector<int> GetBuildingsByName(const std::string& name, bool withUpgrades) const override {
    std::vector<int> out;
    for (size_t i = 0; i < buildings.size(); ++i)
      if (Is(name, buildings[i].name, withUpgrades)) out.push_back(static_cast<int>(i));
    return out;
  }
  std::vector<int> GetBuildingsOfTypeName(const std::string& typeName) const override {
    std::vector<int> out;
    for (size_t i = 0; i < buildings.size(); ++i)
      if (EqualsIgnoreCase(typeName, buildings[i].type)) out.push_back(static_cast<int>(i));
    return out;
  }
  // Both arguments must be valid positions, as neither is checked. Network 0 means unconnected, so
  // two buildings on 0 are not joined, and such a building is not even connected to itself.
  bool IsConnectedTo(int a, int b) const override {
    const int na = buildings[static_cast<size_t>(a)].network;
    return na != 0 && na == buildings[static_cast<size_t>(b)].network;
  }
  bool IsSameOrUpgradeOf(const std::string& name, const std::string& building) const override {
    return Is(name, building, true);
  }
  bool IsConsultantHired(const std::string& name) const override { return hired.count(name) > 0; }
  // Unlike building names, blueprint and consultant names must match in case here.
  bool IsBlueprintOwned(const std::string& name) const override {
    return allBlueprintsOwned || owned.count(name) > 0;
  }
  VDAGoalFigures Figures() const override { return figures; }
  // Points into this island, so the record must not be used after the island is gone, and later
  // edits to level show through it.
  const VDA_LEVEL_DATA* LevelRecord() const override { return hasLevel ? &level : nullptr; }

  void OnGoalCompleted(const VDAGoal& goal) override { calls.push_back("advisor+ " + goal.Name); }
  void OnGoalLost(const VDAGoal& goal) override { calls.push_back("advisor- " + goal.Name); }
  void UpdateTouristUnlocks() override { calls.push_back("tourists"); }
  void SaveToRMS() override { calls.push_back("save"); }
  void ShowStageSummary(int stage) override { calls.push_back("summary " + std::to_string(stage)); }
  void OnLevelComplete(const std::string& next) override { calls.push_back("complete " + next); }
  void PostNotice(const std::string& kind, const std::string& text, const std::string& icon) override {
    calls.push_back("notice " + kind + " " + text + " [" + icon + "]");
  }
  void HighlightOptionButton(const std::string& name) override { calls.push_back("highlight " + name); }
  // The bool is left out of the log, so tests cannot tell calls apart by it.
  void SetUILevel(int level, bool) override { calls.push_back("ui level " + std::to_string(level)); }
  void RunScript(const std::string& text) override {
    // The text is logged before onScript runs, so calls the hook sets off appear after the script
    // that caused them.
    calls.push_back("script " + text);
    if (onScript) onScript(text);
  }
  void QueueSound(int index) override { calls.push_back("sound " + std::to_string(index)); }

  std::string LevelName() const override { return hasLevel ? level.Name : std::string(); }
  bool IsCheating() const override { return cheating; }
  ui::UIWidget* FindWidget(const std::string&, const std::string&) const override { return nullptr; }
  void SubmitScore(int32_t score, int mode, int levelId) override {
    calls.push_back("score " + std::to_string(score) + " mode " + std::to_string(mode) + " level " +
                    std::to_string(levelId));
  }
};

// A content folder with a profile store whose first profile is current.
class ProgressTest : public testing_support::ContentTest {
 protected:
  ProgressTest() : ContentTest("progress", 64, 64) {}
  void SetUp() override {
    ContentTest::SetUp();
    store_ = std::make_unique<GameRMS>((dir() / "store").string());
    store_->Load();
    store_->AddProfile("Ann", "english", "Harbour");
    // The profile just added to the new store sits at index 0.
    store_->SetProfile(0);
    // Only a raw pointer is handed over; store_ stays the owner.
    GameRMS::SetScriptInstance(store_.get());
    SetUploadHighScore(false);
  }
  void TearDown() override {
    // The switch outlives a single test, so it is turned off again here in case the test turned it
    // on.
    SetUploadHighScore(false);
    DestroyStatistics();
    DestroyHighscore();
    DestroyResourceTables();
    DestroyLevelTables();
    DestroyConstants();
    // A level-up announces what it unlocks from these.
    DestroyBuildingData();
    DestroyBuildingSprites();
    DestroyConsultantData();
    // Cleared before store_ is reset, so that scripts are never left with a pointer to a destroyed
    // store.
    GameRMS::SetScriptInstance(nullptr);
    store_.reset();
    ContentTest::TearDown();
  }
  GameRMS& store() { return *store_; }

  // info/goals.lua with these entries (Lua table constructors, one per line).
  void WriteGoals(const std::vector<std::string>& entries) {
    // One entry "{ Name = 'A' }" gives "Goals = {", then "  { Name = 'A' },", then "}". Lua
    // accepts the trailing comma, so the last entry needs no special case, and an empty list
    // writes an empty table.
    std::string text = "Goals = {\n";
    for (const std::string& e : entries) text += "  " + e + ",\n";
    WriteFile("info/goals.lua", text + "}\n");
  }

 private:
  std::unique_ptr<GameRMS> store_;
};

}  // namespace progress_test
