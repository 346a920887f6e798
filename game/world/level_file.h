// The level file: the tables a level sets ("UID", "Tiles", "Buildings") read with their
// defaults and written back, with the level's scene table kept as it was read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/scripthelper.h"

struct LevelTileEntry {
  int32_t id = -1;
  int32_t x = -1;
  int32_t y = -1;
  bool prime = false;
  bool eco = false;
  bool beach = false;
};

struct LevelBuildingEntry {
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
};

struct LevelFileData {
  int32_t uid = 0;
  std::vector<LevelTileEntry> tiles;
  std::vector<LevelBuildingEntry> buildings;
  // The "BGScene" table as Lua text ("BGScene = { ... }"), empty when the file has none.
  std::string sceneText;
  // Why the file's "BGScene" table was left out; empty when it was kept or there is none.
  std::string sceneLeftOut;
  // Entries left out because a number in them is no 32-bit integer, and the first such field.
  int32_t outOfRange = 0;
  std::string firstOutOfRange;
  // Whether the file sets a "Tiles" or a "Buildings" table: one that sets neither is no level.
  bool definesIsland = false;
  // The first hole in "Tiles" or "Buildings" ("Tiles has no entry 3"); empty when none.
  std::string gaps;
  // The kept run the tables were read from: the level's scene reads it without the file again.
  std::shared_ptr<luakit::State> run;
};

// The state level files run in: a level is shared content, so it gets the data-only state
// (no os, io, package, debug, file loaders or compiled chunks).
script::StatePtr CreateLevelState();

// A file of the level (the level file, the scenes it names) run in a data state of its own, the
// state kept while the file's bytes stay the same: loading a level again (a restart) neither
// parses nor runs its files again, and the level file and its scene share one run. Null when
// the file cannot be read or does not run (logged by the runner); such a file is never kept.
// The state is shared: readers only read it.
std::shared_ptr<luakit::State> RunKeptLevelFile(const std::string& path);

// Runs the file (or takes its kept run) and reads its tables; false (logged by the caller) when
// it does not run, and false with a line of its own when it sets neither "Tiles" nor
// "Buildings". Entries that are not tables are left out; fields take their defaults; entries
// after a hole in an array are read as well, with a line naming the hole.
bool ReadLevelFile(const std::string& path, LevelFileData& out);
// Reads from a state that already ran a level.
void ReadLevelTables(luakit::State* state, LevelFileData& out);

// The value of a script object as Lua source text (tables nested, keys in a fixed order);
// functions and other values that cannot be written become nil. False, with the reason, for
// a table that holds itself or that would be written out as an enormous text.
bool LuaValueText(const luakit::Object& value, std::string& text, std::string& why);

// Writes UID, Tiles (as given), Buildings and the scene text through the atomic writer: the old
// file stays whole unless the new one was written completely. False when that failed.
bool WriteLevelFile(const std::string& path, const LevelFileData& data);
