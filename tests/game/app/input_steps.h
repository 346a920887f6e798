// A player's input for the game's input file, written as steps at absolute frames: the pointer
// moves before each press, so that the press lands on what is under it.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace shell_test {

class InputSteps {
 public:
  void Move(int frame, int x, int y) { Add(frame, "move " + Xy(x, y)); }
  // A key pressed at the frame and released at the next (the engine's virtual-key code).
  void Key(int frame, int key) { Add(frame, "key " + std::to_string(key)); }
  void Click(int frame, int x, int y) {
    Move(frame, x, y);
    Add(frame + 2, "click " + Xy(x, y));
  }
  // A left drag from one point to another, as the field tools take it.
  void Drag(int frame, int x0, int y0, int x1, int y1) {
    Move(frame, x0, y0);
    Add(frame + 2, "down left " + Xy(x0, y0));
    Move(frame + 4, (x0 + x1) / 2, (y0 + y1) / 2);
    Move(frame + 6, x1, y1);
    Add(frame + 8, "up left " + Xy(x1, y1));
  }
  // A build option (1..6 along the bottom), then the spots in turn until the island takes one:
  // guests beside a spot refuse it for a while, and once a building stands the later clicks only
  // select it. The frame after the last try is returned.
  int Place(int frame, int option, const std::vector<std::pair<int, int>>& spots, int tries) {
    Click(frame, 251 + 102 * (option - 1), 706);
    for (int i = 0; i < tries; ++i) {
      const auto& [x, y] = spots[static_cast<size_t>(i) % spots.size()];
      Click(frame + 8 + 8 * i, x, y);
    }
    return frame + 8 + 8 * tries;
  }
  // Palm Cove from its start at that frame, at frames of 0.1 s: its first stage's cabin beside the
  // west road and the kitchen across it, the stage summary's Next stage, then a cabin on the north
  // road for beds enough, two ice stalls, and top speed until the island has earned its gold and
  // welcomed its guests.
  void PalmCove(int start, int stallTries) {
    int f = Place(start + 30, 1, {{305, 500}}, 1);
    Place(f + 5, 4, {{210, 500}}, 5);
    Click(start + 250, 512, 669);
    f = Place(start + 276, 1, {{420, 272}, {300, 272}, {700, 272}}, 12);
    f = Place(f + 4, 5, {{285, 615}, {215, 630}, {470, 272}}, stallTries);
    f = Place(f + 4, 5, {{215, 630}, {285, 615}, {470, 272}}, stallTries);
    Click(f + 4, 850, 71);
  }
  // Coral Bay's field work at frames of 0.1 s: the HUD's Plants button, a tool of its panel (by its
  // height) and a drag along the strip of sand below the coast road.
  void FieldToolOnStrip(int frame, int toolY) {
    Click(frame, kPlantsX, kPlantsY);
    Click(frame + 7, kFieldToolX, toolY);
    Drag(frame + 17, 330, 560, 560, 560);
  }
  // Three ripe apples of the strip harvested in turn by the selected workshop's builders.
  void HarvestThree(int frame) {
    for (int i = 0; i < 3; ++i) {
      const int t = frame + 25 * i;
      Click(t, kPlantsX, kPlantsY);
      Click(t + 7, kFieldToolX, kHarvestY);
      Click(t + 15, 336 + 32 * i, 562);
    }
  }
  // The HUD's Plants button and the field tools' panel it opens.
  static constexpr int kPlantsX = 127, kPlantsY = 667;
  static constexpr int kFieldToolX = 193, kTillY = 489, kPlantApplesY = 521, kUprootY = 554, kHarvestY = 586;

  // Any other line of the input file ("key 27", "down right 10 20").
  void Add(int frame, std::string event) { events_.emplace_back(frame, std::move(event)); }

  std::string Text() const {
    std::vector<std::pair<int, std::string>> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [frame, event] : sorted) out += std::to_string(frame) + " " + event + "\n";
    return out;
  }

 private:
  static std::string Xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  std::vector<std::pair<int, std::string>> events_;
};

}  // namespace shell_test
