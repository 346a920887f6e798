// What the level editor and the island's level file share across islands: the undo history's
// counters and the marks that make the next level save or load a snapshot step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"

struct LevelSnapshotState {
  int32_t index = 0;  // the snapshot holding the current state
  int32_t top = 0;    // the highest snapshot redo may reach
  std::string keptLevelName;
  math::Vec2 keptCamera{0.0f, 0.0f};
  // The next level save or load is a snapshot step: the island keeps keptLevelName, and a load
  // puts the camera back to keptCamera.
  bool restoreFromSnapshot = false;
  // The next level load (or the next start of the level editor) begins a new undo history.
  bool resetHistory = false;
  // With restoreFromSnapshot: the file is an undo snapshot, no new version of the level, so the
  // island keeps the identity its saved game in the profile is filed under.
  bool undoSnapshot = false;

  // Outcome of the last snapshot step the island carried out: -1 none ran, 0 failed, 1 done.
  // The editor reads it after the scripts ran, since they answer nothing.
  int32_t lastStepResult = -1;
  // Snapshots written in this run's current history; a file left by an earlier run under the
  // same number is never loaded by undo.
  std::vector<bool> written;
  // Set by the open level editor: starts its fresh history when a load asks for one.
  std::function<void()> resetUndo;

  bool IsWritten(int32_t n) const {
    return n >= 0 && static_cast<size_t>(n) < written.size() && written[static_cast<size_t>(n)];
  }
  void MarkWritten(int32_t n) {
    if (n < 0) return;
    if (written.size() <= static_cast<size_t>(n)) written.resize(static_cast<size_t>(n) + 1, false);
    written[static_cast<size_t>(n)] = true;
  }
};

// The one record of the process.
LevelSnapshotState& LevelSnapshots();
