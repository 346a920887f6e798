// Replacing a file through a synced temporary file and a rename.
#include "engine/core/base/vfs/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/base/log/log.h"

namespace vfs {

namespace {

// Many small appends (a data file line by line) become few system calls.
constexpr size_t kBufferSize = 64 * 1024;

// Taken names skipped before giving up: only stale files of an earlier
// process with the same id stand in the way.
constexpr int kNameAttempts = 100;

std::string Reason(const char* what, const std::string& file) {
  return std::string(what) + " " + file + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The id in "<target>.tmp.<id>.<n>" when name is such a temporary of the target, else 0.
pid_t WriterOf(const std::string& name, const std::string& stem) {
  if (name.compare(0, stem.size(), stem) != 0) return 0;
  size_t at = stem.size();
  long long id = 0;
  const size_t idStart = at;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - idStart < 10) id = id * 10 + (name[at++] - '0');
  if (at == idStart || at >= name.size() || name[at] != '.') return 0;
  const size_t serialStart = ++at;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
  if (at == serialStart || at != name.size() || id <= 0 || id > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(id);
}

// The temporaries this process is writing now. One that bears this process's id and is not among
// them was left by an earlier process that had the same id: in a sandbox with process ids of its
// own every run of the game gets the same one, and a run killed during a save leaves its file there.
struct OwnTemporaries {
  std::mutex mutex;
  std::set<std::string> names;
};

OwnTemporaries& Own() {
  // Never destroyed: a writer may still be open while the program's statics go.
  static OwnTemporaries* own = new OwnTemporaries;
  return *own;
}

void Forget(const std::string& temp) {
  OwnTemporaries& own = Own();
  const std::lock_guard<std::mutex> lock(own.mutex);
  own.names.erase(temp);
}

// A writer killed mid-write leaves its temporary file behind. Those of writers whose process
// has gone are removed, and those with this process's id that it is not writing: a live process
// (even one that only reuses a dead writer's id) may be writing, so its files stay, and only plain
// files go, never links or folders.
void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = FolderOf(path);
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string stem = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const pid_t self = ::getpid();
  int removed = 0;
  const auto removePlainFile = [&removed](const std::string& full) {
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (::unlink(full.c_str()) == 0) ++removed;
  };
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t writer = WriterOf(name, stem);
    if (writer == 0) continue;
    const std::string full = prefix + name;
    if (writer == self) {
      // Held while removing, so that a writer of this process cannot make that name anew between
      // the look and the removal.
      OwnTemporaries& own = Own();
      const std::lock_guard<std::mutex> lock(own.mutex);
      if (!own.names.count(full)) removePlainFile(full);
      continue;
    }
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    removePlainFile(full);
  }
  ::closedir(dir);
  if (removed > 0) LOG_COMMENT("Removed " << removed << " unfinished temporary files of " << path << " left by ended writers");
}

}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(const std::string& path) {
  if (IsOpen()) {
    LOG_ERROR("Unable to write " << path << ": " << path_ << " is still being written by the same writer");
    return false;
  }
  path_ = path;
  temp_.clear();
  error_.clear();
  buffer_.clear();
  flushed_ = 0;
  if (path.empty()) return Fail("no file name given");
  RemoveStaleTemporaries(path);
  // Each writer makes a temporary name of its own and touches no other: two
  // writers of one target (two game instances when the instance lock could
  // not be taken) must never remove or rename each other's half-written file.
  // The process id keeps processes apart, the counter the writers of one
  // process; a name still taken (left by a crash, or anything else standing
  // there) is skipped, never removed or followed.
  static std::atomic<unsigned> serial{0};
  const std::string stem = path + ".tmp." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp_ = stem + std::to_string(serial.fetch_add(1));
    {
      OwnTemporaries& own = Own();
      const std::lock_guard<std::mutex> lock(own.mutex);
      own.names.insert(temp_);
    }
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    const int error = errno;
    Forget(temp_);
    errno = error;
    if (errno != EEXIST) break;
  }
  const std::string why = Reason("cannot create", temp_);
  temp_.clear();
  return Fail(why);
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (!IsOpen()) return false;
  buffer_.append(static_cast<const char*>(data), size);
  return buffer_.size() < kBufferSize || FlushBuffer();
}

bool AtomicFile::FlushBuffer() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return Fail(Reason("cannot write", temp_));
    }
    done += static_cast<size_t>(n);
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool AtomicFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (!IsOpen() || !FlushBuffer()) return false;
  if (offset > flushed_ || size > flushed_ - offset) return Fail("a write at an offset lies beyond the written bytes");
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return Fail(Reason("cannot write", temp_));
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::Commit() {
  if (!IsOpen()) {
    if (error_.empty()) error_ = "no file is open";
    return false;
  }
  if (!FlushBuffer()) return false;
  if (::fsync(fd_) != 0) return Fail(Reason("cannot flush", temp_));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const std::string why = Reason("cannot close", temp_);
    ::unlink(temp_.c_str());
    Forget(temp_);
    return Fail(why);
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    const std::string why = Reason("cannot rename", temp_) + " (over " + path_ + ")";
    ::unlink(temp_.c_str());
    Forget(temp_);
    return Fail(why);
  }
  Forget(temp_);
  // The new content is in place; a folder that cannot be synced only means
  // the rename may not yet be on disk, so it is worth a warning, not a failure.
  const std::string folder = FolderOf(path_);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || (::fsync(dir) != 0 && errno != EINVAL)) {
    const std::string why = Reason("cannot sync the folder", folder);
    LOG_WARNING("Wrote " << path_ << " but " << why);
  }
  if (dir >= 0) ::close(dir);
  return true;
}

void AtomicFile::Abandon() {
  if (!IsOpen()) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  Forget(temp_);
  buffer_.clear();
}

bool AtomicFile::Fail(const std::string& why) {
  error_ = why;
  LOG_ERROR("Unable to write " << path_ << ": " << why);
  Abandon();
  return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* why) {
  AtomicFile file;
  const bool ok = file.Open(path) && file.Write(bytes) && file.Commit();
  if (!ok && why) *why = file.Error();
  return ok;
}

}  // namespace vfs
