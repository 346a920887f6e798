// The engine log: one line buffer sent per level to a file, a hook and stderr.
#pragma once

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace util {

class FileIO;
struct LogLineKind;

enum LogLevel : int {
  kLogFatal = 0,
  kLogError = 1,
  kLogWarning = 2,
  kLogInit = 3,
  kLogLoad = 4,
  kLogComment = 5,
  kLogScript = 6,
  kLogNoLine = 8,  // no line is being built
};

// Sink bits of a level mask.
enum LogSink : uint32_t {
  kLogSinkFile = 2,
  kLogSinkHook = 4,
  kLogSinkDebugger = 8,  // stderr here; stdout as well with echoStdout
};

// Not thread-safe: lines are built in one shared buffer, so only the main
// thread may write to the log.
class Log {
 public:
  using Hook = void (*)(const char* text);
  static constexpr uint32_t kCapacity = 4096;
  static constexpr int kLevelCount = 7;
  static constexpr size_t kMaxEarlyBytes = 64 * 1024;

  static Log& Instance();

  // A free-standing log (tests); the engine uses Instance(), the one log whose lines are bounded
  // per kind and per run (content_lines.h).
  Log() : Log(false) {}
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Opens (creates or truncates) the file sink and writes the session banner,
  // then the lines logged before it opened (kept up to kMaxEarlyBytes).
  void Open(const std::string& fileName);
  void Begin(int level, const char* sourceFile, int sourceLine);
  void Write(std::string_view text);
  void EndLine();
  void Flush();

  Log& operator<<(const char* text) {
    Write(text ? std::string_view(text) : std::string_view());
    return *this;
  }
  Log& operator<<(const std::string& text) {
    Write(text);
    return *this;
  }
  Log& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }
  Log& operator<<(char c) {
    Write(std::string_view(&c, 1));
    return *this;
  }
  // Integers (and enums) as decimal text; bool as 1 or 0.
  template <typename Int, typename = std::enable_if_t<std::is_integral_v<Int> || std::is_enum_v<Int>>>
  Log& operator<<(Int value) {
    if constexpr (std::is_enum_v<Int>) {
      return *this << static_cast<std::underlying_type_t<Int>>(value);
    } else if constexpr (std::is_same_v<Int, bool>) {
      Write(value ? "1" : "0");
      return *this;
    } else {
      char text[24];
      auto result = std::to_chars(text, text + sizeof(text), value);
      Write(std::string_view(text, static_cast<size_t>(result.ptr - text)));
      return *this;
    }
  }
  // Numbers with a fraction must be formatted to text by the caller.
  Log& operator<<(float) = delete;
  Log& operator<<(double) = delete;

  uint32_t LevelMask(int level) const;
  void SetLevelMask(int level, uint32_t mask);
  const std::string& FileName() const { return fileName_; }
  int Level() const { return level_; }

  // Set directly by their users (the application and the console).
  bool enabled = true;
  bool flushEveryLine = true;
  Hook hook = nullptr;
  bool echoStdout = false;

 private:
  explicit Log(bool bounded);
  // Lines to wait before trying again to make a new log file where the removed one was.
  static constexpr int kReopenRetryLines = 64;
  void FollowRemovedFile();

  std::unique_ptr<FileIO> fileSink_;
  int reopenWait_ = 0;
  uint32_t levelMask_[kLevelCount];
  int level_ = kLogNoLine;
  char buffer_[kCapacity];
  uint32_t length_ = 0;  // bytes in use, the terminating zero included
  std::string fileName_;
  // File-bound text flushed before Open: start-up failures (no video, no
  // lock) belong in the log file too.
  std::string early_;
  size_t earlyDropped_ = 0;
  const bool bounded_;
  LogLineKind* kind_ = nullptr;  // what the open line counts against
  bool dropping_ = false;        // the open line is past a bound: its pieces go nowhere
};

// The base name of a source path, at compile time: the log prefix shows
// "log.cpp(12)> ", not the build machine's folders.
constexpr const char* LogBaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

}  // namespace util

#define VELANDRA_LOG_LINE(level, x)                                           \
  do {                                                                        \
    constexpr const char* velandra_log_file_ = ::util::LogBaseName(__FILE__); \
    ::util::Log& velandra_log_ = ::util::Log::Instance();                     \
    velandra_log_.Begin((level), velandra_log_file_, __LINE__);               \
    velandra_log_ << x;                                                       \
    velandra_log_.EndLine();                                                  \
  } while (0)

#define LOG_FATAL(x) VELANDRA_LOG_LINE(::util::kLogFatal, x)
#define LOG_ERROR(x) VELANDRA_LOG_LINE(::util::kLogError, x)
#define LOG_WARNING(x) VELANDRA_LOG_LINE(::util::kLogWarning, x)
#define LOG_INIT(x) VELANDRA_LOG_LINE(::util::kLogInit, x)
#define LOG_LOAD(x) VELANDRA_LOG_LINE(::util::kLogLoad, x)
#define LOG_COMMENT(x) VELANDRA_LOG_LINE(::util::kLogComment, x)
#define LOG_SCRIPT(x) VELANDRA_LOG_LINE(::util::kLogScript, x)
