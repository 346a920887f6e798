// Reader of Windows cursor files: static ".cur"/".ico" images and animated ".ani" (RIFF "ACON") cursors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct CursorFrame {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> argb;  // width * height pixels, 0xAARRGGBB, rows top-down
};

struct CursorAnimation {
  std::vector<CursorFrame> frames;
  // The steps shown in turn: frame index and duration in jiffies (1/60 s) of each.
  // A static cursor has one step of frame 0.
  std::vector<int> sequence;
  std::vector<int> jiffies;
};

// Limits on what a cursor file may claim; anything larger is refused.
constexpr int kMaxCursorSide = 256;
constexpr int kMaxCursorFrames = 256;
constexpr int kMaxCursorSteps = 1024;

// Parses a ".cur", ".ico" or ".ani" file from memory. On failure returns false,
// leaves out empty and says why in error.
bool ParseCursorFile(const uint8_t* data, size_t size, CursorAnimation& out, std::string& error);

// One icon/cursor image directory (the ".cur"/".ico" layout, also each frame of an ".ani").
bool ParseIconImage(const uint8_t* data, size_t size, CursorFrame& out, std::string& error);

}  // namespace platform
