// Loading and saving of the building sprite table.
#include "game/tables/building_sprites.h"

#include "engine/core/base/log/log.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "game/tables/record_limits.h"

namespace {

using building_data::ClampLogged;

// Turns the entries of a Lua table into owned records and writes them back in the same shape. The
// constructor runs the script, then ReadRecord and ReadAttachments convert one entry at a time,
// filling in defaults and clamping numbers as they go. The list owns the records and keeps file
// order, while the index only points into them for look-up by name. Save walks the list, so edits
// made through Find reach the file. The shared store is made on first use and lives until it is
// destroyed.
std::unique_ptr<VDABuildingSprites> g_buildingSprites;

// Each coordinate is checked on its own: NaN in x with 5 in y gives (0, 5) and one log line, and
// the good half is kept.
math::Vec2 FiniteVec2(const luakit::Object& e, const char* key, const std::string& record) {
  const math::Vec2 v = script::GetVec2(e, key, math::Vec2());
  return math::Vec2(building_data::FiniteLogged(v.x, 0.0f, record, key),
                    building_data::FiniteLogged(v.y, 0.0f, record, key));
}

void ReadAttachments(const luakit::Object& list, VDABuildingSprites::BUILDING_SPRITES& r) {
  if (!list.IsTable()) return;
  const int count = list.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object e = list.GetByIndex(i);
    if (!e.IsTable()) continue;
    VDABuildingAttachment a;
    a.Sprite = script::GetString(e, "Sprite", "");
    a.Biped = script::GetString(e, "Biped", "");
    // An entry that names neither a sprite nor a bone animation has nothing to show, so it is
    // dropped before the rest is read.
    if (a.Sprite.empty() && a.Biped.empty()) continue;
    a.Offset = FiniteVec2(e, "Offset", r.Name);
    a.RenderPopulation = script::GetInt(e, "RenderPopulation", -1);
    a.RenderWorking = script::GetBool(e, "RenderWorking", false);
    a.RenderBase = script::GetBool(e, "RenderBase", false);
    a.IsPrimary = script::GetBool(e, "IsPrimary", false);
    a.Fade = script::GetBool(e, "Fade", false);
    a.IsBackground = script::GetBool(e, "IsBackground", false);
    a.MouseOver = script::GetBool(e, "MouseOver", false);
    r.Attachments.push_back(std::move(a));
  }
}

std::unique_ptr<VDABuildingSprites::BUILDING_SPRITES> ReadRecord(const luakit::Object& e) {
  auto r = std::make_unique<VDABuildingSprites::BUILDING_SPRITES>();
  r->Name = script::GetString(e, "Name", "");
  // The name is the look-up key, so a nameless entry yields null and the constructor skips it.
  if (r->Name.empty()) return nullptr;
  r->BaseSprite = script::GetString(e, "BaseSprite", "");
  // BaseSprite has to be read before this, as it stands in for a missing WorkSprite,
  // ConstructSprite or Icon. FGSprite has no such fallback and stays empty.
  r->WorkSprite = script::GetString(e, "WorkSprite", r->BaseSprite);
  r->ConstructSprite = script::GetString(e, "ConstructSprite", r->BaseSprite);
  r->FGSprite = script::GetString(e, "FGSprite", "");
  r->Icon = script::GetString(e, "Icon", r->BaseSprite);
  r->Offset = FiniteVec2(e, "Offset", r->Name);
  r->FGOffset = FiniteVec2(e, "FGOffset", r->Name);
  // These three end up between 1 and their limit: a Width of 0 becomes 1 and one of 40 becomes 16.
  r->ConstructCount = ClampLogged(script::GetInt(e, "ConstructCount", 1), 1, building_data::kMaxConstructFrames,
                                  r->Name, "ConstructCount");
  r->Width = ClampLogged(script::GetInt(e, "Width", 1), 1, building_data::kMaxFootprint, r->Name, "Width");
  r->Height = ClampLogged(script::GetInt(e, "Height", 1), 1, building_data::kMaxFootprint, r->Name, "Height");
  ReadAttachments(script::GetField(e, "Attachments"), *r);
  return r;
}

}  // namespace

VDABuildingSprites::VDABuildingSprites(std::string_view file) : file_(file) {
  Load(file);
  const luakit::Object table = GetGlobal("BuildingSprites");
  if (GetState() && !table.IsTable()) LOG_WARNING("Building sprite file " << file << " has no table BuildingSprites");
  refused_ = !table.IsTable();
  if (refused_) return;
  const int count = table.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    if (!entry.IsTable()) continue;
    std::unique_ptr<BUILDING_SPRITES> record = ReadRecord(entry);
    if (!record) continue;
    // The index is asked before the list takes the record, because the move below empties the
    // local pointer. The address given to the index stays valid, as moving a unique_ptr leaves the
    // record where it is. A refused duplicate is freed at the end of this pass.
    if (!index_.Add(record->Name, record.get())) {
      LOG_WARNING("Building sprites " << record->Name << " are listed twice; the first entry is kept");
      continue;
    }
    list_.push_back(std::move(record));
  }
}

VDABuildingSprites::~VDABuildingSprites() { index_.Clear(); }

std::string VDABuildingSprites::GetIcon(std::string_view name) const {
  const BUILDING_SPRITES* r = Find(name);
  return r ? r->Icon : std::string();
}

bool VDABuildingSprites::Save() const { return Save(file_); }

bool VDABuildingSprites::Save(const std::string& path) const {
  WriteLua w;
  if (!w.Open(path)) return false;  // the writer logged why
  w.BeginTable("BuildingSprites");
  for (const auto& r : list_) {
    w.BeginTable("");
    w.WriteString("Name", r->Name);
    w.WriteString("BaseSprite", r->BaseSprite);
    w.WriteString("WorkSprite", r->WorkSprite);
    w.WriteString("ConstructSprite", r->ConstructSprite);
    w.WriteString("Icon", r->Icon);
    w.WriteVec2("Offset", r->Offset);
    // The reader assumes 1 when the key is absent, so leaving it out loses nothing. The attachment
    // flags below are likewise written only when set.
    if (r->ConstructCount > 1) w.WriteInt("ConstructCount", r->ConstructCount);
    w.WriteInt("Width", r->Width);
    w.WriteInt("Height", r->Height);
    // FGOffset is written only along with an FGSprite; an offset without one reads back as (0, 0).
    if (!r->FGSprite.empty()) {
      w.WriteString("FGSprite", r->FGSprite);
      w.WriteVec2("FGOffset", r->FGOffset);
    }
    if (!r->Attachments.empty()) {
      w.BeginTable("Attachments");
      for (const VDABuildingAttachment& a : r->Attachments) {
        // The reader drops such entries too, but records can be edited after loading, so the test
        // is repeated here.
        if (a.Sprite.empty() && a.Biped.empty()) continue;
        w.BeginTable("");
        // A bone animation wins over a sprite: the reader takes either, the building shows one.
        if (!a.Biped.empty()) {
          w.WriteString("Biped", a.Biped);
        } else {
          w.WriteString("Sprite", a.Sprite);
        }
        w.WriteVec2("Offset", a.Offset);
        w.WriteInt("RenderPopulation", a.RenderPopulation);
        if (a.RenderBase) w.WriteInt("RenderBase", 1);
        if (a.RenderWorking) w.WriteInt("RenderWorking", 1);
        if (a.IsPrimary) w.WriteInt("IsPrimary", 1);
        if (a.Fade) w.WriteInt("Fade", 1);
        if (a.IsBackground) w.WriteInt("IsBackground", 1);
        if (a.MouseOver) w.WriteInt("MouseOver", 1);
        w.EndTable(true);
      }
      w.EndTable(true);
    }
    w.EndTable(true);
  }
  w.EndTable(false);
  if (!w.Close()) {
    LOG_ERROR("Building sprites not saved to " << path << "; the old file is kept");
    return false;
  }
  return true;
}

// References taken from here dangle once DestroyBuildingSprites has run.
VDABuildingSprites& GetBuildingSprites() {
  if (!g_buildingSprites) g_buildingSprites = std::make_unique<VDABuildingSprites>();
  return *g_buildingSprites;
}

void DestroyBuildingSprites() { g_buildingSprites.reset(); }
