// Bounds on what the log takes in one run, and on the engine's lines about what content names.
#include "engine/core/base/log/content_lines.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace util {

struct LogLineKind {
  size_t written = 0;
  bool cut = false;
};

namespace {

// A place in the code that writes lines. The file is the macro's compile-time text: one pointer
// for each place, so no text is hashed or copied per line.
struct Place {
  const char* file;
  int line;
  bool operator==(const Place& other) const { return file == other.file && line == other.line; }
};
struct PlaceHash {
  size_t operator()(const Place& place) const {
    return std::hash<const void*>()(place.file) ^
           (static_cast<size_t>(static_cast<uint32_t>(place.line)) * 0x9E3779B1u);
  }
};

struct LogRun {
  LogLineLimits limits;
  size_t written = 0;
  bool cut = false;
  bool noting = false;  // a line about what is dropped is being written: it is not counted
  LogLineKind uncounted;
  std::unordered_map<Place, LogLineKind, PlaceHash> kinds;
};

// Never destroyed: the log flushes at program exit, after statics made later than it are gone.
LogRun& Lines() {
  static LogRun* run = new LogRun;
  return *run;
}

}  // namespace

void SetLogLineLimits(const LogLineLimits& limits) {
  LogRun& run = Lines();
  run.limits = limits;
  run.written = 0;
  run.cut = false;
  // Kinds stay where they are: the log may still hold one for the line it has open.
  for (auto& entry : run.kinds) entry.second = LogLineKind{};
}

LogLineKind* AdmitLogLine(const char* sourceFile, int sourceLine) {
  LogRun& run = Lines();
  if (run.noting) return &run.uncounted;
  if (run.cut) return nullptr;
  if (run.written >= run.limits.perRun) {
    run.cut = true;
    run.noting = true;
    LOG_ERROR("Dropped every further log line: this run wrote more than " << run.limits.perRun << " bytes to the log");
    run.noting = false;
    return nullptr;
  }
  LogLineKind& kind = run.kinds[Place{sourceFile ? sourceFile : "", sourceLine}];
  if (kind.cut) return nullptr;
  if (kind.written >= run.limits.perKind) {
    kind.cut = true;
    run.noting = true;
    LOG_ERROR("Dropped the further log lines written at " << (sourceFile ? sourceFile : "?") << "(" << sourceLine
                                                          << "): they came to more than " << run.limits.perKind
                                                          << " bytes in this run");
    run.noting = false;
    return nullptr;
  }
  return &kind;
}

void CountLogBytes(LogLineKind* kind, size_t bytes) {
  LogRun& run = Lines();
  if (kind == &run.uncounted) return;
  run.written += bytes;
  if (kind) kind->written += bytes;
}

namespace {

struct RunCount {
  ContentLineLimits limits;
  size_t written = 0;
  bool cut = false;
  ContentLineScope* innermost = nullptr;
};

RunCount& Run() {
  static RunCount run;
  return run;
}

}  // namespace

void SetContentLineLimits(const ContentLineLimits& limits) {
  RunCount& run = Run();
  run.limits = limits;
  run.written = 0;
  run.cut = false;
}

ContentLineScope::ContentLineScope(std::string_view file) : file_(LoggedName(file)), outer_(Run().innermost) {
  Run().innermost = this;
}

ContentLineScope::~ContentLineScope() { Run().innermost = outer_; }

bool MayLogAboutContent() {
  RunCount& run = Run();
  if (run.cut) return false;
  ContentLineScope* scope = run.innermost;
  if (scope && scope->cut_) return false;
  if (scope && scope->written_ >= run.limits.perFile) {
    scope->cut_ = true;
    LOG_ERROR("Dropped the further lines about the files " << scope->file_ << " names: they made more than "
                                                           << run.limits.perFile
                                                           << " lines about files missing or damaged");
    return false;
  }
  if (run.written >= run.limits.perRun) {
    run.cut = true;
    LOG_ERROR("Dropped the further lines about missing or damaged content files: more than "
              << run.limits.perRun << " were logged in this run");
    return false;
  }
  ++run.written;
  if (scope) ++scope->written_;
  return true;
}

std::string LoggedName(std::string_view name) {
  if (name.size() <= kMaxLoggedName) return std::string(name);
  constexpr size_t kEnd = 48;
  const size_t head = kMaxLoggedName - kEnd;
  return std::string(name.substr(0, head)) + "...(" + std::to_string(name.size() - kMaxLoggedName) + " bytes)..." +
         std::string(name.substr(name.size() - kEnd));
}

}  // namespace util
