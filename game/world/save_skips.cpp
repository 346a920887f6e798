// One log line per kind of entry a restore leaves out.
#include "game/world/save_skips.h"

#include "engine/core/base/log/log.h"

namespace {
SavedIslandSkips* g_current = nullptr;
}  // namespace

SavedIslandSkips::SavedIslandSkips() : previous_(g_current) { g_current = this; }

SavedIslandSkips::~SavedIslandSkips() {
  g_current = previous_;
  for (const Tally& t : tallies_)
    LOG_WARNING("Saved island: " << t.kind << ": " << t.count << " (the first: " << t.first << ")");
}

void SavedIslandSkips::Note(const char* kind, const std::function<std::string()>& describe) {
  if (!g_current) {
    LOG_WARNING("Saved island: " << kind << ": " << describe());
    return;
  }
  // A handful of kinds: a look along the list costs less than any map.
  for (Tally& t : g_current->tallies_)
    if (t.kind == kind) {
      ++t.count;
      return;
    }
  g_current->tallies_.push_back(Tally{kind, 1, describe()});
}
