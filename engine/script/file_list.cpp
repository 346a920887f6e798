// Directory listings over POSIX directory reads, sorted, with Windows-style wildcards.
#include "engine/script/file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/vfs/beneath.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/scripthelper.h"

namespace script {
namespace {

bool Glob(const char* name, const char* pattern) {
  // Iterative match with one backtrack point: linear in practice, no recursion.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '?' || (*pattern != '*' && *pattern && ToLowerAscii(*pattern) == ToLowerAscii(*name))) {
      ++pattern;
      ++name;
    } else if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// The first decimal number in the path as its digits without leading zeros;
// false when the path holds no digit. Compared by length, then by text, so
// numbers of any size order correctly.
bool FirstNumber(const std::string& path, std::string& digits) {
  size_t i = path.find_first_of("0123456789");
  if (i == std::string::npos) return false;
  size_t end = i;
  while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end]))) ++end;
  while (i + 1 < end && path[i] == '0') ++i;
  digits = path.substr(i, end - i);
  return true;
}

void RefuseFolder(const std::string& pattern) {
  LOG_CONTENT_ERROR("SearchDir: \"" << util::LoggedName(pattern)
                                    << "\" names no folder inside the game folder; nothing listed");
}

std::vector<std::unique_ptr<FileList>>& Registry() {
  static std::vector<std::unique_ptr<FileList>> lists;
  return lists;
}

}  // namespace

bool MatchFilePattern(const std::string& name, const std::string& pattern) {
  if (Glob(name.c_str(), pattern.c_str())) return true;
  const size_t n = pattern.size();
  if (n >= 2 && pattern.compare(n - 2, 2, ".*") == 0) return Glob(name.c_str(), pattern.substr(0, n - 2).c_str());
  return false;
}

void FileList::Build(const std::string& pattern) { Append(pattern, false); }

void FileList::BuildInGameFolder(const std::string& pattern) { Append(pattern, true); }

void FileList::Append(const std::string& pattern, bool gameFolderOnly) {
  const size_t slash = LastPathSeparator(pattern);
  // The folder part that prefixes each found name. A pattern whose only
  // separator is its first character ("/tmp") searches the root folder but
  // gives bare names: the prefix is empty there, not "/".
  const std::string folder = (slash == std::string::npos || slash == 0) ? std::string() : pattern.substr(0, slash + 1);
  const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::string directory = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
  if (gameFolderOnly && (slash == 0 || (directory != "." && !IsGameFolderName(directory)))) {
    RefuseFolder(pattern);
    return;
  }
  if (directory != ".") {
    // Content folders may be named in any letter case and with '\'.
    directory = vfs::FileSystem::Instance().ResolveDiskPath(directory);
    if (directory.empty()) return;
  }
  if (namePattern.empty()) return;

  // The folder is opened once and read from that descriptor; for a script, from the game folder
  // down, never through a link that leads out of it.
  const int fd = gameFolderOnly ? vfs::OpenBeneathWorkingFolder(directory, O_RDONLY | O_DIRECTORY | O_NONBLOCK)
                                : ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (gameFolderOnly && errno == EXDEV) RefuseFolder(pattern);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  std::vector<Entry> found;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (!MatchFilePattern(name, namePattern)) continue;
    Entry entry;
    entry.path = folder + name;
    struct stat info;
    if (::fstatat(::dirfd(dir), name.c_str(), &info, 0) == 0) {
      if (S_ISDIR(info.st_mode)) entry.flags |= kDirectory;
      if (S_ISREG(info.st_mode)) entry.flags |= kArchive;
      if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) entry.flags |= kReadOnly;
    }
    if (name[0] == '.' && name != "." && name != "..") entry.flags |= kHidden;
    found.push_back(std::move(entry));
  }
  closedir(dir);

  // The disk returns names in no particular order; sort them, ignoring letter
  // case first so the order matches what players see elsewhere.
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    if (LessIgnoreCase(a.path, b.path)) return true;
    if (LessIgnoreCase(b.path, a.path)) return false;
    return a.path < b.path;
  });
  for (Entry& entry : found) entries_.push_back(std::move(entry));
}

std::string FileList::GetFileName(int32_t i) const {
  return InRange(i) ? entries_[static_cast<size_t>(i)].path : std::string();
}

std::string FileList::GetBaseFileName(int32_t i) const {
  if (!InRange(i)) return std::string();
  const std::string& s = entries_[static_cast<size_t>(i)].path;
  const size_t slash = LastPathSeparator(s);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = s.rfind('.');
  const size_t end = dot == std::string::npos ? s.size() : dot;
  if (end < start) return s.substr(start);
  return s.substr(start, end - start);
}

std::string FileList::GetExtension(int32_t i) const {
  if (!InRange(i)) return std::string();
  const std::string& s = entries_[static_cast<size_t>(i)].path;
  const size_t dot = s.rfind('.');
  return dot == std::string::npos ? s : s.substr(dot + 1);
}

void FileList::SortNumber() {
  struct Keyed {
    bool hasNumber;
    std::string digits;
    Entry entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries_.size());
  for (Entry& entry : entries_) {
    Keyed k;
    k.hasNumber = FirstNumber(entry.path, k.digits);
    k.entry = std::move(entry);
    keyed.push_back(std::move(k));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.hasNumber != b.hasNumber) return a.hasNumber;
    if (!a.hasNumber) return false;
    if (a.digits.size() != b.digits.size()) return a.digits.size() < b.digits.size();
    return a.digits < b.digits;
  });
  entries_.clear();
  for (Keyed& k : keyed) entries_.push_back(std::move(k.entry));
}

FileList* SearchDir(const std::string& pattern) {
  auto list = std::make_unique<FileList>();
  list->BuildInGameFolder(pattern);
  Registry().push_back(std::move(list));
  return Registry().back().get();
}

}  // namespace script
