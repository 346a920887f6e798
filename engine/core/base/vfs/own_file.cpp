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
    // A file of the path standing where a folder should, or a path longer than the system takes,
    // leaves no room for the file at all: it is missing, not damaged, and nothing is there to keep.
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) return ReadOutcome::Missing;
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

int OpenOwnFileForWriting(const std::string& path, std::string& why, std::string& keptAs, bool keepContent) {
  keptAs.clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    // No following, no waiting for a pipe's reader, no emptying before the kind is known. Every
    // write goes to the end: a file emptied by someone else meanwhile gets no hole of zeros.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    std::string kind;
    if (fd >= 0) {
      struct stat st {};
      if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be written: ") + std::strerror(errno);
        ::close(fd);
        return -1;
      }
      if (S_ISREG(st.st_mode) && st.st_nlink <= 1) {
        if ((!keepContent && ::ftruncate(fd, 0) != 0) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
          why = std::string("cannot be written: ") + std::strerror(errno);
          ::close(fd);
          return -1;
        }
        return fd;
      }
      kind = S_ISREG(st.st_mode) ? "a file another name links to as well" : KindOf(st.st_mode);
      ::close(fd);
    } else {
      const int error = errno;
      struct stat st {};
      if (error == ELOOP) {
        kind = "a link";
      } else if ((error == ENXIO || error == EISDIR || error == ENODEV) && ::lstat(path.c_str(), &st) == 0) {
        kind = KindOf(st.st_mode);
      } else {
        why = std::string("cannot be written: ") + std::strerror(error);
        return -1;
      }
    }
    if (attempt > 0) {
      why = "is " + kind + " again after the first was set aside";
      return -1;
    }
    std::string problem;
    keptAs = SetFileAside(path, problem);
    if (keptAs.empty()) {
      why = "is " + kind + ", not a file of its own, and " + problem;
      return -1;
    }
    why = "was " + kind + ", not a file of its own; kept as " + keptAs;
  }
  return -1;
}

std::string SetFileAside(const std::string& path, std::string& why) {
  struct stat st {};
  for (int n = 1; n <= 9999; ++n) {
    const std::string bad = n == 1 ? path + ".bad" : path + "." + std::to_string(n) + ".bad";
    if (::lstat(bad.c_str(), &st) == 0) continue;
    // Never over another copy, not even one made between the look and the move.
    int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, bad.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) moved = ::rename(path.c_str(), bad.c_str());  // no such promise here
    if (moved == 0) return bad;
    if (errno == EEXIST) continue;
    why = "it cannot be moved to " + bad + " (" + std::strerror(errno) + ")";
    return std::string();
  }
  why = "every name for a set-aside copy is taken";
  return std::string();
}

void NoteSetAside(const std::string& keptAs) { Noted().push_back(keptAs); }

std::vector<std::string> TakeNotedSetAside() { return std::exchange(Noted(), {}); }

}  // namespace vfs
