// The play-time counter.
#include "game/shell/play_time.h"

#include <cmath>

#include "engine/core/app/profile/game_rms.h"

void PlayTimeCounter::Start(const GameRMS* store) {
  profile_ = -1;
  name_.clear();
  seconds_ = 0.0;
  Follow(store);
}

void PlayTimeCounter::Follow(const GameRMS* store) {
  const bool valid = store && store->ProfileValid();
  const int profile = valid ? store->GetCurrentProfile() : -1;
  // A deleted profile can leave another one at the same index: the name tells them apart.
  const std::string name = valid ? store->GetName() : std::string();
  if (profile == profile_ && name == name_) return;
  profile_ = profile;
  name_ = name;
  const int stored = valid ? store->GetInt(kPlayTimeValue) : 0;
  // A damaged store's negative total counts from nothing.
  seconds_ = stored > 0 ? static_cast<double>(stored) : 0.0;
}

void PlayTimeCounter::Count(GameRMS* store, float dt, bool windowClosed) {
  Follow(store);
  if (dt > 0.0f) seconds_ += static_cast<double>(dt);
  if (!windowClosed || profile_ < 0 || !store) return;
  // Whole seconds, kept below the value's range. The window closes when the frame times sum to a
  // whole second, which in float arithmetic can read a hair below it: that hair is no lost second.
  const double whole = std::floor(seconds_ + 1e-3);
  store->SetInt(kPlayTimeValue, static_cast<int>(whole < 2147483647.0 ? whole : 2147483647.0));
}
