// Plain files over C stdio, loaded file buffers and file-name helpers.
#include "engine/core/base/vfs/file_io.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/base/text/text_util.h"

namespace util {

// Wraps C stdio streams, holds file contents in a memory buffer with a read cursor, and cuts up
// path strings. Open and Adopt both drop any earlier stream first, then set stream_ and isOpen_
// together; the other stream methods test isOpen_ and refuse when nothing is open. FileData pairs
// a buffer with a flag saying whether it must delete it, and that flag travels with the pointer on
// a move. The path helpers work on the text alone and never touch the disk.
bool FileIO::Open(const std::string& name, int32_t flags) {
  Close();
  AbstractFile::Open(name, flags);
  std::string mode = (flags & kFileWrite) ? "w" : "r";
  if (flags & kFileBinary) mode += "b";
  if (flags & kFileWrite) {
    stream_ = std::fopen(name.c_str(), mode.c_str());
  } else {
    // Only a plain file is read. The open does not wait: a named pipe with no writer at a
    // content path would hold the game forever. A folder, a pipe or a device is no file to read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info;
    // O_NONBLOCK served only the open, so it is cleared before stdio takes the descriptor.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
      stream_ = ::fdopen(fd, mode.c_str());
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only without a
    // stream must it be closed here.
    if (!stream_ && fd >= 0) ::close(fd);
  }
  isOpen_ = stream_ != nullptr;
  return isOpen_;
}

// Takes over the descriptor whatever happens: a failure closes it here, a success leaves it to
// Close. The caller must not close it in either case. Unlike fopen, fdopen with "w" does not
// truncate the file.
bool FileIO::Adopt(int descriptor, const std::string& name, int32_t flags) {
  Close();
  AbstractFile::Open(name, flags);
  std::string mode = (flags & kFileWrite) ? "w" : "r";
  if (flags & kFileBinary) mode += "b";
  stream_ = descriptor >= 0 ? ::fdopen(descriptor, mode.c_str()) : nullptr;
  if (!stream_ && descriptor >= 0) ::close(descriptor);
  isOpen_ = stream_ != nullptr;
  return isOpen_;
}

void FileIO::Close() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  isOpen_ = false;
}

// Measures by seeking to the end, then leaves the stream at the start, so a caller in mid-file
// loses its place. A closed file gives 0; a failed seek or a size above INT32_MAX gives -1.
int32_t FileIO::GetSize() {
  if (!isOpen_) return 0;
  if (std::fseek(stream_, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(stream_);
  std::fseek(stream_, 0, SEEK_SET);
  if (end < 0 || end > INT32_MAX) return -1;
  return static_cast<int32_t>(end);
}

bool FileIO::Write(const void* data, size_t byteCount) {
  if (!isOpen_) return false;
  if (byteCount == 0) return true;
  return std::fwrite(data, 1, byteCount, stream_) == byteCount;
}

void FileIO::WriteString(const char* text) {
  if (!isOpen_ || text == nullptr) return;
  size_t n = std::strlen(text);
  // "abc" goes out as 4 bytes, or as 3 with kFileTextString.
  if (!(flags_ & kFileTextString)) ++n;  // the terminating zero too
  Write(text, n);
}

// A short read returns false, yet the buffer may be partly filled and the stream has moved on.
bool FileIO::Read(void* buffer, size_t byteCount) {
  if (!isOpen_) return false;
  if (byteCount == 0) return true;
  return std::fread(buffer, 1, byteCount, stream_) == byteCount;
}

void FileIO::Seek(int64_t offset) {
  if (!isOpen_) return;
  std::fseek(stream_, static_cast<long>(offset), SEEK_SET);
}

// Hands stdio's buffer to the system; forcing it to disk takes an fsync on Descriptor()
// afterwards.
bool FileIO::Flush() { return isOpen_ && std::fflush(stream_) == 0; }

int FileIO::Descriptor() const { return isOpen_ ? ::fileno(stream_) : -1; }

FileData& FileData::operator=(FileData&& other) noexcept {
  if (this != &other) {
    Free();
    name = std::move(other.name);
    size = other.size;
    buffer = other.buffer;
    position = other.position;
    owns = other.owns;
    other.buffer = nullptr;
    other.size = 0;
    other.position = 0;
    // An empty owner is harmless, since delete[] on null does nothing.
    other.owns = true;
    other.name.clear();
  }
  return *this;
}

void FileData::Free() {
  if (owns) delete[] buffer;
  buffer = nullptr;
  size = 0;
  name.clear();
}

// The new bytes are zeroed and the old content is lost. A negative count is treated as 0.
uint8_t* FileData::Allocate(int32_t byteCount) {
  // New bytes for the same file: its name stays, for the lines that report on it.
  std::string kept = std::move(name);
  Free();
  name = std::move(kept);
  if (byteCount < 0) byteCount = 0;
  buffer = new uint8_t[static_cast<size_t>(byteCount)]();
  size = byteCount;
  owns = true;
  position = 0;
  return buffer;
}

bool FileData::Read(void* destination, uint32_t length) {
  // Summed in 64 bits so that a huge length cannot wrap past the check. With size 10, position 8
  // and length 4, end is 12: nothing is copied and the position moves to 10.
  uint64_t end = static_cast<uint64_t>(position) + length;
  uint64_t total = size > 0 ? static_cast<uint64_t>(size) : 0;
  if (end > total) {
    position = static_cast<uint32_t>(total);
    return false;
  }
  if (length > 0) std::memcpy(destination, buffer + position, length);
  position = static_cast<uint32_t>(end);
  return true;
}

namespace {
// The '.' of an extension belongs to the file part: "maps.v2/readme" has none.
size_t ExtensionDot(std::string_view path) {
  size_t dot = path.rfind('.');
  // For "maps.v2/readme" the dot is at 4 and the separator at 7, so the dot belongs to the folder.
  size_t sep = LastPathSeparator(path);
  if (dot != std::string_view::npos && sep != std::string_view::npos && dot < sep) return std::string_view::npos;
  return dot;
}
}  // namespace

std::string GetExtension(std::string_view path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string_view::npos) return std::string();
  // At most three characters are kept: "a.JSON" gives "jso".
  return ToLowerAscii(path.substr(dot + 1, 3));
}

std::string StripExtension(std::string_view path) {
  size_t dot = ExtensionDot(path);
  // Without an extension the result is empty, not the path itself.
  if (dot == std::string_view::npos) return std::string();
  return ToLowerAscii(path.substr(0, dot));
}

// Only the last dot cuts and case is kept: "Maps/A.tar.gz" gives "A.tar".
std::string GetBaseName(std::string_view path) {
  size_t sep = LastPathSeparator(path);
  std::string_view file = sep == std::string_view::npos ? path : path.substr(sep + 1);
  size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

std::string GetFileName(std::string_view path, bool withExtension) {
  size_t sep = LastPathSeparator(path);
  std::string_view file = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (!withExtension) {
    size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
  }
  return std::string(file);
}

// Tests by opening for reading, so a folder, a pipe or an unreadable file counts as absent.
bool FileExists(const std::string& path) {
  FileIO file;
  return file.Open(path, kFileRead | kFileBinary);
}

}  // namespace util
