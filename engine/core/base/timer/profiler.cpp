// Profiler groups and scoped timing over the frame timer's clock.
#include "engine/core/base/timer/profiler.h"

#include "engine/core/base/timer/frame_timer.h"

namespace util {

Profiler& Profiler::Instance() {
  static Profiler instance;
  return instance;
}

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
  frameStart = FrameTimer::Now();
}

void Profiler::EndFrame() {
  if (!enabled) return;
  for (const auto& entry : *this) {
    if (!entry.second) continue;
    entry.second->last = entry.second->current;
    entry.second->current = 0.0f;
  }
  frameDuration = static_cast<float>(FrameTimer::Now() - frameStart);
}

}  // namespace util

ProfileScope::ProfileScope(std::string_view name) : name_(name), start_(util::FrameTimer::Now()) {}

ProfileScope::~ProfileScope() {
  util::Profiler::Instance().AddTime(name_, static_cast<float>(util::FrameTimer::Now() - start_));
}
