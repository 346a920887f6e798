// Bounds on the engine's log lines about what content names.
#include "engine/core/base/log/content_lines.h"

namespace util {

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
