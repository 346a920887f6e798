// The screen's size in pixels for the flow's drawing, with the default mode's size before a device
// exists, so that fractions made from it are never divided by zero.
#pragma once

#include "engine/sprites/image_loader.h"

namespace gameflow {

inline float ScreenPixels(bool width) {
  const float pixels = width ? ui::ScreenWidthPixels() : ui::ScreenHeightPixels();
  if (pixels > 0.0f) return pixels;
  return width ? 1024.0f : 768.0f;
}

}  // namespace gameflow
