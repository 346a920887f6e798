// The level editor's undo record, alive for the whole process.
#include "game/world/level_snapshot.h"

LevelSnapshotState& LevelSnapshots() {
  static LevelSnapshotState state;
  return state;
}
