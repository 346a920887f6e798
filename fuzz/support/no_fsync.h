// Fuzz helper for targets that save through the engine's atomic writer: forcing each scratch
// file to disk made them wait on the disk at every run, and what reaches the disk after a power
// cut is not what a fuzz target checks. Include in one source of the target only.
#pragma once

extern "C" int fsync(int) { return 0; }
