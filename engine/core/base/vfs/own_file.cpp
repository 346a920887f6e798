// Plain-file reads and set-aside copies for the files in the player's own folder.
#include "engine/core/base/vfs/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vfs {

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no plain file";
}

std::vector<std::string>& Noted() {
  static std::vector<std::string> noted;
  return noted;
}

}  // namespace

ReadOutcome ReadOwnFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return ReadOutcome::Missing;
    // A socket refuses to open; say what it is rather than the bare error.
    struct stat st {};
    if (error == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      why = "is " + KindOf(st.st_mode) + ", not a file";
      return ReadOutcome::NotAFile;
    }
    why = std::string("cannot be read: ") + std::strerror(error);
    return ReadOutcome::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    ::close(fd);
    return ReadOutcome::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "is " + KindOf(st.st_mode) + ", not a file";
    ::close(fd);
    return ReadOutcome::NotAFile;
  }
  const std::string tooLarge = "is larger than the " + std::to_string(maxBytes >> 20) + " MiB it can be";
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    why = tooLarge;
    ::close(fd);
    return ReadOutcome::TooLarge;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      out.clear();
      return ReadOutcome::Failed;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      why = tooLarge;
      ::close(fd);
      out.clear();
      return ReadOutcome::TooLarge;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::Ok;
}

std::string SetFileAside(const std::string& path, std::string& why) {
  std::string bad = path + ".bad";
  struct stat st {};
  for (int n = 2; ::lstat(bad.c_str(), &st) == 0 && n <= 9999; ++n) bad = path + "." + std::to_string(n) + ".bad";
  if (::lstat(bad.c_str(), &st) == 0) {
    why = "every name for a set-aside copy is taken";
    return std::string();
  }
  if (::rename(path.c_str(), bad.c_str()) != 0) {
    why = "it cannot be moved to " + bad + " (" + std::strerror(errno) + ")";
    return std::string();
  }
  return bad;
}

void NoteSetAside(const std::string& keptAs) { Noted().push_back(keptAs); }

std::vector<std::string> TakeNotedSetAside() { return std::exchange(Noted(), {}); }

}  // namespace vfs
