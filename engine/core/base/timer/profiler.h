// The profiler: seconds per named group, collected by ProfileScope blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/base/named_set/named_set.h"

namespace util {

struct ProfilingGroup {
  float current = 0.0f;  // seconds in the running frame
  float last = 0.0f;     // seconds of the previous frame
  double total = 0.0;    // seconds over every ended frame since enabled
  float peak = 0.0f;     // the longest frame's seconds
  // The calling thread's CPU seconds (taken only while the profiler is enabled): a frame's time
  // on a loaded machine is mostly waiting for a core, its CPU time is the work itself.
  float cpuCurrent = 0.0f;
  double cpuTotal = 0.0;
  float cpuPeak = 0.0f;
  // Every ended frame in which the group took time, as {seconds, CPU seconds}: the percentiles.
  std::vector<std::pair<float, float>> frameTimes;
  // Things counted rather than timed (draw calls, say): the running frame's, every ended
  // frame's sum and the largest frame's.
  int64_t currentCount = 0;
  int64_t totalCount = 0;
  int64_t peakCount = 0;
  std::string name;
};

// An owning, case-insensitive set of groups. Times accumulate whether or not
// the profiler is enabled; only the frame bookkeeping depends on it.
class Profiler : public num::NamedSet<ProfilingGroup> {
 public:
  static Profiler& Instance();

  // Seconds on the profiler's clock: the monotonic one, not the frame timer's, so that a fixed
  // frame step (which stops the frame timer's clock within a frame) still gives real times.
  static double Now();
  // The calling thread's CPU time in seconds (0 where the system cannot tell).
  static double ThreadCpuNow();
  // Replaces the clock (tests; null restores the monotonic one).
  static void SetClock(std::function<double()> clock);

  // A free-standing profiler (tests); the engine uses Instance(). Starts with
  // the groups "Rendering", "Network", "Scripts" and "UI".
  Profiler();

  // The group of that name, made (all times 0) when missing.
  ProfilingGroup* GetGroup(std::string_view name);
  void AddTime(std::string_view groupName, float seconds, float cpuSeconds = 0.0f);
  void AddCount(std::string_view groupName, int64_t count);
  // When enabled: zero every group's current time and note the frame start.
  void BeginFrame();
  // When enabled: move current into last for every group, add it to the group's total and
  // peak; note the frame's length.
  void EndFrame();
  // Every group that took time, longest total first: total, mean per frame and peak frame in
  // milliseconds, over the frames ended while enabled, then the 99th percentile of the frames
  // it took time in, and its CPU time (total, peak, 99th percentile and median of those
  // frames); then
  // every group that counted something, by name, with its total, mean per frame and peak
  // frame. Empty when no frame ended.
  std::string Report() const;
  // The report cut at line ends into pieces of at most `most` characters (a log line holds
  // 4095): every piece after the first begins with the line "Profile continued". A single line
  // longer than that is cut where it must.
  std::vector<std::string> ReportPieces(size_t most) const;

  // A group whose longest frame (by CPU time) is kept whole: every group's CPU time in that
  // frame, so that a report says what the worst frame was made of, not only each group's own
  // peak, which may come from different frames. Empty watches nothing.
  std::string watched;
  // The watched group's worst frame: its number (from 0, counting the frames ended while
  // enabled), -1 before one, and each group's CPU seconds in it, largest first.
  int64_t worstFrame = -1;
  float worstFrameCpu = 0.0f;
  std::vector<std::pair<std::string, float>> worstFrameGroups;
  // The watched group's CPU seconds in every frame ended while enabled (0 where it did not run):
  // runs of a replay are compared frame by frame, so that work done in the same frame of every
  // run is told from a run's own hiccups.
  std::vector<float> watchedFrameCpu;

  double frameStart = 0.0;
  float frameDuration = 0.0f;
  int64_t frames = 0;  // frames ended while enabled
  bool enabled = false;
};

}  // namespace util

// Adds the duration of the enclosing block to the named profiler group.
class ProfileScope {
 public:
  explicit ProfileScope(std::string_view name);
  ~ProfileScope();
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  std::string name_;
  double start_;
  double cpuStart_;
};
