// The engine's own log lines about what content names: a file that is missing, an image that does
// not load. A mod's table may name thousands of such files, each line carrying the name as written,
// so these lines are bounded per content file and per run, and long names in them are cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/base/log/log.h"

namespace util {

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
