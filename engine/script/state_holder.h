// A data file kept loaded in a script state of its own, with a by-name index over one array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/base/named_set/named_set.h"
#include "engine/script/scripthelper.h"

namespace script {

class StateHolder {
 public:
  struct NodeData {
    int32_t index = 0;  // 1-based position of the entry in the array
    std::string name;   // as the file spells it
  };

  StateHolder();
  ~StateHolder();
  StateHolder(const StateHolder&) = delete;
  StateHolder& operator=(const StateHolder&) = delete;

  // Creates the state and runs the file in it; without success there is no state.
  void Load(std::string_view fileName);
  // Indexes each table entry of the global array tableName by its keyName field.
  void BuildIndex(std::string_view tableName, std::string_view keyName);
  // The 1-based position of the entry of that name, or -1. Never logs.
  int32_t FindIndex(std::string_view name) const;

  luakit::Object GetGlobal(std::string_view name) const;
  luakit::Object GetEntry(std::string_view name) const;
  std::string GetString(std::string_view tableName, std::string_view key, const std::string& def) const;
  bool GetBool(std::string_view tableName, std::string_view key, bool def) const;

  luakit::State* GetState() const { return state_.get(); }
  const std::string& TableName() const { return tableName_; }
  const std::string& KeyName() const { return keyName_; }

 private:
  StatePtr state_;
  num::NamedSet<NodeData> index_{true, true};
  std::string tableName_;
  std::string keyName_;
};

}  // namespace script
