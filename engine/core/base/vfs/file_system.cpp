// The virtual file system: mounted folders, then mounted archives, then the disk.
#include "engine/core/base/vfs/file_system.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <time.h>

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/text/text_util.h"

namespace vfs {

namespace {

bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name as a path below a folder, or empty when it would leave it.
std::string PathBelowFolder(std::string_view name) {
  const std::string path = ToForwardSlashes(name);
  if (path.empty() || path[0] == '/' || FileSystem::HasParentStep(path)) return std::string();
  return path;
}

std::string Canonical(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::string() : canonical.string();
}

}  // namespace

bool FileSystem::HasParentStep(std::string_view name) {
  const std::string path = ToForwardSlashes(name);
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = slash + 1;
  }
  return false;
}

void FileSystem::ConfineToGameFolder(const std::string& gameFolder) {
  gameFolder_ = Canonical(gameFolder.empty() ? std::string(".") : gameFolder);
  if (gameFolder_.empty()) gameFolder_ = "/nonexistent-game-folder";
}

bool FileSystem::LiesInside(const std::string& resolved, const std::string& folder) {
  const std::string file = Canonical(resolved);
  const std::string root = Canonical(folder);
  if (file.empty() || root.empty()) return false;
  if (root == "/") return true;
  return file.size() > root.size() && file.compare(0, root.size(), root) == 0 && file[root.size()] == '/';
}

bool FileSystem::LiesInsideAsWritten(const std::string& path, const std::string& folder) {
  std::error_code ec;
  const std::string file = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) return false;
  const std::string root = std::filesystem::absolute(folder, ec).lexically_normal().string();
  if (ec || root.empty()) return false;
  if (root == "/") return true;
  const size_t n = root.back() == '/' ? root.size() - 1 : root.size();
  return file.size() > n && file.compare(0, n, root, 0, n) == 0 && file[n] == '/';
}

bool FileSystem::MayReadDiskFile(const std::string& path) const {
  // A developer folder's file is its own only where it really lies: its links are the player's.
  for (const std::string& folder : folders_)
    if (LiesInsideAsWritten(path, folder)) return LiesInside(path, folder);
  // The game folder's links are the installer's (fonts linked to the system's, a run folder
  // linked to a build): what lies in it as written is its own, wherever a link leads.
  if (LiesInsideAsWritten(path, gameFolder_) || LiesInside(path, gameFolder_)) return true;
  for (const std::string& folder : folders_)
    if (LiesInside(path, folder)) return true;
  return false;
}

bool FileSystem::RefusedName(std::string_view name) {
  if (!IsConfined()) return false;
  if (HasParentStep(name)) {
    LOG_CONTENT_ERROR("Refused the file name " << util::LoggedName(name)
                                               << ": content names no \"..\" step out of its folder");
    return true;
  }
  const std::string path = ToForwardSlashes(name);
  if (path.empty() || path[0] != '/') return false;
  // An absolute name is a developer's own choice of a file (the editors' file dialogs), which
  // lies in a mounted folder or the game folder.
  const bool inside = MayReadDiskFile(path);
  if (!inside)
    LOG_CONTENT_ERROR("Refused the file name " << util::LoggedName(name) << ": it lies outside the game's folders");
  return !inside;
}

FileSystem& FileSystem::Instance() {
  static FileSystem fs;
  return fs;
}

FileSystem::FileSystem() = default;
FileSystem::~FileSystem() = default;

Archive* FileSystem::MountArchive(const std::string& path) {
  auto archive = std::make_unique<Archive>();
  if (!archive->LoadArchive(path)) return nullptr;
  mounted_.push_back(std::move(archive));
  return mounted_.back().get();
}

bool FileSystem::MountFolder(const std::string& path) {
  if (path.empty() || !IsDirectory(path)) {
    LOG_ERROR("Unable to mount folder " << path << ": no such folder");
    return false;
  }
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folders_.push_back(std::move(folder));
  return true;
}

bool FileSystem::UnmountFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const auto found = std::find(folders_.rbegin(), folders_.rend(), folder);
  if (found == folders_.rend()) return false;
  folders_.erase(std::next(found).base());
  return true;
}

std::string FileSystem::ResolveInFolders(std::string_view name) {
  refused_ = false;
  if (folders_.empty()) return std::string();
  const std::string below = PathBelowFolder(name);
  if (below.empty()) return std::string();
  for (const std::string& folder : folders_) {
    const std::string resolved = ResolveDiskPath(folder == "/" ? folder + below : folder + '/' + below);
    if (resolved.empty() || !IsRegularFile(resolved)) continue;
    // A link in the developer folder that leads out of it is no file of the folder.
    if (IsConfined() && !LiesInside(resolved, folder)) {
      LOG_CONTENT_ERROR("Refused the file " << util::LoggedName(resolved) << ": it leads out of " << folder);
      refused_ = true;
      return std::string();
    }
    return resolved;
  }
  return std::string();
}

std::string FileSystem::NormalizeName(std::string_view path) {
  size_t sep = LastPathSeparator(path);
  if (sep == std::string_view::npos) return std::string(path);
  std::string_view file = path.substr(sep + 1);
  std::string_view rest = path.substr(0, sep);
  size_t sep2 = LastPathSeparator(rest);
  std::string out(sep2 == std::string_view::npos ? rest : rest.substr(sep2 + 1));
  out += '/';
  out += file;
  return out;
}

bool FileSystem::LoadFile(std::string_view name, util::FileData& out, size_t maxBytes) {
  if (name.empty() || RefusedName(name)) return false;
  const std::string n = NormalizeName(name);
  const std::string saved = ResolveInFolders(name);
  if (refused_) return false;
  if (!saved.empty()) {
    if (!ReadDiskFile(saved, name, out, maxBytes)) return false;
    out.name = n;
    return true;
  }
  const uint32_t key = num::HashString(n, true);
  for (auto& archive : mounted_) {
    const Archive::FileEntry* entry = archive->Entries().FindKey(key);
    if (!entry) continue;
    if (entry->uncompressedSize > maxBytes) {
      LOG_ERROR("Refused the file " << n << ": its " << entry->uncompressedSize << " bytes are more than the "
                                    << maxBytes << " it may hold");
      return false;
    }
    if (archive->CopyOut(key, out)) {
      out.name = n;
      return true;
    }
  }
  refused_ = false;
  if (LoadDiskFile(name, out, maxBytes)) return true;
  // A file found and refused has had its line; it is no missing file.
  if (refused_) return false;
  LOG_CONTENT_ERROR("Couldn't find file " << util::LoggedName(n) << " in archives");
  return false;
}

bool FileSystem::LoadDiskFile(std::string_view path, util::FileData& out, size_t maxBytes) {
  const std::string resolved = ResolveDiskPath(path);
  if (resolved.empty()) {
    LOG_CONTENT_ERROR("Unable to load file " << util::LoggedName(path));
    return false;
  }
  if (IsConfined()) {
    if (!MayReadDiskFile(resolved)) {
      LOG_CONTENT_ERROR("Refused the file " << util::LoggedName(path) << ": it leads out of the game's folders");
      refused_ = true;
      return false;
    }
  }
  return ReadDiskFile(resolved, path, out, maxBytes);
}

bool FileSystem::ReadDiskFile(const std::string& resolved, std::string_view path, util::FileData& out,
                              size_t maxBytes) {
  util::FileIO file;
  if (!file.Open(resolved, util::kFileRead | util::kFileBinary | util::kFileContentHints)) {
    if (PathExists(resolved) && !IsRegularFile(resolved))
      LOG_ERROR("Unable to load file " << path << ": it is a folder, a pipe or a device, not a file");
    else
      LOG_ERROR("Unable to load file " << path);
    return false;
  }
  const int32_t size = file.GetSize();
  if (size < 0) {
    LOG_ERROR("Unable to load file " << path << " : size unknown or too large");
    return false;
  }
  // Refused before a byte is read: a sparse file of gigabytes costs nothing to make.
  if (static_cast<size_t>(size) > maxBytes) {
    LOG_ERROR("Refused the file " << path << ": its " << size << " bytes are more than the " << maxBytes
                                  << " it may hold");
    refused_ = true;
    return false;
  }
  uint8_t* buffer = out.Allocate(size);
  if (size > 0 && !file.Read(buffer, static_cast<size_t>(size))) {
    out.Free();
    LOG_ERROR("Unable to load file " << path << " : read failed");
    return false;
  }
  out.name = std::string(path);
  return true;
}

bool FileSystem::FileExists(std::string_view name) {
  if (IsConfined() && HasParentStep(name)) return false;
  if (!ResolveInFolders(name).empty()) return true;
  if (refused_) return false;
  const std::string n = NormalizeName(name);
  for (auto& archive : mounted_) {
    const auto& entries = archive->Entries();
    if (entries.FindKey(num::HashString(n, entries.IgnoreCase()))) return true;
  }
  const std::string resolved = ResolveDiskPath(name);
  if (resolved.empty() || !IsRegularFile(resolved)) return false;
  return !IsConfined() || MayReadDiskFile(resolved);
}

size_t FileSystem::ListFiles(std::vector<std::string>& out, std::string_view directory,
                             std::string_view extension) const {
  size_t count = 0;
  for (const auto& archive : mounted_) count += archive->ListFiles(out, directory, extension);
  return count;
}

namespace {

// The folder's last change as the disk keeps it; zero when it cannot be read.
struct timespec FolderChanged(const std::string& directory) {
  struct stat info;
  if (::stat(directory.empty() ? "." : directory.c_str(), &info) != 0) return timespec{};
  return info.st_mtim;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A folder changed this recently may change again within the same tick of its clock (some disks
// keep whole seconds) and so without a new time: its listing is not trusted for a miss yet. The
// same holds for a time just ahead of the clock, which a disk with a clock of its own may give.
constexpr time_t kSettledSeconds = 2;

}  // namespace

bool FileSystem::Listing::Outdated(const std::string& directory) const {
  return !settled || !SameTime(changed, FolderChanged(directory));
}

const FileSystem::Listing& FileSystem::ReadListing(const std::string& directory) {
  ++listingsRead_;
  const timespec changed = FolderChanged(directory);
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator d(directory.empty() ? "." : directory, ec), end; !ec && d != end;
       d.increment(ec))
    names.push_back(d->path().filename().string());
  // Linux lists in no particular order; sorting makes the choice among names
  // that differ only in case the same on every run.
  std::sort(names.begin(), names.end());
  Listing listing;
  for (const std::string& n : names) listing.names.emplace(ToUpperAscii(n), n);
  listing.changed = changed;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A time well in the future (a clock set ahead, files unpacked with their makers' times) is
  // settled too: a change made now gets the present time, which differs from it.
  const time_t age = now.tv_sec - changed.tv_sec;
  listing.settled = changed.tv_sec != 0 && (age >= kSettledSeconds || age <= -kSettledSeconds);
  return listings_[directory] = std::move(listing);
}

std::string FileSystem::ResolveDiskPath(std::string_view name) {
  const std::string path = ToForwardSlashes(name);
  if (path.empty()) return std::string();
  if (PathExists(path)) return path;

  std::string current = path[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string component = path.substr(start, slash - start);
    start = slash + 1;
    if (component.empty() || component == ".") continue;
    std::string candidate = current.empty() || current.back() == '/' ? current + component : current + '/' + component;
    if (component != ".." && !PathExists(candidate)) {
      const std::string key = ToUpperAscii(component);
      auto known = listings_.find(current);
      const bool fresh = known == listings_.end();
      const Listing* listing = fresh ? &ReadListing(current) : &known->second;
      auto hit = listing->names.find(key);
      // The folder may have changed since it was read; unchanged, its listing answers the miss:
      // a scene naming thousands of missing images in a folder of thousands of files reads it once.
      if (hit == listing->names.end() && !fresh && listing->Outdated(current)) {
        listing = &ReadListing(current);
        hit = listing->names.find(key);
      }
      if (hit == listing->names.end()) return std::string();
      candidate = current.empty() || current.back() == '/' ? current + hit->second : current + '/' + hit->second;
    }
    current = std::move(candidate);
  }
  return current.empty() ? std::string(".") : current;
}

}  // namespace vfs
