// The tutorial as data: the steps of "info/tutorial.lua", each naming its kind, its parameters and
// the step that follows it. The advisor asks for a step under every text key it is about to show.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/script/state_holder.h"

namespace luakit {
class Object;
}

enum TutorialStepType : int {
  kStepBuilding = 0,
  kStepBuilding2 = 1,
  kStepConsultants = 2,
  kStepGoals = 3,
  kStepMessage = 4,
  kStepRepair = 5,
  kStepRoad = 6,
  kStepSpecialTile = 7,
  kStepTrash = 8,
  kStepUiPointer = 9,
  kStepUiPointer2 = 10,
  kStepUpgrade = 11,
  kStepScrollBuilding = 12,
  kStepBuildingPointer = 13,
  kStepInvalid = 15,
};

// Ignoring case; kStepInvalid for any other keyword.
int TutorialStepTypeFromString(std::string_view name);
// "invalid" outside 0..13.
std::string TutorialStepTypeToString(int type);

struct TUTORIAL_DATA {
  std::string TutorialID;
  std::string Type;
  std::string Param1;
  std::string Param2;
  std::string Param3;
  std::string Param4;
  std::string Next;
  std::string AltText;
  float Duration = -1.0f;
  float NextDelay = -1.0f;
  int32_t MinimumFunds = 0;
  bool PauseGame = false;
};

class VDATutorialData : public script::StateHolder {
 public:
  explicit VDATutorialData(std::string_view file = "info/tutorial.lua");
  ~VDATutorialData();

  // Ignoring case; null when there is no such step.
  const TUTORIAL_DATA* FindStep(std::string_view tutorialId) const;
  size_t Count() const { return steps_.size(); }
  // The steps in the order of the file.
  const std::vector<TUTORIAL_DATA*>& Steps() const { return order_; }

 private:
  void ReadStep(const luakit::Object& entry);
  void BreakNextCycles();

  struct LessIgnoringCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  // Kept by the full name: every text key the advisor shows is tried here, so a key whose hash
  // matches a step's must not turn into that step.
  std::map<std::string, std::unique_ptr<TUTORIAL_DATA>, LessIgnoringCase> steps_;
  // The first identifier seen under each name hash, to say when two names share one.
  std::map<uint32_t, std::string> hashes_;
  // File order, for walking the chains.
  std::vector<TUTORIAL_DATA*> order_;
};

// The singleton, loaded on first use.
VDATutorialData& GetTutorialData();
void DestroyTutorialData();
