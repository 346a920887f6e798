#include "game/world/level_file.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"

namespace {

constexpr int32_t kMaxSceneDepth = 32;

bool IsTrue(const luakit::Object& table, std::string_view key) {
  const luakit::Object v = script::GetField(table, key);
  if (v.IsBoolean()) return v.GetBoolean();
  if (v.IsNumber()) return v.GetNumber() != 0.0;
  return false;
}

// A whole number of the file: one that is no 32-bit integer (NaN, an infinity, 2^32 + 5) is
// not wrapped or zeroed into a place on the grid; its entry is left out and counted.
bool ReadInt(const luakit::Object& entry, std::string_view key, int32_t def, int32_t& value, LevelFileData& out) {
  const luakit::Object v = script::GetField(entry, key);
  if (!v.IsNumber()) {
    value = def;
    return true;
  }
  if (!script::FitsInt32(v.GetNumber())) {
    if (out.outOfRange++ == 0) out.firstOutOfRange = std::string(key) + " = " + WriteLua::FormatNumber(v.GetNumber());
    return false;
  }
  value = script::NumberToInt32(v.GetNumber());
  return true;
}

// The entries of an array table in index order, those after a hole included: a file written by
// hand may miss one, and the rest of the island is still in it. `hole` names the first missing
// index (0: none).
std::vector<luakit::Object> ArrayEntries(const luakit::Object& table, int32_t& hole) {
  std::vector<std::pair<double, luakit::Object>> indexed;
  table.ForEach([&](const luakit::Object& key, const luakit::Object& value) {
    if (key.IsNumber() && key.GetNumber() >= 1.0 && key.GetNumber() <= 2147483647.0 &&
        key.GetNumber() == std::floor(key.GetNumber()))
      indexed.emplace_back(key.GetNumber(), value);
    return true;
  });
  std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  hole = 0;
  std::vector<luakit::Object> entries;
  entries.reserve(indexed.size());
  for (auto& [index, value] : indexed) {
    if (hole == 0 && index != static_cast<double>(entries.size() + 1)) hole = static_cast<int32_t>(entries.size() + 1);
    entries.push_back(std::move(value));
  }
  return entries;
}

void NoteHole(const char* table, int32_t hole, LevelFileData& out) {
  if (hole == 0 || !out.gaps.empty()) return;
  out.gaps = std::string(table) + " has no entry " + std::to_string(hole);
}

}  // namespace

script::StatePtr CreateLevelState() { return script::CreateDataState(); }

void ReadLevelTables(luakit::State* state, LevelFileData& out) {
  out = LevelFileData();
  const luakit::Object uid = script::GetGlobal(state, "UID");
  if (uid.IsTable()) out.uid = script::GetInt(uid, "Value", 0);

  const luakit::Object tiles = script::GetGlobal(state, "Tiles");
  const luakit::Object buildings = script::GetGlobal(state, "Buildings");
  out.definesIsland = tiles.IsTable() || buildings.IsTable();
  int32_t hole = 0;
  if (tiles.IsTable()) {
    for (const luakit::Object& e : ArrayEntries(tiles, hole)) {
      if (!e.IsTable()) continue;
      LevelTileEntry t;
      if (!ReadInt(e, "ID", -1, t.id, out) || !ReadInt(e, "X", -1, t.x, out) || !ReadInt(e, "Y", -1, t.y, out)) continue;
      t.prime = IsTrue(e, "Prime");
      t.eco = IsTrue(e, "Eco");
      t.beach = IsTrue(e, "Beach");
      out.tiles.push_back(t);
    }
    NoteHole("Tiles", hole, out);
  }

  if (buildings.IsTable()) {
    for (const luakit::Object& e : ArrayEntries(buildings, hole)) {
      if (!e.IsTable()) continue;
      LevelBuildingEntry b;
      b.name = script::GetString(e, "Name", "");
      if (!ReadInt(e, "X", 0, b.x, out) || !ReadInt(e, "Y", 0, b.y, out)) continue;
      out.buildings.push_back(std::move(b));
    }
    NoteHole("Buildings", hole, out);
  }

  const luakit::Object scene = script::GetGlobal(state, "BGScene");
  std::string sceneText;
  if (!scene.IsTable()) return;
  if (LuaValueText(scene, sceneText, out.sceneLeftOut)) out.sceneText = "BGScene = " + sceneText + "\n";
}

namespace {

// A level file's run: kept under the path it was read from, with the bytes it ran.
struct KeptRun {
  std::string path;
  std::string bytes;
  std::shared_ptr<luakit::State> state;
};

// Enough for the level, its scene and the sea around it, and the level played before.
constexpr size_t kKeptRuns = 4;

// Most recently used first. Never destroyed: closing the states among the static objects at exit
// would depend on the order in which the script layer's own statics go.
std::vector<KeptRun>& KeptRuns() {
  static auto* runs = new std::vector<KeptRun>();
  return *runs;
}

std::shared_ptr<luakit::State> RunKept(const std::string& path, const util::FileData& file) {
  std::vector<KeptRun>& runs = KeptRuns();
  auto it = std::find_if(runs.begin(), runs.end(), [&](const KeptRun& run) { return run.path == path; });
  if (it != runs.end() && it->bytes == file.View()) {
    std::rotate(runs.begin(), it, it + 1);
    return runs.front().state;
  }
  // Changed since it ran (the editor saved it, a developer edited it): it runs again, and a
  // version that no longer runs leaves nothing behind.
  if (it != runs.end()) runs.erase(it);
  std::shared_ptr<luakit::State> state = CreateLevelState();
  if (!state || !script::RunScriptBuffer(state.get(), file)) return nullptr;
  if (runs.size() >= kKeptRuns) runs.pop_back();
  runs.insert(runs.begin(), KeptRun{path, std::string(file.View()), state});
  return state;
}

}  // namespace

std::shared_ptr<luakit::State> RunKeptLevelFile(const std::string& path) {
  util::FileData file;
  if (!vfs::FileSystem::Instance().LoadFile(path, file, vfs::FileSystem::kMaxScriptBytes)) {
    LOG_SCRIPT("Unable to load script file " << path);
    return nullptr;
  }
  return RunKept(path, file);
}

bool ReadLevelFile(const std::string& path, LevelFileData& out) {
  util::FileData file;
  if (!vfs::FileSystem::Instance().LoadFile(path, file, vfs::FileSystem::kMaxScriptBytes)) return false;
  const std::shared_ptr<luakit::State> state = RunKept(path, file);
  if (!state) return false;
  // The tables as last read from that very run (a restart of the level reads nothing again).
  static auto* last = new std::pair<std::shared_ptr<luakit::State>, LevelFileData>();
  if (last->first != state) {
    ReadLevelTables(state.get(), last->second);
    last->first = state;
  }
  out = last->second;
  out.run = state;
  // An empty file, one whose tables are of another type or that hid its globals: nothing of it
  // is an island, and an empty sea would pass for one.
  if (!out.definesIsland) {
    LOG_ERROR("Refused the level file " << path << ": it sets no Tiles or Buildings table");
    return false;
  }
  if (!out.gaps.empty())
    LOG_WARNING("Level " << path << ": " << out.gaps << "; the entries after it are read all the same");
  if (!out.sceneLeftOut.empty()) LOG_WARNING("The level's scene table BGScene is left out: " << out.sceneLeftOut);
  return true;
}

namespace {

// A scene walk: the tables on the way down (a table met again there holds itself), the tables
// written so far and the text's size (shared subtables and strings are written out each time
// they are met, so a few tables nested in pairs, or one long string met often, can stand for an
// enormous text).
struct SceneWalk {
  std::vector<const void*> path;
  size_t tables = 0;
  std::string failure;
};

constexpr size_t kMaxSceneTables = 20000;
// A scene's text runs again as part of the level file, which may hold no more.
constexpr size_t kMaxSceneBytes = size_t{8} << 20;

bool Fits(const std::string& text, size_t more, SceneWalk& walk) {
  if (text.size() + more <= kMaxSceneBytes) return true;
  if (walk.failure.empty()) walk.failure = "it writes out more than " + std::to_string(kMaxSceneBytes) + " bytes";
  return false;
}

void AppendValue(const luakit::Object& value, int32_t depth, SceneWalk& walk, std::string& text) {
  if (!walk.failure.empty()) return;
  switch (value.GetType()) {
    case luakit::Type::Boolean: text += value.GetBoolean() ? "true" : "false"; return;
    case luakit::Type::Number: text += WriteLua::FormatNumber(value.GetNumber()); return;
    case luakit::Type::String: {
      const std::string raw = value.GetString();
      // Measured before it is escaped: a long string is escaped only while the text has room.
      if (!Fits(text, raw.size(), walk)) return;
      text += "\"" + WriteLua::EscapeString(raw) + "\"";
      Fits(text, 0, walk);
      return;
    }
    case luakit::Type::Table:
      break;
    default: text += "nil"; return;
  }
  if (depth >= kMaxSceneDepth) {
    text += "nil";
    return;
  }
  const void* self = value.Identity();
  if (std::find(walk.path.begin(), walk.path.end(), self) != walk.path.end()) {
    walk.failure = "a table in it holds itself";
    return;
  }
  if (++walk.tables > kMaxSceneTables) {
    walk.failure = "it writes out more than " + std::to_string(kMaxSceneTables) + " tables";
    return;
  }
  walk.path.push_back(self);
  // Array part first in index order, then the named keys sorted, so equal tables give equal text.
  std::vector<std::pair<double, luakit::Object>> indexed;
  std::vector<std::pair<std::string, luakit::Object>> named;
  value.ForEach([&](const luakit::Object& key, const luakit::Object& v) {
    if (key.IsNumber())
      indexed.emplace_back(key.GetNumber(), v);
    else if (key.IsString())
      named.emplace_back(key.GetString(), v);
    return true;
  });
  std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::string pad(static_cast<size_t>(depth + 1) * 2, ' ');
  text += "{\n";
  for (const auto& [k, v] : indexed) {
    if (!std::isfinite(k)) continue;
    text += pad + "[" + WriteLua::FormatNumber(k) + "] = ";
    AppendValue(v, depth + 1, walk, text);
    text += ",\n";
    if (!walk.failure.empty() || !Fits(text, 0, walk)) break;
  }
  for (const auto& [k, v] : named) {
    if (!walk.failure.empty() || !Fits(text, k.size(), walk)) break;
    text += pad + WriteLua::FormatKey(k) + " = ";
    AppendValue(v, depth + 1, walk, text);
    text += ",\n";
  }
  text += std::string(static_cast<size_t>(depth) * 2, ' ') + "}";
  walk.path.pop_back();
}

}  // namespace

bool LuaValueText(const luakit::Object& value, std::string& text, std::string& why) {
  SceneWalk walk;
  text.clear();
  AppendValue(value, 0, walk, text);
  if (walk.failure.empty()) return true;
  text.clear();
  why = walk.failure;
  return false;
}

bool WriteLevelFile(const std::string& path, const LevelFileData& data) {
  WriteLua out;
  if (!out.Open(path)) return false;
  out.BeginTable("UID");
  out.WriteInt("Value", data.uid);
  out.EndTable(false);
  out.BeginTable("Tiles");
  for (const LevelTileEntry& t : data.tiles) {
    out.BeginTable("");
    out.WriteInt("ID", t.id);
    out.WriteInt("X", t.x);
    out.WriteInt("Y", t.y);
    if (t.prime) out.WriteInt("Prime", 1);
    if (t.eco) out.WriteInt("Eco", 1);
    if (t.beach) out.WriteInt("Beach", 1);
    out.EndTable(true);
  }
  out.EndTable(false);
  out.BeginTable("Buildings");
  for (const LevelBuildingEntry& b : data.buildings) {
    out.BeginTable("");
    out.WriteString("Name", b.name);
    out.WriteInt("X", b.x);
    out.WriteInt("Y", b.y);
    out.EndTable(true);
  }
  out.EndTable(false);
  if (!data.sceneText.empty()) out.Printf("%s", data.sceneText.c_str());
  return out.Close();
}
