// What restoring a saved island leaves out, told in one log line per kind however many entries
// it was: a damaged store of millions of entries must not become millions of lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SavedIslandSkips {
 public:
  // The skips noted while this object lives are its own; its end writes their lines.
  SavedIslandSkips();
  ~SavedIslandSkips();
  SavedIslandSkips(const SavedIslandSkips&) = delete;
  SavedIslandSkips& operator=(const SavedIslandSkips&) = delete;

  // One entry of a kind left out (`kind` reads as "tile entries off the grid, skipped");
  // `describe` tells which entry, and is asked only for the first of its kind. Without a
  // restore under way the line is written at once.
  static void Note(const char* kind, const std::function<std::string()>& describe);

 private:
  struct Tally {
    std::string kind;
    std::size_t count = 0;
    std::string first;
  };
  std::vector<Tally> tallies_;  // in the order first met
  SavedIslandSkips* previous_ = nullptr;
};
