// The start-up trace's clock and its lines.
#include "engine/core/base/log/startup_trace.h"

#include <chrono>
#include <cstdio>

#include "engine/core/base/log/log.h"

namespace util {

namespace {

using Clock = std::chrono::steady_clock;

// Set during static initialisation, before main runs.
const Clock::time_point g_origin = Clock::now();
int64_t g_lastStep = 0;

// Milliseconds with three decimals from whole microseconds: the log takes no floating point.
void FormatMs(int64_t us, char* out, size_t size) {
  const char* sign = us < 0 ? "-" : "";
  if (us < 0) us = -us;
  std::snprintf(out, size, "%s%lld.%03lld", sign, static_cast<long long>(us / 1000), static_cast<long long>(us % 1000));
}

}  // namespace

int64_t TraceMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - g_origin).count();
}

void TraceStep(const char* step) {
  const int64_t now = TraceMicroseconds();
  char at[32], delta[32];
  FormatMs(now, at, sizeof(at));
  FormatMs(now - g_lastStep, delta, sizeof(delta));
  g_lastStep = now;
  LOG_COMMENT("Trace: " << (step ? step : "") << " at " << at << " ms (+" << delta << " ms)");
}

}  // namespace util
