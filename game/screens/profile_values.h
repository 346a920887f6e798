// The current profile's integers as the screens read and write them.
#pragma once

#include <cstdint>

// Profile value i of the current profile; 0 without a profile store or outside its range.
int32_t ProfileValue(int32_t index);
// Ignored without a profile store or outside its range.
void SetProfileValue(int32_t index, int32_t value);
