// Fuzz helper: a target feeds millions of bad inputs, and each one's log line would otherwise
// go to standard error and bury the fuzzer's own report.
#pragma once

#include "engine/core/base/log/log.h"

namespace fuzz_support {

inline void SilenceLog() {
  for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
}

}  // namespace fuzz_support
