// The packed content archive ("CRAD" version 1): reading entries and writing archives.
#include "engine/core/base/vfs/archive.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "engine/core/base/vfs/atomic_file.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"

namespace vfs {

using namespace archive_format;

namespace {

// Assembles the value byte by byte, lowest first, so the file reads the same on any host byte
// order and at any alignment: 01 02 00 00 gives 1 + 2 * 256 = 513.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The fields stand in file order: four magic bytes, then eight 32-bit numbers at offsets 4 to 32,
// 36 bytes in all. DecodeHeader and EncodeHeader spell out the same offsets and must change
// together.
struct Header {
  uint8_t magic[4];
  uint32_t version, entryCount, directoryOffset, directoryPackedSize, directorySize, dataOffset, dataSize,
      uncompressedTotal;
};

Header DecodeHeader(const uint8_t* p) {
  Header h;
  std::memcpy(h.magic, p, 4);
  h.version = GetU32(p + 4);
  h.entryCount = GetU32(p + 8);
  h.directoryOffset = GetU32(p + 12);
  h.directoryPackedSize = GetU32(p + 16);
  h.directorySize = GetU32(p + 20);
  h.dataOffset = GetU32(p + 24);
  h.dataSize = GetU32(p + 28);
  h.uncompressedTotal = GetU32(p + 32);
  return h;
}

void EncodeHeader(uint8_t* p, const Header& h) {
  std::memcpy(p, h.magic, 4);
  PutU32(p + 4, h.version);
  PutU32(p + 8, h.entryCount);
  PutU32(p + 12, h.directoryOffset);
  PutU32(p + 16, h.directoryPackedSize);
  PutU32(p + 20, h.directorySize);
  PutU32(p + 24, h.dataOffset);
  PutU32(p + 28, h.dataSize);
  PutU32(p + 32, h.uncompressedTotal);
}

// Inflates exactly `expected` bytes; anything else (corrupt stream, too
// short, too long) is a failure.
bool InflateExact(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t expected) {
  uLongf length = static_cast<uLongf>(expected);
  // zlib wants a valid pointer even for an empty output.
  uint8_t dummy = 0;
  // length goes in as the room available and comes back as the bytes produced. A stream that is
  // too long fails in zlib; one that is too short returns Z_OK but is caught by the length
  // comparison.
  int rc = uncompress(expected ? out : &dummy, &length, packed, static_cast<uLong>(packedSize));
  return rc == Z_OK && length == expected;
}

}  // namespace

Archive::Archive() = default;
Archive::~Archive() = default;

// Adds the file's entries to those already present, so several archives can be loaded one after
// another and the earlier one wins a shared name. Everything is parsed and checked in local
// objects first; a failure at any point leaves sources_, entries_ and name_ as they were.
bool Archive::LoadArchive(const std::string& path) {
  auto stream = std::make_unique<util::FileIO>();
  if (!stream->Open(path, util::kFileRead | util::kFileBinary)) {
    LOG_ERROR("Unable to load archive " << path);
    return false;
  }
  int32_t fileSize = stream->GetSize();
  uint8_t raw[kHeaderSize];
  // The signed comparison also turns away a negative size, before fileSize is widened to an
  // unsigned type below.
  if (fileSize < static_cast<int32_t>(kHeaderSize) || !stream->Read(raw, kHeaderSize)) {
    LOG_ERROR("Unable to load archive " << path << " : truncated header");
    return false;
  }
  Header h = DecodeHeader(raw);
  if (h.version != kVersion) {
    LOG_ERROR("Unable to load archive " << path << " : illegal version number");
    return false;
  }
  if (std::memcmp(h.magic, kMagic, 4) != 0) {
    LOG_ERROR("Unable to load archive " << path << " : illegal magic number");
    return false;
  }

  // Every count, offset and size is checked against the file before use.
  const uint64_t size = static_cast<uint64_t>(fileSize);
  // Widened before multiplying, so a huge entry count can't wrap to a small size. The ratio check
  // below then bounds this number by the packed bytes really in the file, which keeps a damaged
  // count from causing an enormous allocation.
  const uint64_t directoryBytes = static_cast<uint64_t>(h.entryCount) * kRecordSize;
  const char* problem = nullptr;
  if (h.dataOffset != kHeaderSize || h.directoryOffset < kHeaderSize)
    problem = "bad data offset";
  else if (static_cast<uint64_t>(h.directoryOffset) + h.directoryPackedSize > size)
    problem = "directory outside the file";
  else if (h.directorySize != directoryBytes)
    problem = "bad directory size";
  else if (directoryBytes > static_cast<uint64_t>(h.directoryPackedSize) * kMaxInflateRatio + kRecordSize)
    problem = "bad entry count";
  if (problem) {
    LOG_ERROR("Unable to load archive " << path << " : " << problem);
    return false;
  }

  std::vector<uint8_t> packed(h.directoryPackedSize);
  std::vector<uint8_t> directory(static_cast<size_t>(directoryBytes));
  stream->Seek(h.directoryOffset);
  if (!stream->Read(packed.data(), packed.size()) ||
      !InflateExact(packed.data(), packed.size(), directory.data(), directory.size())) {
    LOG_ERROR("Unable to load archive " << path << " : damaged directory");
    return false;
  }

  // The index this stream will have once it is pushed onto sources_ below; the two must stay in
  // step, as FetchEntryData finds the stream through it.
  const int source = static_cast<int>(sources_.size());
  std::vector<std::unique_ptr<FileEntry>> records;
  records.reserve(h.entryCount);
  for (uint32_t i = 0; i < h.entryCount; ++i) {
    const uint8_t* r = directory.data() + static_cast<size_t>(i) * kRecordSize;
    // The name field has to hold its own terminator. Without one the name stays empty here and the
    // record is refused in the checks that follow.
    const void* zero = std::memchr(r, 0, kNameSize);
    auto e = std::make_unique<FileEntry>();
    if (zero) e->name.assign(reinterpret_cast<const char*>(r), static_cast<const uint8_t*>(zero) - r);
    // Record layout after the name field: offset at 256, stored size at 260, uncompressed size at
    // 268, flags at 272. Bytes 264 to 267 are skipped. SaveArchive writes the same positions.
    e->offset = GetU32(r + 256);
    e->storedSize = GetU32(r + 260);
    e->uncompressedSize = GetU32(r + 268);
    e->flags = GetU32(r + 272);
    e->source = source;
    // Summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and pass
    // the bounds check.
    const uint64_t end = static_cast<uint64_t>(e->offset) + e->storedSize;
    if (!zero)
      problem = "entry name without end";
    else if (e->offset < kHeaderSize || end > h.directoryOffset)
      problem = "entry outside the data";
    else if (e->flags == kFlagStored && e->storedSize != e->uncompressedSize)
      problem = "bad stored entry size";
    else if (e->flags == kFlagDeflated &&
             e->uncompressedSize > static_cast<uint64_t>(e->storedSize) * kMaxInflateRatio + 64)
      problem = "bad packed entry size";
    else if (e->flags != kFlagStored && e->flags != kFlagDeflated)
      problem = "bad entry flags";
    else if (e->uncompressedSize > static_cast<uint32_t>(INT32_MAX))
      problem = "entry too large";
    // One bad record rejects the whole archive; the records built so far are freed with the
    // vector.
    if (problem) {
      LOG_ERROR("Unable to load archive " << path << " : " << problem << " (entry " << i << ")");
      return false;
    }
    records.push_back(std::move(e));
  }

  // Nothing below this point reports failure, so the archive's state changes only once every
  // record has passed.
  sources_.push_back(std::move(stream));
  name_ = path;
  for (auto& e : records) {
    if (entries_.Find(e->name)) continue;  // the first record of a name wins
    const std::string& entryName = e->name;
    entries_.Add(entryName, e.get());
    // Given up only after Add has returned, so the entry still has an owner if Add throws. Skipped
    // duplicates stay with records and are freed with it.
    e.release();
  }
  return true;
}

// Makes entry.data hold the uncompressed bytes, reading them from the entry's source stream unless
// they are in memory already. The entry is changed only on success, so a failed read can be tried
// again.
bool Archive::FetchEntryData(FileEntry& entry) {
  if (entry.inMemory) return true;
  util::FileIO* stream =
      entry.source >= 0 && entry.source < static_cast<int>(sources_.size()) ? sources_[entry.source].get() : nullptr;
  bool ok = stream != nullptr && stream->IsOpen();
  std::vector<uint8_t> data(entry.uncompressedSize);
  if (ok) {
    stream->Seek(entry.offset);
    if (entry.flags & kFlagDeflated) {
      std::vector<uint8_t> packed(entry.storedSize);
      ok = stream->Read(packed.data(), packed.size()) &&
           InflateExact(packed.data(), packed.size(), data.data(), data.size());
    } else {
      // No size conversion is needed here: LoadArchive accepts a stored entry only when its stored
      // and uncompressed sizes are equal, and SaveArchive writes them so.
      ok = stream->Read(data.data(), data.size());
    }
  }
  if (!ok) {
    LOG_ERROR("Unable to read " << entry.name << " from archive " << name_);
    return false;
  }
  entry.data = std::move(data);
  entry.inMemory = true;
  return true;
}

// An unknown key returns before out is touched, while a failed read leaves out freed. The caller
// gets its own copy, so dropping the cached bytes afterwards doesn't affect it.
bool Archive::CopyOut(uint32_t key, util::FileData& out) {
  FileEntry* entry = entries_.FindKey(key);
  if (!entry) return false;
  out.Free();
  if (!FetchEntryData(*entry)) return false;
  uint8_t* copy = out.Allocate(static_cast<int32_t>(entry->data.size()));
  if (!entry->data.empty()) std::memcpy(copy, entry->data.data(), entry->data.size());
  // Big media are read anew at every use rather than kept twice. Entries that
  // exist only in memory (added, not saved) have nowhere to be read from.
  if (entry->uncompressedSize > kCacheLimit && entry->flags != 0) {
    // clear() alone would keep the capacity allocated; shrink_to_fit asks for the memory back.
    // inMemory must fall with the data, or the next fetch would hand out an empty entry as if it
    // were complete.
    entry->data.clear();
    entry->data.shrink_to_fit();
    entry->inMemory = false;
  }
  return true;
}

bool Archive::FileExists(std::string_view name) const {
  return entries_.Find(FileSystem::NormalizeName(name)) != nullptr;
}

// Appends to out without clearing it and returns how many names were added. Only files directly in
// the directory match: for "ui/icons/a.png" the directory part is "ui/icons", so a listing of "ui"
// leaves it out. An empty directory means the top level, an empty extension means any.
size_t Archive::ListFiles(std::vector<std::string>& out, std::string_view directory, std::string_view extension) const {
  size_t count = 0;
  for (const FileEntry* e : SortedEntries()) {
    std::string_view name = e->name;
    if (name.size() <= directory.size()) continue;
    size_t sep = LastPathSeparator(name);
    std::string_view dirPart = (sep == std::string_view::npos || sep == 0) ? std::string_view() : name.substr(0, sep);
    size_t dot = name.rfind('.');
    std::string_view extPart = (dot == std::string_view::npos || dot == 0) ? std::string_view() : name.substr(dot + 1);
    if (!EqualsIgnoreCase(dirPart, directory)) continue;
    if (!extension.empty() && !EqualsIgnoreCase(extPart, extension)) continue;
    out.emplace_back(name);
    ++count;
  }
  return count;
}

// Sorting by name makes listings and saved archives independent of the table's own iteration
// order. The pointers are borrowed and hold only while the entries stay in the table.
std::vector<const Archive::FileEntry*> Archive::SortedEntries() const {
  std::vector<const FileEntry*> sorted;
  sorted.reserve(entries_.Count());
  for (const auto& kv : entries_)
    if (kv.second) sorted.push_back(kv.second);
  std::sort(sorted.begin(), sorted.end(), [](const FileEntry* a, const FileEntry* b) { return a->name < b->name; });
  return sorted;
}

bool Archive::AddFile(const std::string& path) { return AddFile(path, FileSystem::NormalizeName(path)); }

// Reads the whole file into memory at once; it reaches an archive file only through SaveArchive. A
// name already taken returns false without a log line. entryName is stored as given, whereas
// FileExists normalizes what it looks up, so pass a normalized name.
bool Archive::AddFile(const std::string& diskPath, const std::string& entryName) {
  if (entries_.Find(entryName)) return false;
  // A longer name would be cut in the file record and found under another key.
  if (entryName.size() > kMaxNameLength) {
    LOG_ERROR("Unable to add file " << diskPath << " : name longer than " << kMaxNameLength << " characters");
    return false;
  }
  util::FileIO file;
  // A size of -1 stands for both a failed open and, below, a failed read, so that one check
  // reports either.
  int32_t size = file.Open(diskPath, util::kFileRead | util::kFileBinary) ? file.GetSize() : -1;
  auto entry = std::make_unique<FileEntry>();
  if (size >= 0) {
    entry->data.resize(static_cast<size_t>(size));
    if (!file.Read(entry->data.data(), entry->data.size())) size = -1;
  }
  if (size < 0) {
    LOG_ERROR("Unable to load file " << diskPath);
    return false;
  }
  entry->name = entryName;
  entry->uncompressedSize = static_cast<uint32_t>(size);
  entry->inMemory = true;
  entries_.Add(entryName, entry.release());
  return true;
}

// Writes a provisional header, the entries in name order, the packed directory, and then the final
// header over the first. The entries' own offsets and sources stay untouched until Commit
// succeeds, because a failed save must leave them pointing at the files they came from.
bool Archive::SaveArchive(const std::string& path) {
  if (entries_.Empty()) {
    LOG_ERROR("Can't save an empty archive to file " << path);
    return false;
  }
  // Written beside the target and renamed over it: a failed save leaves the
  // old file whole, and a mounted archive at `path` keeps reading its own bytes.
  AtomicFile out;
  if (!out.Open(path)) {
    LOG_ERROR("Unable to save archive " << path);
    return false;
  }
  std::vector<FileEntry*> order;
  // The const is cast away because fetching fills the entries' data and a successful save rewrites
  // their positions.
  for (const FileEntry* e : SortedEntries()) order.push_back(const_cast<FileEntry*>(e));

  Header h{};
  std::memcpy(h.magic, kMagic, 4);
  h.version = kVersion;
  h.entryCount = static_cast<uint32_t>(order.size());
  h.dataOffset = kHeaderSize;
  uint8_t raw[kHeaderSize];
  // Holds the header's place so that the data starts at kHeaderSize; the directory fields are
  // still 0 and are filled in at the end.
  EncodeHeader(raw, h);
  bool ok = out.Write(raw, kHeaderSize);

  // Where each entry landed in the new file, parallel to order. It is kept apart from the entries
  // until the save is certain.
  struct Placed {
    uint32_t offset, storedSize, flags;
  };
  std::vector<Placed> placed;
  placed.reserve(order.size());
  // 64 bits wide so that passing 4 GB shows up as a large number instead of wrapping. The check
  // after each entry stops the loop, so the 32-bit cast of the next offset loses nothing.
  uint64_t running = kHeaderSize;
  uint64_t total = 0;
  std::vector<uint8_t> packed;
  for (FileEntry* e : order) {
    if (!ok) break;
    // Entries read from a file are fetched now, while their source is open;
    // the ones that should not stay cached are dropped again afterwards.
    const bool wasInMemory = e->inMemory;
    if (!FetchEntryData(*e)) {
      ok = false;
      break;
    }
    const std::vector<uint8_t>& data = e->data;
    // compressBound gives the worst-case size, so compress2 can't run out of room; the call then
    // replaces packedSize with the real one.
    uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
    packed.resize(packedSize);
    int rc = compress2(packed.data(), &packedSize, data.data(), static_cast<uLong>(data.size()), kCompressionLevel);
    Placed p{};
    p.offset = static_cast<uint32_t>(running);
    // Compression is kept only when it saves enough. An empty entry is always stored: its zlib
    // stream still has some bytes, and their count is never below 0.
    if (rc == Z_OK && static_cast<double>(packedSize) < static_cast<double>(data.size()) * kKeepCompressedBelow) {
      p.flags = kFlagDeflated;
      p.storedSize = static_cast<uint32_t>(packedSize);
      ok = out.Write(packed.data(), packedSize);
    } else {
      p.flags = kFlagStored;
      p.storedSize = static_cast<uint32_t>(data.size());
      ok = out.Write(data.data(), data.size());
    }
    if (!wasInMemory && e->uncompressedSize > kCacheLimit) {
      e->data.clear();
      e->data.shrink_to_fit();
      e->inMemory = false;
    }
    // The next entry follows directly: after entries of 100 and 50 stored bytes the directory
    // starts at kHeaderSize + 150.
    running += p.storedSize;
    total += e->uncompressedSize;
    if (running > UINT32_MAX) {
      LOG_ERROR("Unable to save archive " << path << " : more than 4 GB of data");
      ok = false;
    }
    placed.push_back(p);
  }

  std::vector<uint8_t> directory;
  uLongf directoryPacked = 0;
  if (ok) {
    directory.assign(order.size() * kRecordSize, 0);  // reserved and name padding stay zero
    for (size_t i = 0; i < order.size(); ++i) {
      uint8_t* r = directory.data() + i * kRecordSize;
      // Copies no terminator; the zero padding supplies it. This relies on names being shorter
      // than the field, which AddFile's length limit and LoadArchive's terminator check are there
      // to keep.
      std::memcpy(r, order[i]->name.data(), order[i]->name.size());
      PutU32(r + 256, placed[i].offset);
      PutU32(r + 260, placed[i].storedSize);
      PutU32(r + 268, order[i]->uncompressedSize);
      PutU32(r + 272, placed[i].flags);
    }
    directoryPacked = compressBound(static_cast<uLong>(directory.size()));
    packed.resize(directoryPacked);
    ok = compress2(packed.data(), &directoryPacked, directory.data(), static_cast<uLong>(directory.size()),
                   kCompressionLevel) == Z_OK &&
         out.Write(packed.data(), directoryPacked);
  }
  if (ok) {
    // After the loop, running is the position just behind the last entry, which is where the
    // directory was written.
    h.directoryOffset = static_cast<uint32_t>(running);
    h.directoryPackedSize = static_cast<uint32_t>(directoryPacked);
    h.directorySize = static_cast<uint32_t>(directory.size());
    h.dataSize = static_cast<uint32_t>(running - kHeaderSize);
    h.uncompressedTotal = static_cast<uint32_t>(total);
    EncodeHeader(raw, h);
    ok = out.WriteAt(0, raw, kHeaderSize);
  }
  // Commit is tried only when every write succeeded; a failed Commit takes the same path as a
  // failed write.
  if (!ok || !out.Commit()) {
    out.Abandon();
    LOG_ERROR("Unable to save archive " << path);
    return false;
  }

  // From now on the entries describe the saved file.
  sources_.clear();
  auto stream = std::make_unique<util::FileIO>();
  const bool reopened = stream->Open(path, util::kFileRead | util::kFileBinary);
  if (!reopened) LOG_ERROR("Unable to load archive " << path);
  // Pushed even when the reopening failed, so that source 0 exists for every entry. Entries still
  // in memory remain usable then, while FetchEntryData reports an error for the others.
  sources_.push_back(std::move(stream));
  for (size_t i = 0; i < order.size(); ++i) {
    FileEntry* e = order[i];
    e->offset = placed[i].offset;
    e->storedSize = placed[i].storedSize;
    e->flags = placed[i].flags;
    e->source = 0;
  }
  name_ = path;
  return true;
}

}  // namespace vfs
