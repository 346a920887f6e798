// Data tables: a loaded data file and a case-insensitive name index over one of its arrays.
#include "engine/script/state_holder.h"

#include <memory>

#include "engine/core/base/log/log.h"
#include "engine/script/table_readers.h"

namespace script {

StateHolder::StateHolder() = default;

StateHolder::~StateHolder() {
  // The state goes first, as its objects are not needed by the index.
  state_.reset();
}

void StateHolder::Load(std::string_view fileName) {
  // A second load replaces the state; the index then describes the old
  // file and is left to the caller (no owner loads twice).
  // Tables are data: they run without the libraries that reach the system,
  // under the step and memory limits of data files.
  state_ = CreateDataState();
  if (!state_ || !LoadScriptFile(state_.get(), fileName)) {
    LOG_ERROR("Unable to load Script from " << fileName << "!");
    state_.reset();
  }
}

void StateHolder::BuildIndex(std::string_view tableName, std::string_view keyName) {
  if (!state_) return;
  tableName_ = tableName;
  keyName_ = keyName;
  const luakit::Object table = state_->GetGlobal(tableName_);
  if (!table.IsTable()) return;
  // The walk stops at the first position past the table's pair count, so an
  // entry after a hole can be left out; say so rather than lose it silently.
  // Nothing runs script code during the walk, so the pair count cannot change
  // and is taken once (counting before every step would cost n squared).
  const int32_t count = table.GetCount();
  int32_t last = 0;
  for (int32_t i = 1; i <= count; ++i) {
    last = i;
    const luakit::Object entry = table.GetByIndex(i);
    if (!entry.IsTable()) continue;
    const std::string name = script::GetString(entry, keyName_, "");
    if (name.empty()) continue;
    auto node = std::make_unique<NodeData>();
    node->index = i;
    node->name = name;
    if (index_.Add(name, node.get())) node.release();
  }
  // Any table entry at an integer position beyond the walk is not indexed.
  int32_t skipped = 0;
  table.ForEach([&](const luakit::Object& key, const luakit::Object& value) {
    if (key.IsNumber() && key.GetNumber() > last && value.IsTable()) ++skipped;
    return true;
  });
  if (skipped > 0) {
    LOG_WARNING("Table " << tableName_ << " has " << skipped
                         << " entries after a gap in its positions; they are not indexed");
  }
}

int32_t StateHolder::FindIndex(std::string_view name) const {
  const NodeData* node = index_.Find(name);
  return node ? node->index : -1;
}

luakit::Object StateHolder::GetGlobal(std::string_view name) const {
  if (!state_) {
    LOG_WARNING("Unable to find Object " << name << " : Invalid script file");
    return luakit::Object();
  }
  return state_->GetGlobal(name);
}

luakit::Object StateHolder::GetEntry(std::string_view name) const {
  if (!state_) {
    LOG_WARNING("Unable to find Object " << name << " : Invalid script file");
    return luakit::Object();
  }
  const int32_t i = FindIndex(name);
  if (i < 0) {
    LOG_WARNING("Unable to find Object " << name << " :  cannot find object ");
    return luakit::Object();
  }
  const luakit::Object table = state_->GetGlobal(tableName_);
  if (!table.IsTable()) {
    LOG_WARNING("Unable to find Object " << name << " :  Invalid Script Table : " << tableName_);
    return luakit::Object();
  }
  luakit::Object entry = table.GetByIndex(i);
  if (!entry.IsTable()) {
    LOG_WARNING("Unable to find Object " << name << " :  Invalid table entry");
    return luakit::Object();
  }
  return entry;
}

std::string StateHolder::GetString(std::string_view tableName, std::string_view key, const std::string& def) const {
  const luakit::Object table = GetGlobal(tableName);
  if (table.IsEmpty()) return def;
  return script::GetString(table, key, def);
}

bool StateHolder::GetBool(std::string_view tableName, std::string_view key, bool def) const {
  const luakit::Object table = GetGlobal(tableName);
  if (table.IsEmpty()) return def;
  return script::GetBool(table, key, def);
}

}  // namespace script
