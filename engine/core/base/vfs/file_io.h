// Plain files over C stdio, loaded file buffers and file-name helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace util {

// Open flags; bits not named here are ignored.
enum FileFlags : int32_t {
  kFileRead = 1,        // says the file is read; any open without kFileWrite reads
  kFileWrite = 2,       // mode "w" (create or truncate); otherwise "r"
  kFileBinary = 4,      // append "b" to the mode
  kFileTextString = 8,  // WriteString writes the text without its zero
  // Passed with content reads and stored in Flags(); they change nothing on a stdio file.
  kFileContentHints = 32 | 128,
};

class AbstractFile {
 public:
  virtual ~AbstractFile() = default;
  virtual bool Open(const std::string& name, int32_t flags) {
    name_ = name;
    flags_ = flags;
    return true;
  }
  virtual void Close() = 0;
  virtual int32_t GetSize() = 0;
  virtual bool Write(const void* data, size_t byteCount) = 0;
  virtual void WriteString(const char* text) = 0;
  virtual bool Read(void* buffer, size_t byteCount) = 0;
  virtual void Seek(int64_t offset) = 0;

  const std::string& Name() const { return name_; }
  int32_t Flags() const { return flags_; }

 protected:
  std::string name_;
  int32_t flags_ = 0;
};

// Write and Read report what the stream really did: a short read or write
// (full disk, truncated file) is false, never silently "done". Opened to be read, only a plain
// file opens (a link is followed), never waiting on a named pipe.
class FileIO : public AbstractFile {
 public:
  FileIO() = default;
  FileIO(const FileIO&) = delete;
  FileIO& operator=(const FileIO&) = delete;
  ~FileIO() override { Close(); }

  bool Open(const std::string& name, int32_t flags) override;
  // Takes over a descriptor already opened for the mode the flags give (the file is closed with
  // it); false, with the descriptor closed, when no stream can be made of it.
  bool Adopt(int descriptor, const std::string& name, int32_t flags);
  void Close() override;
  // Size in bytes, or 0 when not open, -1 when the size cannot be told or
  // does not fit 31 bits. Leaves the position at 0.
  int32_t GetSize() override;
  bool Write(const void* data, size_t byteCount) override;
  void WriteString(const char* text) override;
  bool Read(void* buffer, size_t byteCount) override;
  void Seek(int64_t offset) override;
  // Pushes buffered writes to the OS; false when that fails.
  bool Flush();

  bool IsOpen() const { return isOpen_; }
  // The open stream's descriptor; -1 when not open.
  int Descriptor() const;

 private:
  bool isOpen_ = false;
  std::FILE* stream_ = nullptr;
};

// A loaded file: exactly `size` bytes in `buffer`, not zero-terminated.
class FileData {
 public:
  FileData() = default;
  FileData(const FileData&) = delete;
  FileData& operator=(const FileData&) = delete;
  FileData(FileData&& other) noexcept { *this = std::move(other); }
  FileData& operator=(FileData&& other) noexcept;
  ~FileData() { Free(); }

  // Releases the buffer when owned; leaves the data empty.
  void Free();
  // Takes a fresh owned buffer of `byteCount` bytes (zero-filled); the name stays.
  uint8_t* Allocate(int32_t byteCount);
  // Piecewise read at `position`; past the end the position moves to the end
  // and nothing is copied.
  bool Read(void* destination, uint32_t length);

  std::string_view View() const {
    return buffer ? std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size))
                  : std::string_view();
  }

  std::string name;
  int32_t size = 0;
  uint8_t* buffer = nullptr;
  uint32_t position = 0;
  bool owns = true;
};

// Up to 3 characters after the last '.', lower-cased; empty without a '.'.
std::string GetExtension(std::string_view path);
// The path before the last '.', lower-cased; empty without a '.'.
std::string StripExtension(std::string_view path);
// Between the last '/' or '\' and the last '.' of the file part.
std::string GetBaseName(std::string_view path);
// The file part of the path (either separator), with or without its extension.
std::string GetFileName(std::string_view path, bool withExtension);
// True when the file opens for reading.
bool FileExists(const std::string& path);

}  // namespace util
