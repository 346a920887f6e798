// What the island asks of the economy, the heads-up display, the goals and the notices. Each
// is held as a pointer that may be null: a step that needs an absent one is skipped (a script
// method that needs one logs that it has nothing to act on). Every member of a hook is pure, so
// an adapter that forgets one does not build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/base/math/math_vector.h"
#include "game/economy/consultant_data.h"

// The hired consultants' effects.
class VDAObject;

class ConsultantEffects {
 public:
  using Effect = ConsultantEffect;

  virtual ~ConsultantEffects() = default;
  // value times every matching effect's value; value unchanged when none matches.
  virtual float Multiplier(Effect effect, std::string_view name, float value) const = 0;
  // Multiplier(kEffectStatistic, the name of that building statistic, 1): asked for every
  // figure of every building, so an adapter may keep the answers while the hires stay.
  virtual float StatisticMultiplier(int stat) const = 0;
};

// The goal manager's building and road hooks.
class GoalHooks {
 public:
  virtual ~GoalHooks() = default;
  virtual void OnBuildingAdded(const std::string& name, const std::string& typeName) = 0;
  virtual void OnBuildingRemoved(const std::string& name, const std::string& typeName) = 0;
  virtual void OnConnectionsChanged() = 0;
  // A crop reached its first grown stage.
  virtual void OnPlantAdded(const std::string& name) = 0;
};

// The level statistics' purchase counts and the trophies checked when a building finishes.
class PurchaseLog {
 public:
  virtual ~PurchaseLog() = default;
  virtual void CountBuildingBought(int32_t type, int32_t gold) = 0;
  virtual void CountBuildingDemolished(int32_t type) = 0;
  // The first earned but unannounced trophy after checking this building; 0 when none.
  virtual int32_t CheckBuildingTrophies(const std::string& name) = 0;
};

// The figures and panels of the heads-up display the island writes.
class IslandHud {
 public:
  virtual ~IslandHud() = default;
  virtual void SetPopulationAndOccupancy(int32_t population, int32_t capacity) = 0;
  virtual void SetFunText(int32_t fun) = 0;
  virtual void SetRefreshmentText(int32_t refreshment) = 0;
  virtual void SetEcoValue(int32_t pollution) = 0;
  virtual void SetPopularityText(int32_t popularity) = 0;
  virtual void SetWorkers(int32_t workers) = 0;
  virtual void SetStaffing(int32_t jobKind, int32_t demand, int32_t supply) = 0;
  virtual void SetLevelName(const std::string& text) = 0;
  virtual void RefreshOptionButtons() = 0;
  // Opens (or refreshes) the info panel for the building of that name.
  virtual void ShowBuildingInfo(const std::string& name) = 0;
  // A critter left the map (into a building or for good): its panel and portrait go.
  virtual void ForgetCritter(const VDAObject* critter) = 0;
  // Opens (or refreshes) the tourist panel for a clicked tourist.
  virtual void RefreshTouristInfo(const VDAObject* tourist) = 0;
  // Portrait slot index (0..11): a clickable critter's name key, portrait image, name and id; a
  // click finds that very critter by its id. An empty name key empties the slot.
  virtual void SetPortraitSlot(int32_t index, const std::string& nameKey, const std::string& image,
                               const std::string& critterName, uint32_t critterId) = 0;
  // Build options: the script methods "SetSelectBuildingUI" (index 0..5 here) and
  // "ClearSelectBuildingUI", the research countdown and the highlight of a building just unlocked.
  virtual void SetOptionButton(int32_t index, const std::string& name) = 0;
  virtual void ResetOptionButtons() = 0;
  virtual void SetOptionResearchProgress(const std::string& blueprint, float fraction) = 0;
  virtual void HighlightOptionButton(const std::string& name) = 0;
};

// The notice stack: a text key with its parameter, an icon and the script a click runs.
class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  virtual void PostNotice(const std::string& kind, const std::string& textKey, const std::string& parameter,
                          const std::string& icon, const std::string& clickScript) = 0;
  // The notice under the point (screen fractions) leaves; with runScript its click script runs
  // first. False when no notice is there.
  virtual bool TakeNoticeAt(const math::Vec2& point, bool runScript) = 0;
};

// The island's saved-island book in the profile store: which level buildings the player changed,
// and the write of the whole island when the level is left.
class SavedIslandBook {
 public:
  virtual ~SavedIslandBook() = default;
  // False when the book could not enter it (the island has no saved record yet).
  virtual bool RecordChangedBuilding(const std::string& name, int32_t x, int32_t y) = 0;
  virtual void SaveLevelState() = 0;
  // The profile's research states from the island's, without its record: a won island's record is
  // gone, but research it finished after its end belongs to the player.
  virtual void SaveResearch() = 0;
  // The level was won: its status and the next level's (sandbox: replayed) are raised, and the
  // next level's saved island is dropped.
  virtual void OnLevelFinished(const std::string& level, const std::string& nextLevel, bool sandbox) = 0;
};

class VDABuilding;
class VDAObject;
class IncidentSlots;
class EventCarDispatch;

// A work car as the dispatch sees it; the cars register themselves with the island.
class WorkCarView {
 public:
  virtual ~WorkCarView() = default;
  // The building site the car works at, or null.
  virtual VDABuilding* WorkSite() const = 0;
  // On its way home with nothing to do.
  virtual bool IsIdle() const = 0;
  // Takes the site when the car stands on one of its connected border tiles; false otherwise.
  virtual bool AssignToSite(VDABuilding* site) = 0;
};

// All of the above as one bundle the island holds; each member may be null.
struct IslandHooks {
  ConsultantEffects* consultants = nullptr;
  GoalHooks* goals = nullptr;
  PurchaseLog* purchases = nullptr;
  IslandHud* hud = nullptr;
  NoticeSink* notices = nullptr;
  SavedIslandBook* savedIsland = nullptr;
  // Incidents: the display's slots and the response teams' cars (game/buildings/incident.h).
  IncidentSlots* incidentSlots = nullptr;
  EventCarDispatch* eventCars = nullptr;
};
