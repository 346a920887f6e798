// The player's total play time: counted per frame and kept in the profile it was played in.
#pragma once

#include <string>

class GameRMS;

// Profile value 34 holds the total in whole seconds.
constexpr int kPlayTimeValue = 34;

class PlayTimeCounter {
 public:
  // Starts from the stored total of the store's current profile (0 without one).
  void Start(const GameRMS* store);
  // One frame of dt seconds. The total goes back into the profile only when windowClosed (the
  // frame timer's one-second window has just closed), so it is written at most once a second.
  // A change of profile since the last frame first reads that profile's own total: time played
  // in one profile is never credited to another.
  void Count(GameRMS* store, float dt, bool windowClosed);
  double Seconds() const { return seconds_; }

 private:
  void Follow(const GameRMS* store);

  // Summed in double: a float total of a few days would stop adding a 60 Hz frame exactly.
  double seconds_ = 0.0;
  int profile_ = -1;
  std::string name_;
};
