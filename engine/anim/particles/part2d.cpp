// Particle systems and the particle file (".p2d": a script setting the table "Part2D").
#include "engine/anim/particles/part2d.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"

namespace part2d {

// Runs an ordered list of particle groups as one system and carries it to and from Lua files.
// Updating, drawing and clearing go to every group, while Generate, EmitAt, EmitWithDirection and
// EmitAlong pass over groups marked secondary. Load runs the script and hands its table to
// LoadTable, which shares out the particle budget and lets PartGroup::Load read each entry; Save
// writes the groups back in list order. Groups are found by their place in that list, so
// reordering them changes what an index means.
Part2D::Part2D() = default;
Part2D::~Part2D() = default;

// The message appears from the sixth group on and does not stop the group from being made. The
// returned pointer stays valid as the list grows, because the list holds owning pointers and not
// the groups themselves.
PartGroup* Part2D::CreateGroup() {
  if (groups_.size() >= 5)
    LOG_ERROR("You're creating a VERY VERY big particle system. Are you sure you know what you're doing?");
  groups_.push_back(std::make_unique<PartGroup>(this));
  groups_.back()->SetMaxC(100);
  return groups_.back().get();
}

// An index of -1 converts to the largest unsigned value and so gives null as well.
PartGroup* Part2D::GetGroup(uint32_t index) const { return index < groups_.size() ? groups_[index].get() : nullptr; }

int32_t Part2D::IndexOf(const PartGroup* group) const {
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].get() == group) return static_cast<int32_t>(i);
  return -1;
}

bool Part2D::Update(float dt) {
  if (groups_.empty()) return false;
  // By index: a death callback may not add groups, but the list is re-read each step anyway.
  for (size_t i = 0; i < groups_.size(); ++i) groups_[i]->Update(dt);
  return true;
}

// Groups are drawn in list order, later ones over earlier ones; the two unnamed arguments have no
// effect.
bool Part2D::Render(const math::Vec2& offset, float scale, const math::Vec2&, const math::Vec2&) {
  for (const std::unique_ptr<PartGroup>& group : groups_) group->Render(offset, scale);
  return true;
}

bool Part2D::Generate(float dt, const math::Vec2& origin, const math::Vec2& extent) {
  bool fired = false;
  // The test does not stop at the first hit: each primary group must get its timed step even when
  // an earlier one has fired. Secondary groups are ruled out first, so this call does not advance
  // their accumulators.
  for (const std::unique_ptr<PartGroup>& group : groups_)
    if (!group->GetIsSecondary() && group->EmitTimed(dt, origin, extent)) fired = true;
  return fired;
}

void Part2D::EmitAt(const math::Vec2& position) {
  for (const std::unique_ptr<PartGroup>& group : groups_)
    if (!group->GetIsSecondary()) group->Emit(position);
}

void Part2D::EmitWithDirection(const math::Vec2& position, const math::Vec2& velocity) {
  for (const std::unique_ptr<PartGroup>& group : groups_)
    if (!group->GetIsSecondary()) group->EmitWithDirection(position, velocity);
}

void Part2D::EmitAlong(const math::Vec2& a, const math::Vec2& b) {
  for (const std::unique_ptr<PartGroup>& group : groups_) {
    if (group->GetIsSecondary()) continue;
    // Drawn anew for each group, so the groups' particles land at different points of the segment.
    // From (0.2, 0.5) to (0.6, 0.5), t = 0.25 gives (0.3, 0.5).
    const float t = num::Random::Instance().Float(0.0f, 1.0f);
    group->Emit(a + (b - a) * t);
  }
}

// Takes the first group even when it is secondary. Null means no group or no free slot; otherwise
// the particle belongs to the group's array and is lost when SetMaxC replaces that array.
Particle* Part2D::EmitFirstGroup(const math::Vec2& position) {
  return groups_.empty() ? nullptr : groups_.front()->Emit(position);
}

void Part2D::ClearAllParticles() {
  for (const std::unique_ptr<PartGroup>& group : groups_) group->ClearParticles();
}

// The destination must be another system, since its groups are cleared before the source's are
// read. Its position_ is left as it was. With a null destination the caller owns the returned
// system.
Part2D* Part2D::Clone(Part2D* destination) const {
  Part2D* out = destination ? destination : new Part2D();
  out->groups_.clear();
  out->name_ = name_;
  for (const std::unique_ptr<PartGroup>& group : groups_) {
    // The copy is built with the new system as owner, so it does not point back at the source,
    // which may be destroyed first.
    auto copy = std::make_unique<PartGroup>(out);
    copy->CopyFrom(*group);
    out->groups_.push_back(std::move(copy));
  }
  return out;
}

std::unique_ptr<Part2D> Part2D::Clone() const {
  auto out = std::make_unique<Part2D>();
  Clone(out.get());
  return out;
}

// File ------------------------------------------------------------------------------------

bool Part2D::Load(const std::string& path) {
  // The state lives only until the return, so the groups must copy what they need out of its
  // tables.
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), path)) {
    LOG_ERROR("\t Error loading Particle system object " << path);
    return false;
  }
  // Set only after the script has run, so a failure keeps the old name, and before LoadTable,
  // whose warnings print it. A script that runs without setting a "Part2D" table still counts as
  // loaded and adds nothing.
  name_ = path;
  LoadTable(script::GetGlobal(state.get(), "Part2D"));
  return true;
}

void Part2D::LoadTable(const luakit::Object& table) {
  if (!table.IsTable()) return;
  const int32_t entries = table.GetCount();
  int32_t loaded = 0;
  int64_t particles = 0;
  for (int32_t i = 1; i <= entries; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    // Skipped entries do not count toward the group limit, but they do shift the list: if entry 2
    // is no table, entry 3 becomes the second group added.
    if (!entry.IsTable()) continue;
    // Counts the groups of this call only; groups the system already held do not use up the limit.
    if (loaded >= kMaxFileGroups) {
      LOG_WARNING("Particle system " << name_ << " has more than " << kMaxFileGroups
                                     << " groups; the rest are left out");
      break;
    }
    // Every group's array is allocated at load; a file cannot ask for more than the budget,
    // and a group is cut to what is left before it allocates anything.
    const int32_t left = static_cast<int32_t>(std::max<int64_t>(0, kMaxFileParticles - particles));
    // The request is first cut to the limit of a single group, so exceeding that limit alone does
    // not bring up the message about the file's budget.
    if (std::min(script::GetInt(entry, "MaxC", 100), PartGroup::kMaxCapacity) > left)
      LOG_WARNING("Particle system " << name_ << " asks for more than " << kMaxFileParticles << " particles; group "
                                     << i << " keeps " << left);
    auto group = std::make_unique<PartGroup>(this);
    group->Load(entry, left);
    // Adds the capacity the group really got, not the one the file asked for.
    particles += group->GetMaxC();
    groups_.push_back(std::move(group));
    ++loaded;
  }
}

bool Part2D::Save(const std::string& path) {
  WriteLua out;
  if (!out.Open(path)) return false;
  // Only a file that opened renames the system: the cache recognises its copies by name.
  name_ = path;
  out.BeginTable("Part2D");
  for (const std::unique_ptr<PartGroup>& group : groups_) group->Save(out);
  out.EndTable(false);
  // The name has already changed by now, so a false result from Close leaves the system renamed.
  return out.Close();
}

// Meant for a freshly made group: forces and colours are added to those already there, so a second
// load would double them. Missing fields take the defaults given here, which are not all those of
// a new group: lockRect_ starts as true but becomes false when the file does not mention it.
bool PartGroup::Load(const luakit::Object& table, int32_t maxCapacity) {
  const int32_t capacity = std::min(script::GetInt(table, "MaxC", 100), maxCapacity);
  additive_ = script::GetBool(table, "Additive", false);
  lockRect_ = script::GetBool(table, "LockRect", false);
  lockSize_ = script::GetBool(table, "LockSize", false);
  renderDebug_ = script::GetBool(table, "RenderDebug", false);
  fuzzyBirth_ = script::GetVec2(table, "FuzzyBirth", math::Vec2());
  sizeFromMin_ = script::GetVec2(table, "SizeFromMin", math::Vec2());
  sizeFromMax_ = script::GetVec2(table, "SizeFromMax", math::Vec2());
  sizeToMin_ = script::GetVec2(table, "SizeToMin", math::Vec2(0.1f, 0.01f));
  sizeToMax_ = script::GetVec2(table, "SizeToMax", math::Vec2(0.1f, 0.01f));
  lifespan_ = script::GetVec2(table, "Lifespan", math::Vec2(0.4f, 1.0f));
  minSpeed_ = script::GetVec2(table, "MinSpeed", math::Vec2());
  maxSpeed_ = script::GetVec2(table, "MaxSpeed", math::Vec2(0.1f, 0.01f));
  minSpeedMag_ = script::GetFloat(table, "MinSpeedMag", -1.0f);
  stretchSpeed_ = script::GetFloat(table, "StretchSpeed", 0.0f);
  genRate_ = script::GetFloat(table, "GenRate", 1.0f / 60.0f);
  isSecondary_ = script::GetBool(table, "IsSecondary", false);
  triggerIndex_ = script::GetInt(table, "TriggerIndex", -1);
  SetImage(script::GetString(table, "Image", ""));

  const luakit::Object forces = script::GetField(table, "Forces");
  if (forces.IsTable()) {
    const int32_t n = forces.GetCount();
    for (int32_t i = 1; i <= n; ++i) LoadForce(forces.GetByIndex(i));
  }
  const luakit::Object colours = script::GetField(table, "Color");
  if (colours.IsTable()) {
    const int32_t n = colours.GetCount();
    // The clamp keeps a negative count from turning into a huge unsigned size.
    colors_.reserve(colors_.size() + static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 1; i <= n; ++i)
      colors_.push_back(script::ObjectToVec4(colours.GetByIndex(i), math::Vec4(1, 1, 1, 1)));
  }
  // When no death action comes back, the one already set is kept.
  if (std::unique_ptr<PartDie> die = PartDie::Load(script::GetField(table, "PartDie"), owner_)) die_ = std::move(die);
  // The ramp is derived from colors_, so it is rebuilt once, after the last key is in.
  RecalcColors();
  SetMaxC(capacity);
  return true;
}

// The group owns the force from AddForce on, so one that fails to load must be taken out again or
// it would stay in the list half read. The returned pointer is only borrowed.
P2DForce* PartGroup::LoadForce(const luakit::Object& table) {
  if (!table.IsTable()) return nullptr;
  P2DForce* force = AddForce(script::GetString(table, "Type", "Linear"));
  if (!force) return nullptr;
  if (!force->Load(table)) {
    RemoveForce(force);
    return nullptr;
  }
  return force;
}

// The keys must match those in PartGroup::Load, since a key it does not find silently becomes a
// default there. Flags go out as 1 and 0; Lua itself treats 0 as true, so they have to be read as
// numbers, not by plain truth.
void PartGroup::Save(WriteLua& out) const {
  out.BeginTable("");
  out.WriteString("Image", image_);
  // This is the capacity after any cut, so saving a group that was limited at load makes the lower
  // number permanent.
  out.WriteInt("MaxC", maxC_);
  out.WriteInt("Additive", additive_ ? 1 : 0);
  out.WriteInt("LockRect", lockRect_ ? 1 : 0);
  out.WriteInt("LockSize", lockSize_ ? 1 : 0);
  out.WriteVec2("FuzzyBirth", fuzzyBirth_);
  out.WriteVec2("SizeFromMin", sizeFromMin_);
  out.WriteVec2("SizeFromMax", sizeFromMax_);
  out.WriteVec2("SizeToMin", sizeToMin_);
  out.WriteVec2("SizeToMax", sizeToMax_);
  out.WriteVec2("Lifespan", lifespan_);
  out.WriteVec2("MinSpeed", minSpeed_);
  out.WriteVec2("MaxSpeed", maxSpeed_);
  out.WriteFloat("StretchSpeed", stretchSpeed_);
  out.WriteFloat("MinSpeedMag", minSpeedMag_);
  out.WriteFloat("GenRate", genRate_);
  out.WriteInt("IsSecondary", isSecondary_ ? 1 : 0);
  out.WriteInt("TriggerIndex", triggerIndex_);
  // Written only when set, so that files without debug shapes or forces keep their usual form.
  if (renderDebug_) out.WriteInt("RenderDebug", 1);
  if (!colors_.empty()) {
    out.BeginTable("Color");
    for (const math::Vec4& c : colors_)
      out.PrintIndented("{ %s, %s, %s, %s }, ", WriteLua::FormatNumber(c.x).c_str(),
                        WriteLua::FormatNumber(c.y).c_str(), WriteLua::FormatNumber(c.z).c_str(),
                        WriteLua::FormatNumber(c.w).c_str());
    out.EndTable(true);
  }
  if (die_) {
    out.BeginTable("PartDie");
    out.WriteString("Type", die_->TypeName());
    out.WriteInt("Group", die_->group);
    // Held in hundredths and written as a fraction: 25 becomes 0.25.
    out.WriteFloat("Probability", static_cast<float>(die_->probability) * 0.01f);
    out.EndTable(true);
  }
  if (!forces_.empty()) {
    out.BeginTable("Forces");
    for (const std::unique_ptr<P2DForce>& force : forces_) {
      out.BeginTable("");
      // Load picks the kind of force by this name before the force reads its own fields, so it has
      // to be a name that AddForce accepts.
      out.WriteString("Type", force->TypeName());
      force->Save(out);
      out.EndTable(true);
    }
    out.EndTable(true);
  }
  out.EndTable(true);
}

}  // namespace part2d
