// The sample game's SWF movies: what each one holds, so that tests can check what they show.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/swfgen/swf_writer.h"

namespace swfgen {

// "shapes.swf", 160 x 120 pixels, 10 frames a second, 3 frames: frame 0 a red left half and
// a green right half; frame 1 adds a blue circle of radius 25 with a black outline at the
// centre; frame 2 turns the circle yellow through a colour transform.
constexpr Color kShapesRed{220, 30, 30, 255};
constexpr Color kShapesGreen{30, 200, 60, 255};
constexpr Color kShapesBlue{40, 60, 230, 255};
constexpr Color kShapesYellow{255, 230, 0, 255};

// "bitmap.swf", 96 x 32 pixels, three 32-pixel squares side by side: a lossless 4x4 bitmap
// (magenta left half, cyan right half), a JPEG of one colour, and a lossless bitmap with
// alpha (opaque yellow left half, transparent right half). Compressed ("CWS").
constexpr Color kBitmapMagenta{255, 0, 255, 255};
constexpr Color kBitmapCyan{0, 255, 255, 255};
constexpr Color kBitmapJpeg{200, 100, 50, 255};
constexpr Color kBitmapYellow{255, 255, 0, 255};

// "sprite.swf", 100 x 100 pixels, 12 frames a second, 4 frames. A two-frame sprite holds a
// blue 20-pixel square that it moves 40 pixels right in its second frame; the root places
// the sprite at (10, 10) and starts a short sound in frame 0, sends the FSCommand "hello"
// with the argument "world" in frame 1, and stops in frame 2, labelled "middle".
constexpr Color kSpriteBlue{0, 0, 255, 255};

// Name and bytes of every sample movie.
std::vector<std::pair<std::string, Bytes>> SampleMovies();

}  // namespace swfgen
