// The atlas layout: shelf packing at build time, the text form, and its checked reader.
#include "engine/render/image_atlas.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/core/base/text/text_util.h"
#include "engine/core/base/vfs/file_system.h"

namespace atlas {

namespace {

// Version 1 layouts hold whole images; version 2 gives each image's seen part after its size.
constexpr const char* kHeader = "velandra image atlases 2";
// Read still takes version 1, whose lines have no seen part: each place then gets its whole image
// as the seen part.
constexpr const char* kWholeImagesHeader = "velandra image atlases 1";
// More atlases than this would be most of a texture budget; a layout asking for them is bad.
constexpr int32_t kMostAtlases = 16;

// The side of the square a packed image takes up, padding on both sides included: 32 texels need
// 36.
int32_t Cell(int32_t side) { return side + 2 * kPadding; }

// Both boxes grow by their padding, and the comparisons are strict, so padded boxes may touch but
// not share a texel. A 10 wide image at x 2 ends its padding at 14; a neighbour at x 16 starts its
// own there, and the two do not overlap.
bool Overlap(const Place& a, const Place& b) {
  if (a.atlas != b.atlas) return false;
  // Padding included: a neighbour's padding must not cover an image's texels.
  const Seen sa = a.SeenOrWhole(), sb = b.SeenOrWhole();
  return a.x - kPadding < b.x + sb.width + kPadding && b.x - kPadding < a.x + sa.width + kPadding &&
         a.y - kPadding < b.y + sb.height + kPadding && b.y - kPadding < a.y + sa.height + kPadding;
}

// Compares against width - s.width instead of adding x and width, so that a huge x read from a
// text file cannot overflow the sum.
bool SeenFits(const Seen& s, int32_t width, int32_t height) {
  return s.x >= 0 && s.y >= 0 && s.width >= 1 && s.height >= 1 && s.x <= width - s.width && s.y <= height - s.height;
}

}  // namespace

std::string KeyOf(std::string_view name) { return ToLowerAscii(vfs::FileSystem::NormalizeName(name)); }

// Alpha is the top byte of a texel. The box starts inside out (x1 at -1), so an x1 still below 0
// at the end means that no texel had alpha, or that pixels was null.
Seen ShownBox(const uint32_t* pixels, int32_t width, int32_t height) {
  int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int32_t y = 0; pixels && y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return Seen{0, 0, 0, 0};
  return Seen{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Grows the shown box by one clear texel per side, stopped at the image's edges. In an image 64
// wide with texels 5 to 14 shown, the part runs from 4 to 15, so it is 12 wide; texels shown from
// column 0 leave no room for a margin on the left. An image with nothing shown stays whole, since
// a width of 0 would be no usable part.
Seen SeenPart(const uint32_t* pixels, int32_t width, int32_t height) {
  const Seen whole{0, 0, width, height};
  if (!pixels || width < 1 || height < 1) return whole;
  const Seen shown = ShownBox(pixels, width, height);
  if (shown.width == 0) return whole;
  // The clear texel kept beside the seen ones on each side that loses any.
  const int32_t x0 = std::max(0, shown.x - 1), y0 = std::max(0, shown.y - 1);
  const int32_t x1 = std::min(width - 1, shown.x + shown.width), y1 = std::min(height - 1, shown.y + shown.height);
  return Seen{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Places run left to right on a shelf, shelves run down an atlas, and a full atlas opens the next.
// Cells of 260 (a side of 256) fit 7 to a shelf and 7 shelves to an atlas, so the 50th such image
// starts the second atlas.
Layout Pack(std::vector<Candidate> candidates) {
  std::map<std::string, int32_t> uses;
  // Keys are counted over all candidates before any is dropped, so both holders of a shared key
  // go, even if one of them is also too large. A seen part that is empty or does not fit its image
  // falls back to the whole image.
  for (Candidate& c : candidates) {
    c.name = KeyOf(c.name);
    if (c.seen.width <= 0 || !SeenFits(c.seen, c.width, c.height)) c.seen = Seen{0, 0, c.width, c.height};
    ++uses[c.name];
  }
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [&](const Candidate& c) {
                                    return uses[c.name] > 1 || c.width < 1 || c.height < 1 ||
                                           c.width > kLargestSide || c.height > kLargestSide;
                                  }),
                   candidates.end());
  // With the tallest first, the first image on a shelf sets its height and no later one can exceed
  // it. The names are unique by now, so the last comparison settles every tie and the input order
  // does not matter.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.seen.height != b.seen.height) return a.seen.height > b.seen.height;
    if (a.seen.width != b.seen.width) return a.seen.width > b.seen.width;
    return a.name < b.name;
  });
  Layout out;
  int32_t x = 0, y = 0, shelf = 0;
  for (const Candidate& c : candidates) {
    if (out.atlasCount == 0) out.atlasCount = 1;
    if (x + Cell(c.seen.width) > kAtlasSide) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    // Only the first image of a shelf can fail this, as the later ones are no taller, so x is
    // already 0 here.
    if (y + Cell(c.seen.height) > kAtlasSide) {
      ++out.atlasCount;
      x = y = shelf = 0;
    }
    out.places.push_back({c.name, out.atlasCount - 1, x + kPadding, y + kPadding, c.width, c.height, c.seen});
    x += Cell(c.seen.width);
    shelf = std::max(shelf, Cell(c.seen.height));
  }
  // Find searches by halves and needs the places in name order, not in packing order.
  std::sort(out.places.begin(), out.places.end(), [](const Place& a, const Place& b) { return a.name < b.name; });
  return out;
}

// SeenOrWhole writes the whole size where the seen width is 0, because Read rejects a seen part
// narrower than 1. The name comes last so that it may hold spaces.
std::string Write(const Layout& layout) {
  std::ostringstream out;
  out << kHeader << "\n";
  out << "# atlas x y width height seen-x seen-y seen-width seen-height name; each atlas is " << kAtlasSide
      << " texels square, holds the seen part of each image at x y, with " << kPadding
      << " texels of padding that wrap as the whole image does\n";
  out << "atlases " << layout.atlasCount << "\n";
  for (const Place& p : layout.places) {
    const Seen s = p.SeenOrWhole();
    out << p.atlas << ' ' << p.x << ' ' << p.y << ' ' << p.width << ' ' << p.height << ' ' << s.x << ' ' << s.y << ' '
        << s.width << ' ' << s.height << ' ' << p.name << "\n";
  }
  return out.str();
}

Layout Read(std::string_view text, int32_t& rejected) {
  rejected = 0;
  Layout out;
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || (line != kHeader && line != kWholeImagesHeader)) {
    rejected = 1;
    return out;
  }
  const bool withSeen = line == kHeader;
  bool counted = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    // The first line that is neither blank nor a comment must be the atlas count alone. Without a
    // good count no place can be checked, so the whole layout is refused.
    if (!counted) {
      std::string word;
      int32_t count = 0;
      std::string rest;
      if (!(fields >> word >> count) || word != "atlases" || count < 0 || count > kMostAtlases || (fields >> rest)) {
        rejected = 1;
        return Layout{};
      }
      out.atlasCount = count;
      counted = true;
      continue;
    }
    Place p;
    if (!(fields >> p.atlas >> p.x >> p.y >> p.width >> p.height) ||
        (withSeen && !(fields >> p.seen.x >> p.seen.y >> p.seen.width >> p.seen.height))) {
      ++rejected;
      continue;
    }
    // Takes the rest of the line, spaces included. A missing name stays empty and is rejected
    // below.
    std::getline(fields >> std::ws, p.name);
    if (!withSeen) p.seen = Seen{0, 0, p.width, p.height};
    const bool inside = p.atlas >= 0 && p.atlas < out.atlasCount && p.width >= 1 && p.height >= 1 &&
                        p.width <= kLargestSide && p.height <= kLargestSide && SeenFits(p.seen, p.width, p.height) &&
                        p.x >= kPadding && p.y >= kPadding && p.x <= kAtlasSide - kPadding - p.seen.width &&
                        p.y <= kAtlasSide - kPadding - p.seen.height;
    // Find compares names exactly, so a name that is not already in key form could not be found by
    // its key.
    if (!inside || p.name.empty() || p.name != KeyOf(p.name)) {
      ++rejected;
      continue;
    }
    out.places.push_back(std::move(p));
  }
  // A place over another (or a name given twice) would show the wrong pixels: both go.
  std::sort(out.places.begin(), out.places.end(), [](const Place& a, const Place& b) { return a.name < b.name; });
  // Bad places are marked first and removed later, so that a place already marked still counts
  // against the others it overlaps.
  std::vector<bool> bad(out.places.size(), false);
  for (size_t i = 0; i < out.places.size(); ++i)
    for (size_t j = i + 1; j < out.places.size(); ++j)
      if (out.places[i].name == out.places[j].name || Overlap(out.places[i], out.places[j])) bad[i] = bad[j] = true;
  // Moves the kept places forward in their order, which leaves the list sorted for Find.
  size_t kept = 0;
  for (size_t i = 0; i < out.places.size(); ++i) {
    if (bad[i]) {
      ++rejected;
      continue;
    }
    if (kept != i) out.places[kept] = std::move(out.places[i]);
    ++kept;
  }
  out.places.resize(kept);
  return out;
}

// Expects a key from KeyOf and a sorted layout. The pointer leads into layout.places and lasts
// only until that vector changes or goes away.
const Place* Find(const Layout& layout, std::string_view key) {
  auto it = std::lower_bound(layout.places.begin(), layout.places.end(), key,
                             [](const Place& p, std::string_view k) { return p.name < k; });
  return it != layout.places.end() && it->name == key ? &*it : nullptr;
}

// Doubles from the least rows until the lowest padded edge fits: a part 30 high at y 62 ends at 94
// with its padding, so 64 becomes 128. An atlas without places gets the least rows.
int32_t AtlasRows(const Layout& layout, int32_t atlas) {
  int32_t used = 0;
  for (const Place& p : layout.places)
    if (p.atlas == atlas) used = std::max(used, p.y + p.SeenOrWhole().height + kPadding);
  int32_t rows = kLeastAtlasRows;
  while (rows < used && rows < kAtlasSide) rows *= 2;
  return rows;
}

}  // namespace atlas
