// The virtual file system: mounted folders, then mounted archives, then the disk.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <time.h>

namespace util {
class FileData;
}

namespace vfs {

class Archive;

class FileSystem {
 public:
  static FileSystem& Instance();

  // A free-standing file system (tests); the engine uses Instance().
  FileSystem();
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Loads and appends an archive; null (and nothing mounted) on failure.
  Archive* MountArchive(const std::string& path);
  // Appends a disk folder searched before every archive, so that a file the
  // game saves there wins over the packed one of the same name on the next
  // start. Names are read below the folder with the disk's rules ('\' and any
  // letter case); an absolute name or one with a ".." component is not looked
  // up there. False (logged, nothing mounted) when the folder does not exist.
  bool MountFolder(const std::string& path);
  // Takes the folder mounted last under that path out of the search again (written as
  // MountFolder took it); false when no such folder is mounted.
  bool UnmountFolder(const std::string& path);
  // Folders in mount order, then archives in mount order (the first that
  // holds a name wins), then the disk. A file larger than maxBytes is refused
  // before it is read (one log line), wherever it lies.
  bool LoadFile(std::string_view name, util::FileData& out, size_t maxBytes = kMaxFileBytes);
  // Reads a disk file whole; the name may use '\' and any letter case.
  bool LoadDiskFile(std::string_view path, util::FileData& out, size_t maxBytes = kMaxFileBytes);

  // The most any content file may hold: the largest sound or image is a few megabytes.
  static constexpr size_t kMaxFileBytes = size_t{256} << 20;
  // The most a script or data file may hold: a data state's whole memory is 64 MiB.
  static constexpr size_t kMaxScriptBytes = size_t{16} << 20;

  // From now on names are content names, read only from inside the game's folders: a name with
  // a ".." component, or one whose file lies outside the game folder (given here) and every
  // mounted folder (an absolute path, a link leading out) is refused with one log line. The
  // running game turns this on; tools and tests that read files anywhere leave it off.
  void ConfineToGameFolder(const std::string& gameFolder);
  bool IsConfined() const { return !gameFolder_.empty(); }
  // Whether a disk path lies inside `folder`, both made canonical: a link leading out is outside.
  static bool LiesInside(const std::string& path, const std::string& folder);
  // Whether a name has a ".." component, with '/' or '\' between components.
  static bool HasParentStep(std::string_view name);
  bool FileExists(std::string_view name);
  // The file a mounted folder holds for the name, searched as LoadFile does;
  // empty when none does.
  std::string ResolveInFolders(std::string_view name);
  // Names from every mounted archive (the disk is not listed).
  size_t ListFiles(std::vector<std::string>& out, std::string_view directory, std::string_view extension) const;

  // The archive form of a path: its last directory and its file name joined
  // by '/' ("data/ui/panel.lua" -> "ui/panel.lua").
  static std::string NormalizeName(std::string_view path);

  // The disk path that a content name stands for: '\' becomes '/', and each
  // component that does not exist as written is matched ignoring letter case
  // against the directory's listing. Empty when nothing matches.
  std::string ResolveDiskPath(std::string_view name);
  // Forgets the cached directory listings (after writing into content folders).
  void ForgetDiskListings() { listings_.clear(); }
  // How many folder listings have been read from the disk (a cached one answers most lookups).
  size_t ListingsRead() const { return listingsRead_; }

  const std::vector<std::unique_ptr<Archive>>& Mounted() const { return mounted_; }
  const std::vector<std::string>& MountedFolders() const { return folders_; }

 private:
  struct Listing {
    // Upper-cased name -> the first real name in sorted order.
    std::unordered_map<std::string, std::string> names;
    timespec changed{};    // the folder's modification time when it was read
    bool settled = false;  // read well away from that time: a later change shows as a new one
    // Whether the folder may have changed since (its time differs, or it was too recent to tell).
    bool Outdated(const std::string& directory) const;
  };
  // Reads the folder's listing and keeps it.
  const Listing& ReadListing(const std::string& directory);
  // Reads a resolved disk path whole; logs under the name it was asked for.
  bool ReadDiskFile(const std::string& resolved, std::string_view name, util::FileData& out, size_t maxBytes);
  // While confined: true, with its log line, for a name content may not use.
  bool RefusedName(std::string_view name);
  // While confined: whether the disk file may be read, as one of the game folder's (its links
  // followed) or of a mounted folder's (only where it really lies).
  bool MayReadDiskFile(const std::string& path) const;
  // Whether a path lies inside `folder` as written, no link followed (both made absolute).
  static bool LiesInsideAsWritten(const std::string& path, const std::string& folder);

  std::string gameFolder_;
  // Set when the last disk read found its file and refused it (too large, leading out).
  bool refused_ = false;

  std::vector<std::string> folders_;
  std::vector<std::unique_ptr<Archive>> mounted_;
  std::unordered_map<std::string, Listing> listings_;
  size_t listingsRead_ = 0;
};

}  // namespace vfs
