// Replacing a file through a synced temporary file and a rename.
#include "engine/core/base/vfs/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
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
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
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
    ::unlink(temp_.c_str());
    return Fail(Reason("cannot close", temp_));
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    const std::string why = Reason("cannot rename", temp_) + " (over " + path_ + ")";
    ::unlink(temp_.c_str());
    return Fail(why);
  }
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
