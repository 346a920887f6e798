// The virtual file system: mounted folders, then mounted archives, then the disk.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // Folders in mount order, then archives in mount order (the first that
  // holds a name wins), then the disk.
  bool LoadFile(std::string_view name, util::FileData& out);
  // Reads a disk file whole; the name may use '\' and any letter case.
  bool LoadDiskFile(std::string_view path, util::FileData& out);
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

  const std::vector<std::unique_ptr<Archive>>& Mounted() const { return mounted_; }
  const std::vector<std::string>& MountedFolders() const { return folders_; }

 private:
  // Upper-cased name -> the first real name in sorted order.
  using Listing = std::unordered_map<std::string, std::string>;
  const Listing& ReadListing(const std::string& directory, bool refresh);
  // Reads a resolved disk path whole; logs under the name it was asked for.
  bool ReadDiskFile(const std::string& resolved, std::string_view name, util::FileData& out);

  std::vector<std::string> folders_;
  std::vector<std::unique_ptr<Archive>> mounted_;
  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace vfs
