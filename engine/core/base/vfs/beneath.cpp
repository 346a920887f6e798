// A walk of openat calls from a folder's descriptor, resolving links the way the kernel would
// but never above the folder it starts from.
#include "engine/core/base/vfs/beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vfs {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one lookup

// Pushes the components of `path` so that the first comes off the back first.
void PushReversed(std::vector<std::string>& todo, std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) todo.push_back(std::move(*part));
}

// The folders walked into below the start; each descriptor closed when the walk ends.
class Trail {
 public:
  explicit Trail(int start) : start_(start) {}
  ~Trail() { Clear(); }
  Trail(const Trail&) = delete;
  Trail& operator=(const Trail&) = delete;
  int Current() const { return folders_.empty() ? start_ : folders_.back(); }
  void Enter(int fd) { folders_.push_back(fd); }
  // False when already at the start: there is nothing to climb back to.
  bool Leave() {
    if (folders_.empty()) return false;
    ::close(folders_.back());
    folders_.pop_back();
    return true;
  }
  void Clear() {
    while (Leave()) {
    }
  }

 private:
  int start_;
  std::vector<int> folders_;
};

int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

int OpenBeneath(int folderFd, const std::string& folderPath, std::string_view name, int flags, mode_t mode) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return Fail(ENOENT);
  if (name.front() == '/') return Fail(EXDEV);
  std::vector<std::string> todo;
  PushReversed(todo, name);
  Trail trail(folderFd);
  int links = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.back());
    todo.pop_back();
    const bool last = todo.empty();
    if (part.empty() || part == ".") {
      if (last) return ::openat(trail.Current(), ".", (flags & ~(O_CREAT | O_EXCL)) | O_CLOEXEC);
      continue;
    }
    if (part == "..") {
      if (!trail.Leave()) return Fail(EXDEV);
      if (last) return ::openat(trail.Current(), ".", (flags & ~(O_CREAT | O_EXCL)) | O_CLOEXEC);
      continue;
    }
    const int fd = last ? ::openat(trail.Current(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                        : ::openat(trail.Current(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      // O_PATH with O_NOFOLLOW opens a link itself rather than failing on it.
      struct stat st {};
      if (!last && (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))) {
        ::close(fd);
      } else {
        if (last) return fd;
        trail.Enter(fd);
        continue;
      }
    }
    const int error = errno;
    if (last && (flags & O_EXCL) && error == EEXIST) return -1;
    // Only a link is walked on; anything else fails as the open did.
    struct stat st {};
    if (::fstatat(trail.Current(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
      return Fail(fd >= 0 ? ENOTDIR : error);
    if (++links > kMaxLinks) return Fail(ELOOP);
    std::string target(4096, '\0');
    const ssize_t length = ::readlinkat(trail.Current(), part.c_str(), target.data(), target.size());
    if (length < 0) {
      // No longer a link: the name is looked at again as it now stands.
      if (errno != EINVAL) return -1;
      todo.push_back(std::move(part));
      continue;
    }
    if (static_cast<size_t>(length) >= target.size()) return Fail(ENAMETOOLONG);
    target.resize(static_cast<size_t>(length));
    if (target.empty()) return Fail(ENOENT);
    if (target.front() == '/') {
      // Absolute: only a place below the folder itself, walked from there.
      if (folderPath.empty() || folderPath.front() != '/') return Fail(EXDEV);
      const size_t n = folderPath.back() == '/' ? folderPath.size() - 1 : folderPath.size();
      if (target.compare(0, n, folderPath, 0, n) != 0 || (target.size() > n && target[n] != '/')) return Fail(EXDEV);
      target.erase(0, n);
      trail.Clear();
      if (target.empty()) target = ".";
    }
    PushReversed(todo, target);
  }
  return Fail(ENOENT);
}

int OpenBeneathWorkingFolder(std::string_view name, int flags, mode_t mode) {
  const int folder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()))
    path.resize(std::char_traits<char>::length(path.c_str()));
  else
    path.clear();
  const int fd = OpenBeneath(folder, path, name, flags, mode);
  const int error = errno;
  ::close(folder);
  errno = error;
  return fd;
}

}  // namespace vfs
