// The level file: the tables a level sets ("UID", "Tiles", "Buildings") read with their
// defaults and written back, with the level's scene table kept as it was read.
#pragma once

#include <cstdint>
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
  // Entries left out because a number in them is no 32-bit integer, and the first such field.
  int32_t outOfRange = 0;
  std::string firstOutOfRange;
};

// The state level files run in: a level is shared content, so it gets the data-only state
// (no os, io, package, debug, file loaders or compiled chunks).
script::StatePtr CreateLevelState();

// Runs the file and reads its tables; false (logged by the caller) when it does not run.
// Entries that are not tables are left out; fields take their defaults.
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
