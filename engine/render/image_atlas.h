// Where the game's small images sit in shared atlas textures: the layout the content build
// packs and writes beside the images, and the reader the renderer's texture loading consults.
//
// The layout holds places only, never pixels: each image still loads from its own file and
// its pixels are copied into its place then, so a developer folder that replaces an image
// shows the replacement (and one of another size simply keeps its own texture).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace atlas {

// The content's file that holds the layout.
inline constexpr const char* kLayoutFile = "atlas/images.atlas";
// Width of every atlas texture and the most rows one may have: a power of two, so that an atlas
// coordinate times the side is exact, and within what every GL 2.1 device can make.
inline constexpr int32_t kAtlasSide = 2048;
// The fewest rows an atlas texture is made with.
inline constexpr int32_t kLeastAtlasRows = 64;
// Texels around each image that repeat its opposite edges, as the image's own texture wraps:
// a filtered sample at the image's edge reads the same neighbours in the atlas.
inline constexpr int32_t kPadding = 2;
// Larger images keep their own texture: they are backdrops and pages, drawn a few at a time.
inline constexpr int32_t kLargestSide = 256;

// The part of an image an atlas holds, in the image's texels: all of it, or what remains when
// the see-through rows and columns around it are left out. One see-through texel stays on each
// side that lost any, so that a filtered sample just outside the part reads nothing but clear
// texels, as it would in the whole image.
struct Seen {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Seen& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
  bool operator!=(const Seen& o) const { return !(*this == o); }
};

// The seen part of an image of ARGB texels (rows from the top); the whole image when no
// texel is clear of alpha (or none is seen at all).
Seen SeenPart(const uint32_t* pixels, int32_t width, int32_t height);
// The box of the texels with any alpha; width 0 when there are none.
Seen ShownBox(const uint32_t* pixels, int32_t width, int32_t height);

struct Place {
  std::string name;  // the archive's form of the image's name, lower case ("island/icon_fire.png")
  int32_t atlas = 0;
  int32_t x = 0;  // the first texel of the image's seen part, inside its padding
  int32_t y = 0;
  int32_t width = 0;  // of the whole image
  int32_t height = 0;
  Seen seen;  // width 0: the whole image
  Seen SeenOrWhole() const { return seen.width > 0 ? seen : Seen{0, 0, width, height}; }
};

struct Layout {
  int32_t atlasCount = 0;
  std::vector<Place> places;  // sorted by name
};

struct Candidate {
  Candidate() = default;
  Candidate(std::string n, int32_t w, int32_t h, Seen s = {}) : name(std::move(n)), width(w), height(h), seen(s) {}
  std::string name;
  int32_t width = 0;
  int32_t height = 0;
  Seen seen;  // width 0: the whole image
};

// The key an image's name is found under: the archive's form of the name ('\' or '/', last
// folder and file), in lower case.
std::string KeyOf(std::string_view name);

// Packs the seen parts of the candidates that fit (both sides 1..kLargestSide) into as few
// atlases as shelves allow, tallest first; two candidates with one key both stay out, as the archive could hold
// only one of them. The same candidates give the same layout.
Layout Pack(std::vector<Candidate> candidates);

std::string Write(const Layout& layout);

// Reads a layout; a line that does not read, a place outside its atlas or over another place
// is left out and counted in rejected. An unknown version gives an empty layout.
Layout Read(std::string_view text, int32_t& rejected);

// The place of a key in a layout read or packed, or null.
const Place* Find(const Layout& layout, std::string_view key);

// Rows the texture of an atlas needs for its places, padding included: a power of two from
// kLeastAtlasRows to kAtlasSide, so that coordinates stay exact. The shelves fill an atlas
// from the top, and the rows below the last shelf would hold nothing but memory.
int32_t AtlasRows(const Layout& layout, int32_t atlas);

}  // namespace atlas
