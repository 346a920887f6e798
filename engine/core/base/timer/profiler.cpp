// Profiler groups and scoped timing over the profiler's own monotonic clock.
#include "engine/core/base/timer/profiler.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

namespace util {

namespace {

// Holds the replacement clock; while it is empty, Now() reads the steady clock.
std::function<double()>& ClockOverride() {
  static std::function<double()> clock;
  return clock;
}

}  // namespace

Profiler& Profiler::Instance() {
  static Profiler instance;
  return instance;
}

double Profiler::Now() {
  if (const auto& clock = ClockOverride()) return clock();
  // The epoch of the steady clock is arbitrary, so only differences between two readings mean
  // anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts CPU time of the calling thread, so two readings can be subtracted only if the same thread
// took both. A failed call gives 0.
double Profiler::ThreadCpuNow() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Profiler::SetClock(std::function<double()> clock) { ClockOverride() = std::move(clock); }

Profiler::Profiler() : num::NamedSet<ProfilingGroup>(true, true) {
  // Creates these groups up front through this object; going through Instance() here would
  // re-enter the static that is still being constructed.
  for (const char* name : {"Rendering", "Network", "Scripts", "UI"}) GetGroup(name);
}

// Creates a group the first time its name is used, so AddTime and AddCount need no registration
// beforehand. The name is stored in the group as well, because the reports print it from there.
ProfilingGroup* Profiler::GetGroup(std::string_view name) {
  if (ProfilingGroup* group = Find(name)) return group;
  auto* group = new ProfilingGroup;
  group->name = std::string(name);
  Add(name, group);
  return group;
}

void Profiler::AddTime(std::string_view groupName, float seconds, float cpuSeconds) {
  ProfilingGroup* g = GetGroup(groupName);
  g->current += seconds;
  g->cpuCurrent += cpuSeconds;
}

void Profiler::AddCount(std::string_view groupName, int64_t count) { GetGroup(groupName)->currentCount += count; }

void Profiler::BeginFrame() {
  if (!enabled) return;
  // AddTime and AddCount do not look at `enabled`, so whatever they added since the last EndFrame
  // is thrown away here and does not count towards this frame.
  for (const auto& entry : *this)
    if (entry.second) {
      entry.second->current = 0.0f;
      entry.second->cpuCurrent = 0.0f;
      entry.second->currentCount = 0;
    }
  // Read after the reset loop, which keeps that loop out of frameDuration.
  frameStart = Now();
}

void Profiler::EndFrame() {
  if (!enabled) return;
  // Has to come before the loop below, which sets the per-frame values used here back to zero.
  if (!watched.empty()) {
    const ProfilingGroup* w = Find(watched);
    // A watched group that does not exist, or took no wall time this frame, counts as 0.
    const float cpu = w && w->current > 0.0f ? w->cpuCurrent : 0.0f;
    watchedFrameCpu.push_back(cpu);
    // The strict comparison keeps the earlier of two equally slow frames.
    if (cpu > worstFrameCpu) {
      // frames is raised at the end of this method, so this is the number of frames completed
      // before the current one.
      worstFrame = frames;
      worstFrameCpu = cpu;
      worstFrameGroups.clear();
      for (const auto& entry : *this)
        if (entry.second && entry.second->cpuCurrent > 0.0f)
          worstFrameGroups.emplace_back(entry.second->name, entry.second->cpuCurrent);
      std::stable_sort(worstFrameGroups.begin(), worstFrameGroups.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
    }
  }
  for (const auto& entry : *this) {
    if (!entry.second) continue;
    ProfilingGroup& g = *entry.second;
    g.last = g.current;
    g.total += g.current;
    g.peak = std::max(g.peak, g.current);
    g.cpuTotal += g.cpuCurrent;
    g.cpuPeak = std::max(g.cpuPeak, g.cpuCurrent);
    // Frames in which the group took no time are left out, so the percentiles and the median
    // describe its active frames, while the per-frame mean in Report divides by all frames.
    if (g.current > 0.0f) g.frameTimes.emplace_back(g.current, g.cpuCurrent);
    g.current = 0.0f;
    g.cpuCurrent = 0.0f;
    g.totalCount += g.currentCount;
    g.peakCount = std::max(g.peakCount, g.currentCount);
    g.currentCount = 0;
  }
  frameDuration = static_cast<float>(Now() - frameStart);
  ++frames;
}

std::string Profiler::Report() const {
  // Also keeps the divisions by frames below from dividing by zero.
  if (frames <= 0) return std::string();
  std::vector<const ProfilingGroup*> groups;
  for (const auto& entry : *this)
    if (entry.second && entry.second->total > 0.0) groups.push_back(entry.second);
  std::stable_sort(groups.begin(), groups.end(),
                   [](const ProfilingGroup* a, const ProfilingGroup* b) { return a->total > b->total; });
  std::ostringstream out;
  // The nearest-rank 99th percentile of the frames a group took time in.
  const auto p99 = [](std::vector<float> v) {
    if (v.empty()) return 0.0f;
    // The rank counts from 1: 150 samples give 148.5, rounded up to 149, which is index 148. With
    // 10 samples the result is the largest.
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(v.size())));
    // Puts just this one rank in its place, cheaper than a full sort. It reorders the vector,
    // which is why the lambda takes a copy.
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(rank - 1), v.end());
    return v[rank - 1];
  };
  // The nearest-rank median: a mean and a tail of rare long frames leave the usual frame unseen.
  const auto median = [](std::vector<float> v) {
    if (v.empty()) return 0.0f;
    // An even number of samples gives the lower of the two middle ones: 4 samples give rank 2,
    // index 1.
    const size_t rank = (v.size() + 1) / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(rank - 1), v.end());
    return v[rank - 1];
  };
  out << std::fixed << std::setprecision(3) << "Profile over " << frames
      << " frames (ms: total, per frame, peak, 99th percentile; CPU: total, peak, 99th percentile, median)";
  for (const ProfilingGroup* g : groups) {
    std::vector<float> wall, cpu;
    // Wall and CPU times are ranked separately, so the two percentiles on a line may come from
    // different frames.
    for (const auto& [seconds, cpuSeconds] : g->frameTimes) {
      wall.push_back(seconds);
      cpu.push_back(cpuSeconds);
    }
    out << "\n  " << g->name << ": " << g->total * 1000.0 << ", " << g->total * 1000.0 / static_cast<double>(frames)
        << ", " << g->peak * 1000.0f << ", " << p99(wall) * 1000.0f << ", " << g->cpuTotal * 1000.0 << ", "
        << g->cpuPeak * 1000.0f << ", " << p99(cpu) * 1000.0f << ", " << median(cpu) * 1000.0f;
  }
  // Counted groups are collected on their own, since a group may have counts but no time; sorting
  // by name keeps their order the same between reports.
  std::vector<const ProfilingGroup*> counted;
  for (const auto& entry : *this)
    if (entry.second && entry.second->totalCount > 0) counted.push_back(entry.second);
  std::stable_sort(counted.begin(), counted.end(),
                   [](const ProfilingGroup* a, const ProfilingGroup* b) { return a->name < b->name; });
  if (!counted.empty()) out << "\nCounts over " << frames << " frames (total, per frame, peak)";
  for (const ProfilingGroup* g : counted)
    out << "\n  " << g->name << ": " << g->totalCount << ", "
        << static_cast<double>(g->totalCount) / static_cast<double>(frames) << ", " << g->peakCount;
  // A negative number means that no worst frame has been recorded.
  if (worstFrame >= 0) {
    out << "\nWorst " << watched << " frame " << worstFrame << " (CPU ms)";
    for (const auto& [name, cpu] : worstFrameGroups) out << "\n  " << name << ": " << cpu * 1000.0f;
  }
  return out.str();
}

// Cuts the report into pieces of at most `most` bytes, at line ends where possible. Apart from the
// added headers and newlines, the pieces joined together give the whole report.
std::vector<std::string> Profiler::ReportPieces(size_t most) const {
  static constexpr std::string_view kContinued = "Profile continued";
  const std::string report = Report();
  std::vector<std::string> pieces;
  // The header has 17 characters, so 18 or less is raised to 19. That leaves a later piece room
  // for at least one byte, without which the subtraction below could wrap or the loop stand still.
  if (most <= kContinued.size() + 1) most = kContinued.size() + 2;
  size_t start = 0;
  while (start < report.size()) {
    // Later pieces start at a line's newline, after their header.
    const size_t room = pieces.empty() ? most : most - kContinued.size() - 1;
    // The room of a later piece leaves space for its header and one newline: with most = 100 it is
    // 82 bytes.
    size_t end = report.size();
    if (end - start > room) {
      end = report.rfind('\n', start + room);
      // A later piece may begin at a newline, and when the search finds no other, the line is
      // longer than the room and is cut in the middle.
      if (end == std::string::npos || end <= start) end = start + room;
    }
    std::string piece = pieces.empty() ? std::string() : std::string(kContinued);
    // After a cut inside a line the header needs a newline of its own; otherwise the one at start
    // separates them.
    if (!pieces.empty() && report[start] != '\n') piece += '\n';
    piece.append(report, start, end - start);
    pieces.push_back(std::move(piece));
    start = end;
  }
  return pieces;
}

}  // namespace util

// Takes the starting readings; the destructor adds the differences to the group. Here -1 marks
// that CPU time is not being measured, which spares the system call while the profiler is
// disabled.
ProfileScope::ProfileScope(std::string_view name)
    : name_(name),
      start_(util::Profiler::Now()),
      cpuStart_(util::Profiler::Instance().enabled ? util::Profiler::ThreadCpuNow() : -1.0) {}

ProfileScope::~ProfileScope() {
  // Decided by the stored start and not by `enabled`, so switching the profiler on inside the
  // scope does not subtract from a reading that was not taken.
  const float cpu = cpuStart_ >= 0.0 ? static_cast<float>(util::Profiler::ThreadCpuNow() - cpuStart_) : 0.0f;
  // Each scope adds its full duration, so the time of a nested scope is also contained in that of
  // the outer one.
  util::Profiler::Instance().AddTime(name_, static_cast<float>(util::Profiler::Now() - start_), cpu);
}
