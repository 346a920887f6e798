// The profiler: seconds per named group, collected by ProfileScope blocks.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/base/named_set/named_set.h"

namespace util {

struct ProfilingGroup {
  float current = 0.0f;  // seconds in the running frame
  float last = 0.0f;     // seconds of the previous frame
  std::string name;
};

// An owning, case-insensitive set of groups. Times accumulate whether or not
// the profiler is enabled; only the frame bookkeeping depends on it.
class Profiler : public num::NamedSet<ProfilingGroup> {
 public:
  static Profiler& Instance();

  // A free-standing profiler (tests); the engine uses Instance(). Starts with
  // the groups "Rendering", "Network", "Scripts" and "UI".
  Profiler();

  // The group of that name, made (all times 0) when missing.
  ProfilingGroup* GetGroup(std::string_view name);
  void AddTime(std::string_view groupName, float seconds);
  // When enabled: zero every group's current time and note the frame start.
  void BeginFrame();
  // When enabled: move current into last for every group; note the frame's length.
  void EndFrame();

  double frameStart = 0.0;
  float frameDuration = 0.0f;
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
};
