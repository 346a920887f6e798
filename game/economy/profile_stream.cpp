/*
 * Turns the profile extras and the local high scores into one flat byte stream and back. ReadExtra
 * passes a single Reader through a fixed number of profile blocks and then the high-score section,
 * and ReadProfile hands each tagged section to the function for its level. WriteExtra walks the
 * same structure with a StreamWriter. Fields carry no names in the stream, so the order, widths
 * and version conditions of the two sides must change together. A failed read sticks in the
 * Reader, which lets callers read a batch of fields and test once.
 */
#include <cstring>
#include <limits>

#include "engine/core/base/util/crc32.h"
#include "game/economy/profile_records.h"

namespace saves {

namespace {

// Bytes of one entry at a section version: every count is checked against them before anything
// is allocated, so a damaged count cannot ask for more than the file holds.
constexpr size_t kTileBytes[] = {16, 20, 24, 28};
// Indexed by section version, with the last term of each row cumulative: 260 is a 256-byte name
// and a 4-byte float, 264 adds one more value. The rows run from 316 bytes at v0 to 600 at v5. A
// higher kBuildingsVersion needs a further row, because SectionHead indexes this table with any
// version up to it.
constexpr size_t kBuildingBytes[] = {
    256 + 4 * 4 + 40 + 4,          // v0: name, x, y, state, progress, class data, reserved
    256 + 4 * 4 + 40 + 4 + 260,    // v1: incident name and elapsed
    256 + 4 * 4 + 40 + 4 + 264,    // v2: incident response
    256 + 4 * 4 + 40 + 4 + 268,    // v3: demolition ordered
    256 + 4 * 4 + 40 + 4 + 280,    // v4: scaffold triple
    256 + 4 * 4 + 40 + 4 + 284,    // v5: counts for goals
};
// In stream order: four ints, 12 skipped bytes, two target ints, 8 skipped, the target name, 256
// skipped and the class data, 596 bytes together.
constexpr size_t kCritterBytes = 4 * 4 + 12 + 8 + 8 + 256 + 256 + 40;
// The least a record can take: two names, six 4-byte values, the statistics, the game mode and its
// state. The version number, fields of later versions and sections are left out, so passing a
// count check against this does not promise that the records are complete.
constexpr size_t kRecordFixedBytes = 256 + 256 + 4 * 6 + kStatisticsBytes + 4 + 40;

// A cursor over bytes it does not own, so the buffer must outlive it. After the first read that
// runs short, each later read yields zero or empty text and moves nothing.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  size_t left() const { return bytes_.size() - pos_; }
  // Keeps the first message, so the detail from an inner function survives when its callers fail
  // in turn. The position is where reading stands, which for a bad value is just after it. The
  // result is always false, so a caller can fail and return in one statement.
  bool Fail(std::string& why, const std::string& what) {
    if (why.empty()) why = what + " at byte " + std::to_string(pos_);
    ok_ = false;
    return false;
  }
  int32_t Int() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    // Lowest byte first, whatever the host's byte order: 30 00 00 0B becomes 0x0B000030. The cast
    // to uint8_t stops sign extension, where a signed char of 0x80 would widen to 0xFFFFFF80 and
    // set the higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(v);
  }
  float Float() {
    const int32_t bits = Int();
    float f;
    // Copies the bit pattern, so the value comes back exactly as written; a failed read has bits 0
    // and gives 0.0.
    std::memcpy(&f, &bits, 4);
    return f;
  }
  bool Bool() { return Int() != 0; }
  // At most size - 1 characters: a field without its terminator is cut inside it.
  std::string Text(size_t size) {
    if (!Need(size)) return std::string();
    const char* start = bytes_.data() + pos_;
    size_t n = 0;
    while (n + 1 < size && start[n] != '\0') ++n;
    // Moves past the whole field however short the text was, since the next field begins at a
    // fixed distance.
    pos_ += size;
    return std::string(start, n);
  }
  void Skip(size_t n) {
    if (Need(n)) pos_ += n;
  }
  void Bytes(uint8_t* out, size_t n) {
    // On short input the target keeps what it held before.
    if (!Need(n)) return;
    std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
  }

 private:
  bool Need(size_t n) {
    // Comparing with what is left, instead of adding n to the position, cannot overflow for a huge
    // n. The position never passes the end, so left() cannot wrap either.
    if (!ok_ || left() < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::string_view bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Reads a section's version and count. False (with `why`) when the version is newer than
// `maxVersion` or the entries cannot fit in the bytes left; a count below 1 is no entries.
bool SectionHead(Reader& in, int32_t maxVersion, const size_t* entryBytes, int32_t& version, size_t& count,
                 std::string& why, const char* name) {
  version = in.Int();
  const int32_t n = in.Int();
  // Must come before the other tests: a failed read returns 0, which would pass as version 0 with
  // no entries.
  if (!in.ok()) return in.Fail(why, std::string("cut ") + name + " section");
  // Guards the table lookup below, which a negative or too high version would take outside
  // entryBytes.
  if (version < 0 || version > maxVersion)
    return in.Fail(why, std::string(name) + " section of version " + std::to_string(version));
  count = n < 1 ? 0 : static_cast<size_t>(n);
  const size_t each = entryBytes[version];
  // Divides because count times size could overflow. With 100 bytes left and 28 per tile, 100 / 28
  // is 3, so a count of 4 is refused. Once this passes, the caller's loop over fixed-size entries
  // cannot run out of bytes.
  if (count > in.left() / each)
    return in.Fail(why, std::string(name) + " section counting " + std::to_string(n) + " entries");
  return true;
}

// The caller has already read the version `v`. Fields newer than it are not in the stream and keep
// the values a new LevelSaveRecord starts with.
bool ReadRecordFields(Reader& in, LevelSaveRecord& r, int32_t v, std::string& why) {
  r.levelName = in.Text(kNameBytes);
  r.winMessage = in.Text(kNameBytes);
  r.levelUid = in.Int();
  r.unitProgress = in.Float();
  r.unitsToday = in.Int();
  r.day = in.Int();
  r.cameraX = in.Float();
  r.cameraY = in.Float();
  in.Bytes(r.statistics.data(), r.statistics.size());
  r.gameMode = in.Int();
  for (int32_t& c : r.modeState) c = in.Int();
  if (v >= 1) r.startEco = in.Int();
  if (v >= 2) r.startPollution = in.Int();
  // The version 4 fields stand before the version 3 ground list in the stream, so these blocks
  // must not be sorted by version. WriteRecordFields keeps the same order.
  if (v >= 4) {
    r.startLand = in.Int();
    r.startJungle = in.Int();
  }
  if (v >= 3) {
    const int32_t n = in.Int();
    if (n > 0) {
      // Tested before the resize so that a damaged count cannot cause a huge allocation; each
      // ground value takes 4 bytes. A count of zero or less leaves the list empty.
      if (static_cast<size_t>(n) > in.left() / 4) return in.Fail(why, "ground count " + std::to_string(n));
      r.ground.resize(static_cast<size_t>(n));
      for (int32_t& g : r.ground) g = in.Int();
    }
  }
  // One test covers all the reads above, because the failure sticks.
  return in.ok() || in.Fail(why, "cut level record");
}

// The caller has consumed the tag, so reading starts at the version. Sections may come in any
// order, and entries are appended: a tag met twice in one record adds to the same list.
bool ReadRecordSection(Reader& in, int32_t tag, LevelSaveRecord& r, std::string& why) {
  int32_t v = 0;
  size_t n = 0;
  switch (tag) {
    case kTagTiles:
      if (!SectionHead(in, kTilesVersion, kTileBytes, v, n, why, "tile")) return false;
      for (size_t i = 0; i < n; ++i) {
        TileSaveEntry e;
        e.kind = in.Int();
        e.x = in.Int();
        e.y = in.Int();
        e.prime = in.Bool();
        // Conditions follow the section's own version, not the record's. In an older section the
        // missing flags keep the defaults of TileSaveEntry.
        if (v >= 1) e.eco = in.Bool();
        if (v >= 2) e.trash = in.Bool();
        if (v >= 3) e.beach = in.Bool();
        r.tiles.push_back(e);
      }
      break;
    case kTagBuildings:
      if (!SectionHead(in, kBuildingsVersion, kBuildingBytes, v, n, why, "building")) return false;
      for (size_t i = 0; i < n; ++i) {
        BuildingSaveEntry e;
        e.name = in.Text(kNameBytes);
        e.x = in.Int();
        e.y = in.Int();
        e.progressState = in.Int();
        e.progress = in.Float();
        for (int32_t& c : e.classData) c = in.Int();
        in.Int();  // reserved
        if (v >= 1) {
          e.incidentName = in.Text(kNameBytes);
          e.incidentElapsed = in.Float();
        }
        if (v >= 2) e.incidentResponse = in.Float();
        if (v >= 3) e.demolitionOrdered = in.Bool();
        if (v >= 4)
          for (int32_t& s : e.scaffold) s = in.Int();
        if (v >= 5) e.countsForGoals = in.Bool();
        r.buildings.push_back(std::move(e));
      }
      break;
    case kTagCritters: {
      // A single row goes with a maximum version of 0 in the call below; raising one without the
      // other would index past the table.
      static constexpr size_t kBytes[] = {kCritterBytes};
      if (!SectionHead(in, 0, kBytes, v, n, why, "critter")) return false;
      for (size_t i = 0; i < n; ++i) {
        CritterSaveEntry e;
        e.kind = in.Int();
        e.x = in.Int();
        e.y = in.Int();
        e.mode = in.Int();
        // WriteRecord fills these gaps with zeros. They hold nothing that is kept, but must be
        // passed over for the next fields to line up.
        in.Skip(12);
        e.targetX = in.Int();
        e.targetY = in.Int();
        in.Skip(8);
        e.targetName = in.Text(kNameBytes);
        in.Skip(256);
        for (int32_t& c : e.classData) c = in.Int();
        r.critters.push_back(std::move(e));
      }
      break;
    }
    case kTagResources: {
      static constexpr size_t kBytes[] = {12};
      if (!SectionHead(in, 0, kBytes, v, n, why, "resource")) return false;
      for (size_t i = 0; i < n; ++i) {
        ResourceSaveEntry e;
        e.index = in.Int();
        e.amount = in.Int();
        e.price = in.Int();
        r.resources.push_back(e);
      }
      break;
    }
    case kTagReplacedBuildings: {
      static constexpr size_t kBytes[] = {264};
      if (!SectionHead(in, 0, kBytes, v, n, why, "replaced building")) return false;
      for (size_t i = 0; i < n; ++i) {
        RemovedBuildingEntry e;
        e.name = in.Text(kNameBytes);
        e.x = in.Int();
        e.y = in.Int();
        r.replacedBuildings.push_back(std::move(e));
      }
      break;
    }
    case kTagConsultants: {
      static constexpr size_t kBytes[] = {264};
      if (!SectionHead(in, 0, kBytes, v, n, why, "consultant")) return false;
      for (size_t i = 0; i < n; ++i) {
        ConsultantSaveEntry e;
        e.name = in.Text(kNameBytes);
        // Unlike Bool(), a negative number counts as false here.
        e.hired = in.Int() > 0;
        e.timer = in.Int();
        r.consultants.push_back(std::move(e));
      }
      break;
    }
    case kTagTutorials: {
      static constexpr size_t kBytes[] = {264};
      if (!SectionHead(in, 0, kBytes, v, n, why, "tutorial state")) return false;
      for (size_t i = 0; i < n; ++i) {
        TutorialStateEntry e;
        e.name = in.Text(kNameBytes);
        e.values[0] = in.Int();
        e.values[1] = in.Int();
        r.tutorials.push_back(std::move(e));
      }
      break;
    }
    case kTagUpgrades: {
      static constexpr size_t kBytes[] = {kNameBytes};
      if (!SectionHead(in, 0, kBytes, v, n, why, "upgrade")) return false;
      for (size_t i = 0; i < n; ++i) r.upgrades.push_back(in.Text(kNameBytes));
      break;
    }
    case kTagFields: {
      static constexpr size_t kBytes[] = {kNameBytes + 6 * 4};
      if (!SectionHead(in, 0, kBytes, v, n, why, "field")) return false;
      for (size_t i = 0; i < n; ++i) {
        FieldSaveEntry e;
        e.crop = in.Text(kNameBytes);
        e.x = in.Int();
        e.y = in.Int();
        e.stage = in.Int();
        e.timeLeft = in.Float();
        e.seed = in.Bool();
        e.uproot = in.Bool();
        r.fields.push_back(std::move(e));
      }
      break;
    }
    case kTagCounters: {
      static constexpr size_t kBytes[] = {12};
      if (!SectionHead(in, 0, kBytes, v, n, why, "counter")) return false;
      for (size_t i = 0; i < n; ++i) {
        CounterSaveEntry e;
        e.counter = in.Int();
        e.level = in.Int();
        e.day = in.Int();
        r.counters.push_back(e);
      }
      break;
    }
    case kTagLegacyNamedInts:
    case kTagLegacyNames:
    case kTagLegacyNamedInts8: {
      // Sections older programs wrote; nothing reads their entries any more.
      const size_t each = tag == kTagLegacyNames ? 256 : tag == kTagLegacyNamedInts ? 256 + 16 : 256 + 32;
      // The entry size depends on the tag alone: 256, 272 or 288 bytes, all at version 0.
      const size_t bytes[] = {each};
      if (!SectionHead(in, 0, bytes, v, n, why, "old")) return false;
      // The product cannot overflow, as SectionHead has just shown that n entries fit in the bytes
      // left.
      in.Skip(n * each);
      break;
    }
    default:
      // A section's length follows from its tag, so an unknown one cannot be skipped and ends the
      // whole load.
      return in.Fail(why, "unknown section tag " + std::to_string(tag) + " in a level record");
  }
  return in.ok() || in.Fail(why, "cut section");
}

bool ReadProfileSection(Reader& in, int32_t tag, ProfileExtra& p, std::string& why) {
  int32_t v = 0;
  size_t n = 0;
  if (tag == kTagGoals) {
    static constexpr size_t kBytes[] = {256 + 16 + 24};
    if (!SectionHead(in, 0, kBytes, v, n, why, "goal")) return false;
    // Profile sections replace their list where record sections append, so if a tag is repeated
    // the last section counts.
    p.goals.clear();
    for (size_t i = 0; i < n; ++i) {
      GoalSaveEntry e;
      e.name = in.Text(kNameBytes);
      for (int32_t& g : e.progress) g = in.Int();
      in.Skip(24);
      p.goals.push_back(std::move(e));
    }
  } else if (tag == kTagLevelStatus) {
    static constexpr size_t kBytes[] = {260};
    if (!SectionHead(in, 0, kBytes, v, n, why, "level status")) return false;
    p.statuses.clear();
    for (size_t i = 0; i < n; ++i) {
      LevelStatusEntry e;
      e.name = in.Text(kNameBytes);
      e.status = in.Int();
      p.statuses.push_back(std::move(e));
    }
  } else if (tag == kTagResearch) {
    static constexpr size_t kBytes[] = {264};
    if (!SectionHead(in, 0, kBytes, v, n, why, "research")) return false;
    p.research.clear();
    for (size_t i = 0; i < n; ++i) {
      BlueprintStateEntry e;
      e.name = in.Text(kNameBytes);
      e.state = in.Int();
      e.progress = in.Int();
      p.research.push_back(std::move(e));
    }
  } else {
    return in.Fail(why, "unknown section tag " + std::to_string(tag) + " in a profile");
  }
  return in.ok() || in.Fail(why, "cut section");
}

// Reads a head, then the counted records, then tagged sections up to the end tag. On failure `p`
// keeps whatever was read so far.
bool ReadProfile(Reader& in, ProfileExtra& p, int slot, std::string& why) {
  const std::string where = "profile " + std::to_string(slot) + ": ";
  const int32_t tag = in.Int();
  const int32_t version = in.Int();
  const int32_t count = in.Int();
  if (!in.ok()) return in.Fail(why, where + "cut profile head");
  if (tag != kTagProfile) return in.Fail(why, where + "tag " + std::to_string(tag) + " where a profile begins");
  if (version < 0 || version > kProfileVersion)
    return in.Fail(why, where + "profile version " + std::to_string(version));
  // A version 0 head has neither number, and the owner then stays unset.
  if (version >= 1) {
    const int32_t writtenSlot = in.Int();
    const uint32_t owner = static_cast<uint32_t>(in.Int());
    if (!in.ok()) return in.Fail(why, where + "cut profile head");
    // A block's place in the stream decides its slot, so a block that was moved is refused: one
    // written for slot 2 cannot load as slot 0.
    if (writtenSlot != slot)
      return in.Fail(why, where + "the block was written for profile slot " + std::to_string(writtenSlot));
    p.owner = owner;
  }
  if (count > 0) {
    if (static_cast<size_t>(count) > in.left() / kRecordFixedBytes)
      return in.Fail(why, where + "record count " + std::to_string(count));
    // Consumes the first record's tag here. The tags of later records are consumed by the section
    // loop below, which is why each turn of the record loop starts directly at the version.
    if (in.Int() != kTagRecord) return in.Fail(why, where + "no record where one begins");
    for (int32_t done = 0; done < count; ++done) {
      const int32_t v = in.Int();
      if (!in.ok()) return in.Fail(why, where + "cut record");
      if (v < 0 || v > kRecordVersion) return in.Fail(why, where + "record version " + std::to_string(v));
      p.records.emplace_back();
      // The reference holds for this turn only; the next emplace_back may move the records.
      LevelSaveRecord& r = p.records.back();
      if (!ReadRecordFields(in, r, v, why)) return false;
      for (;;) {
        const int32_t section = in.Int();
        if (!in.ok()) return in.Fail(why, where + "cut record");
        // Either tag closes the current record. With a count of 3, the records at done 0 and 1
        // must end at another record's tag and the one at done 2 at the end-of-list tag.
        if (section == kTagRecord || section == kTagRecordsEnd) {
          // A record that ends the list early, or runs on, no longer matches the count.
          if ((section == kTagRecordsEnd) != (done + 1 == count))
            return in.Fail(why, where + "record list does not match its count");
          break;
        }
        if (!ReadRecordSection(in, section, r, why)) return false;
      }
    }
  }
  // Also reached directly when the count is zero or less, since such a block has no end-of-list
  // tag.
  for (;;) {
    const int32_t section = in.Int();
    if (!in.ok()) return in.Fail(why, where + "cut profile");
    if (section == kTagProfileEnd) return true;
    if (!ReadProfileSection(in, section, p, why)) return false;
  }
}

void WriteName(StreamWriter& w, const std::string& s) { w.Text(s, kNameBytes); }

// The strict comparison leaves room for the terminator: 255 characters fit a 256-byte field, 256
// do not. An embedded NUL is refused because Reader::Text would stop at it.
bool FitsField(const std::string& s, size_t size) { return s.size() < size && s.find('\0') == std::string::npos; }

// Every text must come back as written; a longer one would turn into another name.
bool TextsFit(const ExtraData& d) {
  // Goes through the text fields that WriteExtra emits. A new text field needs its own test here,
  // or StreamWriter::Text would cut a long value without reporting it.
  for (const ProfileExtra& p : d.profiles) {
    for (const LevelSaveRecord& r : p.records) {
      if (!FitsField(r.levelName, kNameBytes) || !FitsField(r.winMessage, kNameBytes)) return false;
      for (const auto& e : r.replacedBuildings)
        if (!FitsField(e.name, kNameBytes)) return false;
      for (const auto& e : r.buildings)
        if (!FitsField(e.name, kNameBytes) || !FitsField(e.incidentName, kNameBytes)) return false;
      for (const auto& e : r.critters)
        if (!FitsField(e.targetName, kNameBytes)) return false;
      for (const auto& e : r.consultants)
        if (!FitsField(e.name, kNameBytes)) return false;
      for (const auto& e : r.tutorials)
        if (!FitsField(e.name, kNameBytes)) return false;
      for (const auto& name : r.upgrades)
        if (!FitsField(name, kNameBytes)) return false;
      for (const auto& e : r.fields)
        if (!FitsField(e.crop, kNameBytes)) return false;
    }
    for (const auto& e : p.goals)
      if (!FitsField(e.name, kNameBytes)) return false;
    for (const auto& e : p.statuses)
      if (!FitsField(e.name, kNameBytes)) return false;
    for (const auto& e : p.research)
      if (!FitsField(e.name, kNameBytes)) return false;
  }
  for (const auto& h : d.highscores)
    if (!FitsField(h.levelName, kNameBytes) || !FitsField(h.playerName, kPlayerBytes) ||
        !FitsField(h.location, kPlayerBytes))
      return false;
  return true;
}

// Writes the three numbers that open a section. Readers take the tag first to choose the section,
// then SectionHead takes the version and count.
template <typename T>
void Head(StreamWriter& w, int32_t tag, int32_t version, const std::vector<T>& list) {
  w.Int(tag);
  w.Int(version);
  w.Int(static_cast<int32_t>(list.size()));
}

// The record's tag comes from WriteExtra. Tiles, buildings and the other unconditional sections
// are written even when empty, with a count of 0.
void WriteRecord(StreamWriter& w, const LevelSaveRecord& r) {
  w.Int(kRecordVersion);
  WriteRecordFields(w, r, kRecordVersion);
  WriteTilesSection(w, r.tiles, kTilesVersion);
  Head(w, kTagReplacedBuildings, 0, r.replacedBuildings);
  for (const auto& e : r.replacedBuildings) {
    WriteName(w, e.name);
    w.Int(e.x);
    w.Int(e.y);
  }
  WriteBuildingsSection(w, r.buildings, kBuildingsVersion);
  Head(w, kTagCritters, 0, r.critters);
  for (const auto& e : r.critters) {
    w.Int(e.kind);
    w.Int(e.x);
    w.Int(e.y);
    w.Int(e.mode);
    w.Zeros(12);
    w.Int(e.targetX);
    w.Int(e.targetY);
    w.Zeros(8);
    WriteName(w, e.targetName);
    w.Zeros(256);
    for (int32_t c : e.classData) w.Int(c);
  }
  Head(w, kTagResources, 0, r.resources);
  for (const auto& e : r.resources) {
    w.Int(e.index);
    w.Int(e.amount);
    w.Int(e.price);
  }
  Head(w, kTagConsultants, 0, r.consultants);
  for (const auto& e : r.consultants) {
    WriteName(w, e.name);
    w.Bool(e.hired);
    w.Int(e.timer);
  }
  Head(w, kTagTutorials, 0, r.tutorials);
  for (const auto& e : r.tutorials) {
    WriteName(w, e.name);
    w.Int(e.values[0]);
    w.Int(e.values[1]);
  }
  // Only an island with upgrades has the section: one without stays in the layout that readers
  // from before upgrades were saved can read.
  if (!r.upgrades.empty()) {
    Head(w, kTagUpgrades, 0, r.upgrades);
    for (const auto& name : r.upgrades) WriteName(w, name);
  }
  // Left out when empty, like the upgrades; the reader then simply leaves the list empty. The
  // counters below follow the same rule.
  if (!r.fields.empty()) {
    Head(w, kTagFields, 0, r.fields);
    for (const auto& e : r.fields) {
      WriteName(w, e.crop);
      w.Int(e.x);
      w.Int(e.y);
      w.Int(e.stage);
      w.Float(e.timeLeft);
      w.Bool(e.seed);
      w.Bool(e.uproot);
    }
  }
  if (!r.counters.empty()) {
    Head(w, kTagCounters, 0, r.counters);
    for (const auto& e : r.counters) {
      w.Int(e.counter);
      w.Int(e.level);
      w.Int(e.day);
    }
  }
}

}  // namespace

uint32_t TextCheck(std::string_view text) { return num::Crc32::Instance().OfString(text, false); }

uint32_t OwnerCheck(std::string_view name, std::string_view location) {
  // A unit separator between them: no name or location typed by a player holds one.
  std::string both(name);
  // Without a separator, "ab" with "c" and "a" with "bc" would join to the same text and give the
  // same check.
  both += '\x1f';
  both += location;
  return num::Crc32::Instance().OfString(both, false);
}

void StreamWriter::Int(int32_t v) {
  // Shifting the unsigned form is well defined for negative values too: -1 becomes four FF bytes.
  // The order matches Reader::Int.
  const uint32_t u = static_cast<uint32_t>(v);
  const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
  out.append(b, 4);
}

void StreamWriter::Float(float v) {
  int32_t bits;
  std::memcpy(&bits, &v, 4);
  Int(bits);
}

void StreamWriter::Text(std::string_view text, size_t size) {
  // The size must be at least 1, as size - 1 would wrap at 0. At least one zero always follows the
  // text: "abc" in a 256-byte field is 3 characters and 253 zeros.
  const size_t n = std::min(text.size(), size - 1);
  out.append(text.data(), n);
  out.append(size - n, '\0');
}

// Lays the fields out as the given version has them but does not write that number. The caller
// must have written the same one just before, as WriteRecord does, or a reader would expect other
// fields.
void WriteRecordFields(StreamWriter& w, const LevelSaveRecord& r, int32_t version) {
  WriteName(w, r.levelName);
  WriteName(w, r.winMessage);
  w.Int(r.levelUid);
  w.Float(r.unitProgress);
  w.Int(r.unitsToday);
  w.Int(r.day);
  w.Float(r.cameraX);
  w.Float(r.cameraY);
  w.out.append(reinterpret_cast<const char*>(r.statistics.data()), r.statistics.size());
  w.Int(r.gameMode);
  for (int32_t c : r.modeState) w.Int(c);
  if (version >= 1) w.Int(r.startEco);
  if (version >= 2) w.Int(r.startPollution);
  if (version >= 4) {
    w.Int(r.startLand);
    w.Int(r.startJungle);
  }
  if (version >= 3) {
    w.Int(static_cast<int32_t>(r.ground.size()));
    for (int32_t g : r.ground) w.Int(g);
  }
}

// The section carries its version in its own head, so it can differ from the record's version.
void WriteTilesSection(StreamWriter& w, const std::vector<TileSaveEntry>& tiles, int32_t version) {
  Head(w, kTagTiles, version, tiles);
  for (const auto& e : tiles) {
    w.Int(e.kind);
    w.Int(e.x);
    w.Int(e.y);
    w.Bool(e.prime);
    if (version >= 1) w.Bool(e.eco);
    if (version >= 2) w.Bool(e.trash);
    if (version >= 3) w.Bool(e.beach);
  }
}

void WriteBuildingsSection(StreamWriter& w, const std::vector<BuildingSaveEntry>& buildings, int32_t version) {
  Head(w, kTagBuildings, version, buildings);
  for (const auto& e : buildings) {
    WriteName(w, e.name);
    w.Int(e.x);
    w.Int(e.y);
    w.Int(e.progressState);
    w.Float(e.progress);
    for (int32_t c : e.classData) w.Int(c);
    // Holds the place of the reserved int that the reader discards; without it every later field
    // of the entry would shift by 4 bytes.
    w.Int(0);
    if (version >= 1) {
      WriteName(w, e.incidentName);
      w.Float(e.incidentElapsed);
    }
    if (version >= 2) w.Float(e.incidentResponse);
    if (version >= 3) w.Bool(e.demolitionOrdered);
    if (version >= 4)
      for (int32_t s : e.scaffold) w.Int(s);
    if (version >= 5) w.Bool(e.countsForGoals);
  }
}

bool WriteExtra(const ExtraData& data, std::string& out) {
  // Tested before anything is written, so on false `out` is unchanged.
  if (!TextsFit(data)) return false;
  StreamWriter w{out};
  for (const ProfileExtra& p : data.profiles) {
    // An empty block has nothing to lose to another player, and keeps the older layout.
    const bool tied = p.owner.has_value() && !p.Empty();
    w.Int(kTagProfile);
    // The version tells the reader whether a slot and an owner follow the count, so it must agree
    // with the condition below.
    w.Int(tied ? kProfileVersion : 0);
    w.Int(static_cast<int32_t>(p.records.size()));
    if (tied) {
      // The slot number is the element's distance from the start of the array. This needs `p` to
      // be a reference into `profiles`; a copy would have an unrelated address.
      w.Int(static_cast<int32_t>(&p - data.profiles.data()));
      w.Int(static_cast<int32_t>(*p.owner));
    }
    for (const LevelSaveRecord& r : p.records) {
      w.Int(kTagRecord);
      WriteRecord(w, r);
    }
    // With a count of 0 the reader goes straight to the profile sections, where this tag would be
    // an unknown one and fail the load.
    if (!p.records.empty()) w.Int(kTagRecordsEnd);
    Head(w, kTagGoals, 0, p.goals);
    for (const auto& e : p.goals) {
      WriteName(w, e.name);
      for (int32_t g : e.progress) w.Int(g);
      w.Zeros(24);
    }
    Head(w, kTagLevelStatus, 0, p.statuses);
    for (const auto& e : p.statuses) {
      WriteName(w, e.name);
      w.Int(e.status);
    }
    Head(w, kTagResearch, 0, p.research);
    for (const auto& e : p.research) {
      WriteName(w, e.name);
      w.Int(e.state);
      w.Int(e.progress);
    }
    w.Int(kTagProfileEnd);
  }
  Head(w, kTagHighscores, 0, data.highscores);
  for (const auto& h : data.highscores) {
    WriteName(w, h.levelName);
    w.Text(h.playerName, kPlayerBytes);
    w.Text(h.location, kPlayerBytes);
    w.Int(h.best);
  }
  return true;
}

bool ReadExtra(std::string_view bytes, ExtraData& data, std::string& why) {
  // The old contents are gone even if the read then fails, and a failure partway leaves the part
  // already read. The result is usable only when true is returned.
  data = ExtraData();
  Reader in(bytes);
  // The stream holds no number of profiles, so changing kProfileSlots changes the layout: the
  // reader would look for a block or the high scores in the wrong place.
  for (int slot = 0; slot < kProfileSlots; ++slot)
    if (!ReadProfile(in, data.profiles[static_cast<size_t>(slot)], slot, why)) return false;
  const int32_t tag = in.Int();
  if (!in.ok() || tag != kTagHighscores) return in.Fail(why, "no high-score section");
  static constexpr size_t kBytes[] = {256 + 250 + 250 + 4};
  int32_t v = 0;
  size_t n = 0;
  if (!SectionHead(in, 0, kBytes, v, n, why, "high-score")) return false;
  for (size_t i = 0; i < n; ++i) {
    LocalHighscoreEntry e;
    e.levelName = in.Text(kNameBytes);
    e.playerName = in.Text(kPlayerBytes);
    e.location = in.Text(kPlayerBytes);
    e.best = in.Int();
    // Drops an entry without a positive score, but only after all its fields are read, so the next
    // entry still starts at the right byte.
    if (e.best <= 0) continue;
    // The two checks are not in the stream; they are worked out from the texts as just read.
    e.nameCheck = TextCheck(e.playerName);
    e.locationCheck = TextCheck(e.location);
    data.highscores.push_back(std::move(e));
  }
  if (!in.ok()) return in.Fail(why, "cut high-score section");
  // The high scores must end exactly at the last byte; anything after them fails the load, even
  // though every section was read.
  if (in.left() != 0) return in.Fail(why, std::to_string(in.left()) + " bytes after the high scores");
  return true;
}

}  // namespace saves
