// Bounds on what the log takes in one run. Every line, whatever writes it (a script's print, the
// errors a script catches, a handler failing every frame), counts against its kind, the place in
// the code that writes it, and against the run. The engine's own lines about what content names (a
// file that is missing, an image that does not load) are bounded more tightly besides: a mod's
// table may name thousands of such files, each line carrying the name as written, so these lines
// are bounded per content file and per run, and long names in them are cut. Past any bound lines
// are dropped, the first time with one line that says what is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/base/log/log.h"

namespace util {

// What the run's log (util::Log::Instance) takes, in bytes of finished text. Fatal lines always go
// out: there are a few at most, and they tell why the run ended.
struct LogLineLimits {
  size_t perKind = 1u << 20;  // lines written at one place in the code
  size_t perRun = 16u << 20;  // every line
};
// Sets the limits and starts the run's counts afresh (tests; the game keeps the defaults).
void SetLogLineLimits(const LogLineLimits& limits = LogLineLimits());

// For the log itself. Whether a line begun at sourceFile(sourceLine) goes out: its kind, or null
// when it is dropped (the first drop of a kind or of the run writes its line first).
struct LogLineKind;
LogLineKind* AdmitLogLine(const char* sourceFile, int sourceLine);
// Counts bytes the log sent out for a line of `kind` (null: a fatal line, counted for the run only).
void CountLogBytes(LogLineKind* kind, size_t bytes);

struct ContentLineLimits {
  size_t perFile = 100;  // lines the content of one file may cause while it loads
  size_t perRun = 2000;  // lines all content may cause in one run
};
// Sets the limits and starts the run's count afresh (tests; the game keeps the defaults).
void SetContentLineLimits(const ContentLineLimits& limits = ContentLineLimits());

// While one lives, the content lines count against the file's share as well as the run's: a loader
// holds one while it makes what a file names. The innermost one counts.
class ContentLineScope {
 public:
  explicit ContentLineScope(std::string_view file);
  ~ContentLineScope();
  ContentLineScope(const ContentLineScope&) = delete;
  ContentLineScope& operator=(const ContentLineScope&) = delete;

 private:
  friend bool MayLogAboutContent();
  std::string file_;
  size_t written_ = 0;
  bool cut_ = false;
  ContentLineScope* outer_ = nullptr;
};

// Whether one more content line may go to the log. Past a limit it is dropped, the first time
// with one line that says what is dropped.
bool MayLogAboutContent();

// A name as a log line shows it: past kMaxLoggedName bytes, its start and its end with the number
// of bytes left out between them.
constexpr size_t kMaxLoggedName = 160;
std::string LoggedName(std::string_view name);

}  // namespace util

// A log line about what content names, written while MayLogAboutContent allows it.
#define LOG_CONTENT(level, x)                                        \
  do {                                                               \
    if (::util::MayLogAboutContent()) VELANDRA_LOG_LINE((level), x); \
  } while (0)
#define LOG_CONTENT_ERROR(x) LOG_CONTENT(::util::kLogError, x)
