// Where start-up and shutdown spend their time: each step logs, at the comment level, the
// milliseconds since the process began running our code and since the step before.
#pragma once

#include <cstdint>

namespace util {

// Logs "Trace: <step> at <t> ms (+<dt> ms)". The clock starts with the program's
// static set-up, so the dynamic loader's share is the only part left out.
void TraceStep(const char* step);

// Microseconds since the trace's clock started.
int64_t TraceMicroseconds();

}  // namespace util
