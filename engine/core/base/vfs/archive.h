// The packed content archive ("CRAD" version 1): reading entries and writing archives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/named_set/named_set.h"

namespace util {
class FileData;
class FileIO;
}  // namespace util

namespace vfs {

// Every tunable of the format in one place.
namespace archive_format {
constexpr char kMagic[4] = {'C', 'R', 'A', 'D'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderSize = 36;
constexpr uint32_t kRecordSize = 276;
constexpr uint32_t kNameSize = 256;  // zero-terminated, so at most 255 characters
constexpr uint32_t kMaxNameLength = kNameSize - 1;
constexpr uint32_t kFlagDeflated = 1;          // stored bytes are a zlib stream
constexpr uint32_t kFlagStored = 2;            // stored bytes are the content itself
constexpr uint32_t kCacheLimit = 16384;        // larger entries are read anew at every use
constexpr double kKeepCompressedBelow = 0.95;  // compress only when that saves 5 %
constexpr int kCompressionLevel = 9;
// Deflate never shrinks data by more than about 1032:1; anything claiming
// more is corrupt and must not make us allocate for it.
constexpr uint64_t kMaxInflateRatio = 1032;
}  // namespace archive_format

class Archive {
 public:
  // One entry of the directory. The record's reserved field is not kept:
  // the data lives in `data` while `inMemory`.
  struct FileEntry {
    std::string name;
    uint32_t offset = 0;
    uint32_t storedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t flags = 0;  // 0: added from disk and not saved yet
    bool inMemory = false;
    std::vector<uint8_t> data;
    int source = -1;  // which loaded file the offset refers to
  };

  Archive();
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Adds the directory of an archive file. Entries already present (by name
  // hash, any letter case) keep their first record. The whole file is
  // checked first: a damaged archive adds nothing.
  bool LoadArchive(const std::string& path);
  // Writes every entry into a new archive file (entries sorted by name, so
  // the same content always gives the same bytes). The file is written
  // beside `path`, forced to disk and renamed over it, so a failed save
  // leaves the old file whole and a mounted archive at that path stays
  // readable until then; afterwards the entries refer to the new file.
  bool SaveArchive(const std::string& path);
  // Adds the disk file `path` under its directory/file name.
  bool AddFile(const std::string& path);
  // Adds the disk file `diskPath` under `entryName` (the packer's form).
  bool AddFile(const std::string& diskPath, const std::string& entryName);
  bool FileExists(std::string_view name) const;

  // Copies the entry's content into `out`; false when there is no such entry
  // or its data cannot be read.
  bool CopyOut(uint32_t key, util::FileData& out);
  // Appends the names under `directory` (and with `extension` unless empty),
  // sorted by name; returns how many.
  size_t ListFiles(std::vector<std::string>& out, std::string_view directory, std::string_view extension) const;
  // Brings the entry's data into memory; false (with a log line) when the
  // stored bytes are unreadable or do not inflate to the recorded size.
  bool FetchEntryData(FileEntry& entry);

  const num::NamedSet<FileEntry>& Entries() const { return entries_; }
  const FileEntry* FindEntry(std::string_view name) const { return entries_.Find(name); }
  // Entries sorted by name (the order of saving and listing).
  std::vector<const FileEntry*> SortedEntries() const;
  const std::string& Name() const { return name_; }

 private:
  num::NamedSet<FileEntry> entries_{true, true};
  std::string name_;
  std::vector<std::unique_ptr<util::FileIO>> sources_;
};

}  // namespace vfs
