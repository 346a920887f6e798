// Profiler groups and scoped timing over the profiler's own monotonic clock.
#include "engine/core/base/timer/profiler.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <sstream>
#include <vector>


namespace util {

namespace {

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
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Profiler::SetClock(std::function<double()> clock) { ClockOverride() = std::move(clock); }

Profiler::Profiler() : num::NamedSet<ProfilingGroup>(true, true) {
  for (const char* name : {"Rendering", "Network", "Scripts", "UI"}) GetGroup(name);
}

ProfilingGroup* Profiler::GetGroup(std::string_view name) {
  if (ProfilingGroup* group = Find(name)) return group;
  auto* group = new ProfilingGroup;
  group->name = std::string(name);
  Add(name, group);
  return group;
}

void Profiler::AddTime(std::string_view groupName, float seconds) { GetGroup(groupName)->current += seconds; }

void Profiler::BeginFrame() {
  if (!enabled) return;
  for (const auto& entry : *this)
    if (entry.second) entry.second->current = 0.0f;
  frameStart = Now();
}

void Profiler::EndFrame() {
  if (!enabled) return;
  for (const auto& entry : *this) {
    if (!entry.second) continue;
    ProfilingGroup& g = *entry.second;
    g.last = g.current;
    g.total += g.current;
    g.peak = std::max(g.peak, g.current);
    g.current = 0.0f;
  }
  frameDuration = static_cast<float>(Now() - frameStart);
  ++frames;
}

std::string Profiler::Report() const {
  if (frames <= 0) return std::string();
  std::vector<const ProfilingGroup*> groups;
  for (const auto& entry : *this)
    if (entry.second && entry.second->total > 0.0) groups.push_back(entry.second);
  std::stable_sort(groups.begin(), groups.end(),
                   [](const ProfilingGroup* a, const ProfilingGroup* b) { return a->total > b->total; });
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << "Profile over " << frames << " frames (ms: total, per frame, peak)";
  for (const ProfilingGroup* g : groups)
    out << "\n  " << g->name << ": " << g->total * 1000.0 << ", " << g->total * 1000.0 / static_cast<double>(frames)
        << ", " << g->peak * 1000.0f;
  return out.str();
}

}  // namespace util

ProfileScope::ProfileScope(std::string_view name) : name_(name), start_(util::Profiler::Now()) {}

ProfileScope::~ProfileScope() {
  util::Profiler::Instance().AddTime(name_, static_cast<float>(util::Profiler::Now() - start_));
}
