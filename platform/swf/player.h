// A small SWF player: reads a movie file, keeps its display list and timelines, runs the
// simple frame actions, and draws and sounds through the installed handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/swf/handlers.h"
#include "platform/swf/swf_types.h"

namespace swf {

class Root;
class MovieDefinition;

// A movie file opened for reading.
class File {
 public:
  // Null when the file cannot be opened.
  static std::unique_ptr<File> Open(const char* path, const char* mode);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Reads up to size bytes; gives how many were read.
  size_t Read(void* out, size_t size);

 private:
  explicit File(std::FILE* f) : f_(f) {}
  std::FILE* f_;
};

using FileOpener = std::function<std::unique_ptr<File>(const char* path)>;
using FsCommandCallback = std::function<void(Root* movie, const char* command, const char* arg)>;
using LogCallback = std::function<void(bool isError, const char* message)>;

// Process-wide settings; an empty callback or null handler removes the current one.
void RegisterFileOpenerCallback(FileOpener opener);
void RegisterFsCommandCallback(FsCommandCallback callback);
void RegisterLogCallback(LogCallback callback);
void SetRenderHandler(RenderHandler* handler);
void SetSoundHandler(SoundHandler* handler);
RenderHandler* GetRenderHandler();
SoundHandler* GetSoundHandler();

// Bounds that keep bad files from taking the process down.
constexpr size_t kMaxFileBytes = size_t{64} << 20;
constexpr size_t kMaxShapePoints = 200000;
constexpr int kMaxBitmapPixels = 1 << 24;
constexpr int kMaxInstances = 20000;
constexpr int kMaxSpriteNesting = 32;
constexpr int kMaxActionBlocksPerStep = 256;
constexpr int kMaxFramesPerAdvance = 8;
// A control tag takes a few bytes of the file and some two hundred of memory: 64 MB of removals
// filled 3 GB. Frames and control tags of all the timelines together are held to this.
constexpr size_t kMaxTimelineSteps = size_t{1} << 20;

class Player {
 public:
  // Reads, parses and starts a movie: its first frame is in place. Null (and a log line)
  // when the file cannot be opened or is not a movie this player can read.
  std::shared_ptr<Root> LoadFile(const char* path);
  // The same from bytes in memory; name only labels log lines.
  std::shared_ptr<Root> LoadMemory(const uint8_t* data, size_t size, const char* name);
};

class MovieDefinition {
 public:
  virtual ~MovieDefinition() = default;
  virtual int GetFrameCount() const = 0;
  virtual float GetFrameRate() const = 0;
  virtual Rect GetFrameBounds() const = 0;
  virtual int GetVersion() const = 0;
};

// One playing movie.
class Root {
 public:
  virtual ~Root() = default;
  // Position in back-buffer pixels of the game area; buttons bit 0 = pressed.
  virtual void NotifyMouseState(int x, int y, int buttons) = 0;
  virtual void Advance(float seconds) = 0;
  virtual const MovieDefinition* GetRootMovie() const = 0;
  virtual int GetCurrentFrame() const = 0;
  // Going to the frame already showing does nothing.
  virtual void GotoFrame(int frame) = 0;
  virtual bool GotoLabel(const std::string& label) = 0;
  virtual bool IsPlaying() const = 0;
  virtual void SetDisplayViewport(int x, int y, int width, int height) = 0;
  virtual void SetBackgroundAlpha(float alpha) = 0;
  virtual void Display() = 0;
  // Characters on the root's display list (tests and diagnostics).
  virtual int DisplayListSize() const = 0;
};

// Messages of the player (and of the handlers, which share its log).
void LogError(const std::string& message);
void LogMessage(const std::string& message);

}  // namespace swf
