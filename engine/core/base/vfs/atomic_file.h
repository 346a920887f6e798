// Replacing a file as one step: a crash or a failed write leaves either the
// old file or the new one, never a mix or a truncated file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vfs {

// Writes go to a temporary file of this writer's own in the target's folder
// (path + ".tmp." + a name no other writer uses); Commit forces that file
// to disk, renames it over the target and syncs the folder, so the rename
// survives a power cut too. The first failure is logged and kept in Error();
// from then on the writer only refuses, and the temporary file is removed.
// Until Commit succeeds the target is untouched: an object destroyed
// without Commit leaves it as it was.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file. Temporaries of this target left by writers
  // whose process has ended are removed first, and so are those bearing this
  // process's id that it is not writing (an earlier process had that id);
  // anything else (live writers' files, links, folders, other names) stays as
  // it is. False when already open or when it cannot be created.
  bool Open(const std::string& path);
  // Appends bytes.
  bool Write(const void* data, size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Overwrites bytes already written, e.g. a header completed at the end.
  // The range must lie within what has been written.
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Puts the written bytes in place of the target. False (with the target
  // unchanged) when anything failed, now or before.
  bool Commit();
  // Drops the temporary file; the target stays as it was.
  void Abandon();

  bool IsOpen() const { return fd_ >= 0; }
  bool Failed() const { return !error_.empty(); }
  // Why the last file failed; empty when nothing did.
  const std::string& Error() const { return error_; }
  const std::string& TargetPath() const { return path_; }
  const std::string& TempPath() const { return temp_; }

 private:
  bool Fail(const std::string& why);
  bool FlushBuffer();
  void CloseAndRemoveTemp();

  std::string path_;
  std::string temp_;
  std::string error_;
  std::string buffer_;  // appended bytes not yet handed to the system
  uint64_t flushed_ = 0;
  int fd_ = -1;
};

// The whole content in one call. On failure `why` (when given) holds the
// reason, which is also logged.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* why = nullptr);

}  // namespace vfs
