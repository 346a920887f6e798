// Reading the tutorial table.
#include "game/screens/tutorial_data.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"

namespace {

const char* const kStepNames[14] = {"building",  "building2", "consultants", "goals",
                                    "message",   "repair",    "road",        "specialtile",
                                    "trash",     "uipointer", "uipointer2",  "upgrade",
                                    "scroll_building", "building_pointer"};

std::unique_ptr<VDATutorialData> g_tutorial;

}  // namespace

int TutorialStepTypeFromString(std::string_view name) {
  for (int i = 0; i < 14; ++i)
    if (EqualsIgnoreCase(name, kStepNames[i])) return i;
  return kStepInvalid;
}

std::string TutorialStepTypeToString(int type) { return type >= 0 && type < 14 ? kStepNames[type] : "invalid"; }

bool VDATutorialData::LessIgnoringCase::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

VDATutorialData::VDATutorialData(std::string_view file) {
  Load(file);
  const luakit::Object table = GetGlobal("Tutorial");
  if (table.IsTable()) {
    // A script can grow the array while it is read only through metamethods; the length is read
    // again after every entry all the same.
    for (int i = 1; i <= table.GetCount(); ++i) {
      const luakit::Object entry = table.GetByIndex(i);
      if (entry.IsTable()) ReadStep(entry);
    }
  }
  BreakNextCycles();
}

VDATutorialData::~VDATutorialData() = default;

void VDATutorialData::ReadStep(const luakit::Object& e) {
  auto r = std::make_unique<TUTORIAL_DATA>();
  r->TutorialID = script::GetString(e, "TutorialID", "");
  r->Type = script::GetString(e, "Type", "");
  r->Next = script::GetString(e, "Next", "");
  r->AltText = script::GetString(e, "AltText", "");
  r->Duration = script::GetFloat(e, "Duration", -1.0f);
  r->NextDelay = script::GetFloat(e, "NextDelay", -1.0f);
  r->MinimumFunds = script::GetInt(e, "MinimumFunds", 0);
  r->PauseGame = script::GetBool(e, "PauseGame", false);
  std::string* params[4] = {&r->Param1, &r->Param2, &r->Param3, &r->Param4};
  for (int i = 0; i < 4; ++i) *params[i] = script::GetString(e, "Param" + std::to_string(i + 1), "");
  if (r->TutorialID.empty() || r->Type.empty()) return;
  // NaN or infinite times would hold a step or its successor for good.
  if (!(r->Duration < 1e6f)) r->Duration = -1.0f;
  if (!(r->NextDelay < 1e6f)) r->NextDelay = -1.0f;
  if (steps_.count(r->TutorialID)) return;  // the first entry wins; the later one is freed here
  const uint32_t key = num::HashString(r->TutorialID, true);
  auto [it, fresh] = hashes_.emplace(key, r->TutorialID);
  if (!fresh)
    LOG_WARNING("Tutorial steps " << it->second << " and " << r->TutorialID
                                  << " share a name hash; both are kept by their names");
  order_.push_back(r.get());
  std::string id = r->TutorialID;
  steps_.emplace(std::move(id), std::move(r));
}

void VDATutorialData::BreakNextCycles() {
  // A chain that comes back to one of its steps would keep the advisor talking for ever: the
  // step that closes the round ends the chain instead.
  for (TUTORIAL_DATA* start : order_) {
    std::set<const TUTORIAL_DATA*> seen{start};
    TUTORIAL_DATA* at = start;
    while (!at->Next.empty()) {
      auto it = steps_.find(at->Next);
      if (it == steps_.end()) break;
      if (!seen.insert(it->second.get()).second) {
        LOG_WARNING("Tutorial step " << at->TutorialID << ": Next " << at->Next
                                     << " leads back into its own chain; the chain ends here");
        at->Next.clear();
        break;
      }
      at = it->second.get();
    }
  }
}

const TUTORIAL_DATA* VDATutorialData::FindStep(std::string_view tutorialId) const {
  auto it = steps_.find(std::string(tutorialId));
  return it == steps_.end() ? nullptr : it->second.get();
}

VDATutorialData& GetTutorialData() {
  if (!g_tutorial) g_tutorial = std::make_unique<VDATutorialData>();
  return *g_tutorial;
}

void DestroyTutorialData() { g_tutorial.reset(); }
