// The game's own data in the profile store file, after the engine's image: per profile slot its
// saved islands, goal progress, level statuses and research states, then the local high scores.
// A tagged little-endian stream: every list is a section of tag, version, count and entries, so
// older files (earlier section versions) still read, and a reader meets unknown tags by stopping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace saves {

constexpr int kProfileSlots = 7;
constexpr size_t kNameBytes = 256;
constexpr size_t kPlayerBytes = 250;
constexpr size_t kStatisticsBytes = 400;
constexpr int kClassCells = 10;
constexpr int kModeCells = 10;  // the record's 40 reserved bytes carry the game mode's state

enum Tag : int32_t {
  kTagTiles = 0,
  kTagLegacyNamedInts = 1,
  kTagBuildings = 2,
  kTagCritters = 3,
  kTagResources = 4,
  kTagRecord = 5,
  kTagRecordsEnd = 6,
  kTagProfile = 7,
  kTagGoals = 8,
  kTagLegacyNames = 10,
  kTagProfileEnd = 11,
  kTagLevelStatus = 12,
  kTagHighscores = 13,
  kTagReplacedBuildings = 14,
  kTagLegacyNamedInts8 = 15,
  kTagConsultants = 16,
  kTagResearch = 17,
  kTagTutorials = 18,
  kTagUpgrades = 19,
  kTagFields = 20,
  kTagCounters = 21,
};

// The newest versions; a reader takes these and every older one. A profile block of version 1
// carries its slot and its owner's check after its record count; version 0 carries neither.
constexpr int32_t kProfileVersion = 1;
constexpr int32_t kRecordVersion = 4;
constexpr int32_t kTilesVersion = 3;
constexpr int32_t kBuildingsVersion = 5;

struct TileSaveEntry {
  int32_t kind = 0, x = 0, y = 0;
  bool prime = false, eco = false, trash = false, beach = false;
};

struct RemovedBuildingEntry {
  std::string name;
  int32_t x = 0, y = 0;
};

struct BuildingSaveEntry {
  std::string name;
  int32_t x = 0, y = 0;
  int32_t progressState = 0;  // 0 under construction, 1 complete, 2 being demolished
  float progress = 0.0f;
  std::array<int32_t, kClassCells> classData{};
  std::string incidentName;
  float incidentElapsed = 0.0f;
  float incidentResponse = 0.0f;
  bool demolitionOrdered = false;
  std::array<int32_t, 3> scaffold{};
  bool countsForGoals = false;
};

struct CritterSaveEntry {
  int32_t kind = 0, x = 0, y = 0;
  int32_t mode = 0;  // 0 walking, 1 inside a building, 2 swimming
  int32_t targetX = 0, targetY = 0;
  std::string targetName;
  std::array<int32_t, kClassCells> classData{};
};

struct ResourceSaveEntry {
  int32_t index = 0, amount = 0, price = 0;
};

struct ConsultantSaveEntry {
  std::string name;
  bool hired = false;
  int32_t timer = 0;
};

// A tilled field with a crop, or one flagged for uprooting: the tile itself is a tile entry.
struct FieldSaveEntry {
  std::string crop;  // empty: a field without a crop
  int32_t x = 0, y = 0;
  int32_t stage = 0;
  float timeLeft = 0.0f;  // seconds left in the stage
  bool seed = false;
  bool uproot = false;
};

// One statistics counter of the island's level and of its current day.
struct CounterSaveEntry {
  int32_t counter = 0, level = 0, day = 0;
};

struct TutorialStateEntry {
  std::string name;
  std::array<int32_t, 2> values{};
};

struct LevelSaveRecord {
  std::string levelName;
  std::string winMessage;
  int32_t levelUid = 0;
  float unitProgress = 0.0f;
  int32_t unitsToday = 0;
  int32_t day = 0;
  float cameraX = 0.0f, cameraY = 0.0f;
  std::array<uint8_t, kStatisticsBytes> statistics{};
  int32_t gameMode = 0;
  std::array<int32_t, kModeCells> modeState{};
  int32_t startEco = 0, startPollution = 0, startLand = 0, startJungle = 0;
  std::vector<int32_t> ground;

  std::vector<TileSaveEntry> tiles;
  std::vector<RemovedBuildingEntry> replacedBuildings;
  std::vector<BuildingSaveEntry> buildings;
  std::vector<CritterSaveEntry> critters;
  std::vector<ResourceSaveEntry> resources;
  std::vector<ConsultantSaveEntry> consultants;
  std::vector<TutorialStateEntry> tutorials;
  // The upgrades the player bought on this island, by name, in the order learned.
  std::vector<std::string> upgrades;
  // Written only when there are any: a store without them reads as an island with none.
  std::vector<FieldSaveEntry> fields;
  std::vector<CounterSaveEntry> counters;
};

struct GoalSaveEntry {
  std::string name;
  std::array<int32_t, 4> progress{};
};

struct LevelStatusEntry {
  std::string name;
  int32_t status = 0;
};

struct BlueprintStateEntry {
  std::string name;
  int32_t state = 0;  // 0 owned, 1 under research
  int32_t progress = 0;
};

struct ProfileExtra {
  std::vector<LevelSaveRecord> records;
  std::vector<GoalSaveEntry> goals;
  std::vector<BlueprintStateEntry> research;
  std::vector<LevelStatusEntry> statuses;
  // Whose block this is: the check (OwnerCheck) of the player in the same slot of the store's
  // image. The store sets it before each write; a block read from a stream has it when the block
  // carried one. A block that holds anything is written with it and with its slot, so that a block
  // found in another slot, or beside another player, is told apart from the player's own.
  std::optional<uint32_t> owner;
  bool Empty() const { return records.empty() && goals.empty() && research.empty() && statuses.empty(); }
  void Clear() { *this = ProfileExtra(); }
};

struct LocalHighscoreEntry {
  std::string levelName;
  std::string playerName;
  std::string location;
  uint32_t nameCheck = 0;
  uint32_t locationCheck = 0;
  int32_t best = 0;
};

struct ExtraData {
  std::array<ProfileExtra, kProfileSlots> profiles;
  std::vector<LocalHighscoreEntry> highscores;
};

// The check of a player's name or location in the high-score table: CRC-32 of the text as typed.
uint32_t TextCheck(std::string_view text);
// The check that ties a block to its player: CRC-32 of the name and location as stored, a unit
// separator (0x1F) between them.
uint32_t OwnerCheck(std::string_view name, std::string_view location);

// Appends the stream. False when a text is longer than its field (it would come back as
// another name): nothing is appended then.
bool WriteExtra(const ExtraData& data, std::string& out);

// Reads a whole stream into `data` (emptied first). False, with `why`, at the first cut, damaged
// or unknown part; what was read before that point stays in `data`.
bool ReadExtra(std::string_view bytes, ExtraData& data, std::string& why);

// The writer's pieces, for fixtures of older versions: one section of each kind at a given
// version, and the fixed fields of a record at a given record version.
struct StreamWriter {
  std::string& out;
  void Int(int32_t v);
  void Float(float v);
  void Bool(bool v) { Int(v ? 1 : 0); }
  void Text(std::string_view text, size_t size);
  void Zeros(size_t n) { out.append(n, '\0'); }
};
void WriteRecordFields(StreamWriter& w, const LevelSaveRecord& record, int32_t version);
void WriteTilesSection(StreamWriter& w, const std::vector<TileSaveEntry>& tiles, int32_t version);
void WriteBuildingsSection(StreamWriter& w, const std::vector<BuildingSaveEntry>& buildings, int32_t version);

}  // namespace saves
