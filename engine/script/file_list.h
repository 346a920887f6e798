// Disk directory listings by wildcard pattern, for code and for scripts ("FileList", SearchDir).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace luakit {
class State;
}

namespace script {

class FileList {
 public:
  // Attribute bits of an entry.
  enum Flags : uint32_t {
    kDirectory = 1,
    kHidden = 2,    // a name beginning with '.' (other than "." and "..")
    kSystem = 4,    // never set on this platform
    kReadOnly = 8,  // no write permission bit at all
    kArchive = 16,  // regular files
  };

  struct Entry {
    std::string path;  // the pattern's folder part followed by the found name
    uint32_t flags = 0;
  };

  // Appends the disk entries matching pattern ('*' and '?', letter case
  // ignored, "name.*" also matching "name"), sorted by name within this call.
  // A pattern that matches nothing leaves the list as it was.
  void Build(const std::string& pattern);
  // The same for a pattern a script gives: only a folder of the game folder (the working folder)
  // is listed, opened from it down and never through a link that leads out; a pattern naming
  // any other folder lists nothing, with one log line.
  void BuildInGameFolder(const std::string& pattern);
  int32_t GetFileC() const { return static_cast<int32_t>(entries_.size()); }
  // Positions are 0-based; out of range gives "" or false.
  std::string GetFileName(int32_t i) const;
  std::string GetBaseFileName(int32_t i) const;
  std::string GetExtension(int32_t i) const;
  bool IsDirectory(int32_t i) const { return HasFlag(i, kDirectory); }
  bool IsHidden(int32_t i) const { return HasFlag(i, kHidden); }
  bool IsSystem(int32_t i) const { return HasFlag(i, kSystem); }
  bool IsArchive(int32_t i) const { return HasFlag(i, kArchive); }
  bool IsReadOnly(int32_t i) const { return HasFlag(i, kReadOnly); }
  void Reset() { entries_.clear(); }
  // Orders entries by the first decimal number in their paths; entries
  // without a digit go last. Ties keep their order.
  void SortNumber();

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  void Append(const std::string& pattern, bool gameFolderOnly);
  bool InRange(int32_t i) const { return i >= 0 && i < GetFileC(); }
  bool HasFlag(int32_t i, uint32_t flag) const { return InRange(i) && (entries_[static_cast<size_t>(i)].flags & flag); }

  std::vector<Entry> entries_;
};

// Case-insensitive wildcard match of a file name the way the engine's
// patterns work: '*' any run, '?' one character, "x.*" also matching "x".
bool MatchFilePattern(const std::string& name, const std::string& pattern);

// A new list built from a script's pattern (BuildInGameFolder), kept in a process-wide registry
// until exit.
FileList* SearchDir(const std::string& pattern);

// Registers the class "FileList" and the global SearchDir on a script state.
void RegisterFileList(luakit::State* state);

}  // namespace script
