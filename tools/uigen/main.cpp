// velandra-uigen: paints the sample game's interface images (buttons, panels, skin slices,
// loading sprites, border pieces) and background scene art (tiles, decals) as PNG files
// with alpha.
//
// Usage: velandra-uigen <output folder>
// Writes every image below under <output folder>, in the content's folder layout. The
// pictures are simple shapes computed from coordinates, so every build makes the same bytes.
#include <png.h>
// libjpeg needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Canvas {
  int w, h;
  std::vector<uint32_t> px;  // ARGB, rows from the top
  Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), 0) {}
  uint32_t& At(int x, int y) { return px[static_cast<size_t>(y * w + x)]; }
};

uint32_t Argb(int a, int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
  auto ch = [&](int s) {
    const float x = static_cast<float>((a >> s) & 0xFF), y = static_cast<float>((b >> s) & 0xFF);
    return static_cast<uint32_t>(std::lround(x + (y - x) * t)) << s;
  };
  return ch(24) | ch(16) | ch(8) | ch(0);
}

// Coverage of a pixel by a rounded rectangle inset by `inset`, with a soft one-pixel edge.
float RoundedCoverage(int x, int y, int w, int h, float radius, float inset) {
  const float px = x + 0.5f, py = y + 0.5f;
  const float l = inset, t = inset, r = w - inset, b = h - inset;
  const float cx = std::clamp(px, l + radius, r - radius), cy = std::clamp(py, t + radius, b - radius);
  const float d = std::hypot(px - cx, py - cy) - radius;
  const float outside = std::max({d, l - px, px - r, t - py, py - b});
  return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

// A rounded plate: a vertical gradient from top to bottom colour inside a darker rim.
Canvas Plate(int w, int h, float radius, uint32_t top, uint32_t bottom, uint32_t rim) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float outer = RoundedCoverage(x, y, w, h, radius, 0.0f);
      const float inner = RoundedCoverage(x, y, w, h, std::max(radius - 2.0f, 0.0f), 2.0f);
      const uint32_t fill = Mix(top, bottom, h > 1 ? static_cast<float>(y) / (h - 1) : 0.0f);
      uint32_t colour = Mix(rim, fill, inner);
      const uint32_t alpha = static_cast<uint32_t>(std::lround(outer * (colour >> 24)));
      c.At(x, y) = (colour & 0xFFFFFFu) | (alpha << 24);
    }
  return c;
}

// A tick drawn over a plate, the mark a player reads as "on": two strokes, from the left
// middle down to the bottom third and up to the top right, with soft edges.
Canvas Ticked(Canvas c, uint32_t ink) {
  const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
  const float points[3][2] = {{0.24f * w, 0.52f * h}, {0.43f * w, 0.72f * h}, {0.78f * w, 0.27f * h}};
  const float half = 0.07f * w;
  auto distance = [](float px, float py, const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float t = std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - a[0] - t * dx, py - a[1] - t * dy);
  };
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float d = std::min(distance(px, py, points[0], points[1]), distance(px, py, points[1], points[2]));
      const float cover = std::clamp(half + 0.5f - d, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      uint32_t& p = c.At(x, y);
      p = (Mix(p, ink, cover) & 0xFFFFFFu) | (p & 0xFF000000u);
    }
  return c;
}

Canvas Solid(int w, int h, uint32_t colour) {
  Canvas c(w, h);
  std::fill(c.px.begin(), c.px.end(), colour);
  return c;
}

// One slice of a nine-slice frame of 16-pixel cells, cut from a 48 x 48 plate.
Canvas SkinSlice(int column, int row, uint32_t top, uint32_t bottom, uint32_t rim) {
  const Canvas whole = Plate(48, 48, 8.0f, top, bottom, rim);
  Canvas c(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) c.At(x, y) = whole.px[static_cast<size_t>((row * 16 + y) * 48 + column * 16 + x)];
  return c;
}

// Border piece: a sandy band along the sides named by the piece, on a transparent cell.
Canvas BorderPiece(const std::string& piece, uint32_t colour) {
  constexpr int kSide = 32, kBand = 6;
  Canvas c(kSide, kSide);
  auto band = [&](bool left, bool right, bool top, bool bottom) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if ((left && x < kBand) || (right && x >= kSide - kBand) || (top && y < kBand) ||
            (bottom && y >= kSide - kBand))
          c.At(x, y) = colour;
  };
  auto dot = [&](bool left, bool top) {
    for (int y = 0; y < kBand; ++y)
      for (int x = 0; x < kBand; ++x) c.At(left ? x : kSide - 1 - x, top ? y : kSide - 1 - y) = colour;
  };
  // The band lies on the side facing the region's neighbour.
  if (piece == "l")
    band(true, false, false, false);
  else if (piece == "r")
    band(false, true, false, false);
  else if (piece == "t")
    band(false, false, true, false);
  else if (piece == "b")
    band(false, false, false, true);
  else if (piece == "corner_tl")
    band(true, false, true, false);
  else if (piece == "corner_tr")
    band(false, true, true, false);
  else if (piece == "corner_bl")
    band(true, false, false, true);
  else if (piece == "corner_br")
    band(false, true, false, true);
  else if (piece == "u_l")
    band(false, true, true, true);
  else if (piece == "u_r")
    band(true, false, true, true);
  else if (piece == "u_t")
    band(true, true, false, true);
  else if (piece == "u_b")
    band(true, true, true, false);
  else if (piece == "edge_tl")
    dot(true, true);
  else if (piece == "edge_tr")
    dot(false, true);
  else if (piece == "edge_bl")
    dot(true, false);
  else if (piece == "edge_br")
    dot(false, false);
  else if (piece == "closed")
    band(true, true, true, true);
  return c;
}

// A round, soft-edged puff: full alpha in the middle falling to nothing at the rim, for
// particles that the colour ramp tints.
Canvas Puff(int side) {
  Canvas c(side, side);
  const float centre = side / 2.0f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre) / centre;
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      c.At(x, y) = Argb(static_cast<int>(std::lround(255.0f * a * a)), 255, 255, 255);
    }
  return c;
}

// A spinner of frames side by side (or stacked): a dot going round a ring.
Canvas Spinner(int frames, int side, bool vertical, uint32_t ring, uint32_t dot) {
  Canvas c(vertical ? side : side * frames, vertical ? side * frames : side);
  const float r = side * 0.35f, cx0 = side / 2.0f;
  for (int f = 0; f < frames; ++f) {
    const float angle = 6.2831853f * f / frames;
    const float dx = cx0 + r * std::cos(angle), dy = cx0 + r * std::sin(angle);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float ringD = std::fabs(std::hypot(px - cx0, py - cx0) - r);
        const float dotD = std::hypot(px - dx, py - dy);
        uint32_t colour = 0;
        if (ringD < 1.5f) colour = ring;
        if (dotD < side * 0.12f) colour = dot;
        const int ox = vertical ? x : f * side + x, oy = vertical ? f * side + y : y;
        c.At(ox, oy) = colour;
      }
  }
  return c;
}

// A square ground tile: a base colour with soft diagonal ripples, seamless across edges.
Canvas GroundTile(int side, uint32_t base, uint32_t ripple, int waves) {
  Canvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float t = 0.5f + 0.5f * std::sin(6.2831853f * waves * static_cast<float>(x + y) / side);
      c.At(x, y) = Mix(base, ripple, t * t * 0.6f);
    }
  return c;
}

// A soft round blob: full colour in the middle fading to transparent at the rim.
float Blob(float px, float py, float cx, float cy, float rx, float ry) {
  const float d = std::hypot((px - cx) / rx, (py - cy) / ry);
  return std::clamp(1.0f - d, 0.0f, 1.0f);
}

uint32_t WithAlpha(uint32_t colour, float alpha) {
  return (colour & 0xFFFFFFu) | (static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)) << 24);
}

// A palm: a leaning trunk under a crown of five leaves.
Canvas Palm(int w, int h, uint32_t trunk, uint32_t leaf) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float axis = w * 0.5f + (h - py) * 0.12f;
      float a = 0.0f;
      uint32_t colour = trunk;
      if (py > h * 0.3f && std::fabs(px - axis) < w * 0.05f) a = 1.0f;
      for (int k = 0; k < 5; ++k) {
        const float angle = 3.14159265f * (0.1f + 0.2f * k);
        const float cx = w * 0.5f + std::cos(angle) * w * 0.28f, cy = h * 0.3f - std::sin(angle) * h * 0.12f;
        const float b = Blob(px, py, cx, cy, w * 0.24f, h * 0.07f);
        if (b > 0.05f) {
          a = std::max(a, std::min(1.0f, b * 3.0f));
          colour = leaf;
        }
      }
      c.At(x, y) = WithAlpha(colour, a);
    }
  return c;
}

// A cloud of three overlapping soft blobs.
Canvas Cloud(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float a = std::max({Blob(px, py, w * 0.3f, h * 0.6f, w * 0.25f, h * 0.38f),
                                Blob(px, py, w * 0.55f, h * 0.45f, w * 0.3f, h * 0.45f),
                                Blob(px, py, w * 0.75f, h * 0.62f, w * 0.22f, h * 0.35f)});
      c.At(x, y) = WithAlpha(Argb(255, 250, 252, 255), std::min(1.0f, a * 2.5f));
    }
  return c;
}

// A radial glow for additive drawing.
Canvas Glow(int side, uint32_t colour) {
  Canvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float b = Blob(x + 0.5f, y + 0.5f, side * 0.5f, side * 0.5f, side * 0.5f, side * 0.5f);
      c.At(x, y) = WithAlpha(colour, b * b);
    }
  return c;
}

// A horizontally repeating band of foam crests, for a decal that scrolls its texture.
Canvas Foam(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float crest = h * (0.5f + 0.25f * std::sin(6.2831853f * 2.0f * x / w));
      const float a = std::clamp(1.0f - std::fabs(y + 0.5f - crest) / (h * 0.2f), 0.0f, 1.0f);
      c.At(x, y) = WithAlpha(Argb(255, 240, 250, 255), a);
    }
  return c;
}

// A five-armed star, for a decal that turns.
Canvas Star(int side, uint32_t colour) {
  Canvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = x + 0.5f - side * 0.5f, dy = y + 0.5f - side * 0.5f;
      const float r = std::hypot(dx, dy) / (side * 0.5f);
      const float arms = 0.55f + 0.4f * std::cos(5.0f * std::atan2(dy, dx));
      c.At(x, y) = WithAlpha(colour, std::clamp((arms - r) * 8.0f, 0.0f, 1.0f));
    }
  return c;
}

// Frames of a gull side by side: a V whose wings rise and fall.
Canvas Gull(int frames, int side) {
  Canvas c(side * frames, side);
  for (int f = 0; f < frames; ++f) {
    const float lift = std::sin(6.2831853f * f / frames) * side * 0.2f;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const float px = x + 0.5f - side * 0.5f, py = y + 0.5f - side * 0.5f;
        const float wing = -lift * (1.0f - std::fabs(px) / (side * 0.5f)) + std::fabs(px) * -0.35f + side * 0.1f;
        const float a =
            std::clamp(1.5f - std::fabs(py - wing), 0.0f, 1.0f) * (std::fabs(px) < side * 0.45f ? 1.0f : 0.0f);
        c.At(f * side + x, y) = WithAlpha(Argb(255, 60, 60, 70), a);
      }
  }
  return c;
}

// A splash picture: sky over sea with a sun and a sandy island; `sunX` (0..1) moves the sun,
// so two pages can differ.
Canvas Splash(int w, int h, float sunX, uint32_t sky, uint32_t sea, uint32_t sand) {
  Canvas c(w, h);
  const int horizon = h * 3 / 5;
  const float sunCx = sunX * w, sunCy = h * 0.3f, sunR = h * 0.12f;
  const float islandCx = w * 0.5f, islandRx = w * 0.28f, islandRy = h * 0.08f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t colour;
      if (y < horizon) {
        colour = Mix(sky, Argb(255, 250, 220, 170), static_cast<float>(y) / horizon);
        const float d = std::hypot(x + 0.5f - sunCx, y + 0.5f - sunCy);
        colour = Mix(colour, Argb(255, 255, 236, 150), std::clamp(sunR + 0.5f - d, 0.0f, 1.0f));
      } else {
        colour = Mix(sea, Argb(255, 16, 52, 96), static_cast<float>(y - horizon) / (h - horizon));
      }
      const float ix = (x + 0.5f - islandCx) / islandRx, iy = (y + 0.5f - horizon) / islandRy;
      if (y >= horizon - islandRy && ix * ix + iy * iy <= 1.0f && y <= horizon + 2) colour = sand;
      c.At(x, y) = colour;
    }
  return c;
}

// A consultant's portrait: a head and shoulders in `shirt` over a plate of `back`.
Canvas Portrait(int side, uint32_t back, uint32_t shirt, uint32_t skin, uint32_t hair) {
  Canvas c = Plate(side, side, side * 0.12f, back, Mix(back, Argb(255, 0, 0, 0), 0.3f), Argb(255, 90, 70, 40));
  const float cx = side * 0.5f, headY = side * 0.4f, headR = side * 0.18f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // Shoulders: the top half of an ellipse standing on the bottom edge, inside the plate's rim.
      const float sx = (px - cx) / (side * 0.34f), sy = (py - side * 0.98f) / (side * 0.3f);
      if (sx * sx + sy * sy <= 1.0f && py < side - 3) c.At(x, y) = shirt;
      const float d = std::hypot(px - cx, py - headY);
      if (d <= headR + 0.5f) c.At(x, y) = Mix(c.At(x, y), py < headY - headR * 0.35f ? hair : skin,
                                              std::clamp(headR + 0.5f - d, 0.0f, 1.0f));
    }
  return c;
}

// A path piece on a 32-pixel tile: a stripe from the centre to each named side ('u', 'r',
// 'd', 'l'), or, for an arrow, a triangle pointing to that side.
Canvas PathPiece(const std::string& sides, bool arrow, uint32_t colour) {
  constexpr int kSide = 32, kHalfWidth = 3;
  Canvas c(kSide, kSide);
  const float mid = kSide * 0.5f;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float px = x + 0.5f - mid, py = y + 0.5f - mid;
      bool on = false;
      if (arrow) {
        // Along the pointing axis a, across it b: inside while |b| shrinks towards the tip.
        const char to = sides[0];
        const float a = to == 'r' ? px : to == 'l' ? -px : to == 'd' ? py : -py;
        const float b = (to == 'r' || to == 'l') ? py : px;
        on = a > -10.0f && a < 10.0f && std::fabs(b) < (10.0f - a) * 0.6f;
      } else {
        const bool inColumn = std::fabs(px) < kHalfWidth, inRow = std::fabs(py) < kHalfWidth;
        on = (inColumn && inRow) || (sides.find('u') != std::string::npos && inColumn && py < 0) ||
             (sides.find('d') != std::string::npos && inColumn && py > 0) ||
             (sides.find('l') != std::string::npos && inRow && px < 0) ||
             (sides.find('r') != std::string::npos && inRow && px > 0);
      }
      if (on) c.At(x, y) = colour;
    }
  return c;
}


// A 32 x 32 way piece: a centre square and an arm to each side the piece joins ("u", "d", "l",
// "r"). Roads are grey on sand with a few grains set by the ground variant; jetties are planks
// over nothing.
Canvas WayPiece(const std::string& arms, bool jetty, int variant) {
  const uint32_t ground = Argb(255, 226, 204, 150), road = Argb(255, 120, 118, 112);
  const uint32_t edge = Argb(255, 86, 84, 80), plank = Argb(255, 150, 104, 60), seam = Argb(255, 96, 64, 36);
  Canvas c(32, 32);
  auto inWay = [&](int x, int y) {
    const bool centre = x >= 8 && x < 24 && y >= 8 && y < 24;
    const bool up = arms.find('u') != std::string::npos && x >= 8 && x < 24 && y < 8;
    const bool down = arms.find('d') != std::string::npos && x >= 8 && x < 24 && y >= 24;
    const bool left = arms.find('l') != std::string::npos && y >= 8 && y < 24 && x < 8;
    const bool right = arms.find('r') != std::string::npos && y >= 8 && y < 24 && x >= 24;
    return centre || up || down || left || right;
  };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (inWay(x, y)) {
        const bool rim = !inWay(x - 1, y) || !inWay(x + 1, y) || !inWay(x, y - 1) || !inWay(x, y + 1);
        if (jetty)
          c.At(x, y) = rim || (x + y) % 6 == 0 ? seam : plank;
        else
          c.At(x, y) = rim ? edge : road;
      } else {
        const bool grain = ((x * 7 + y * 13 + variant * 5) % 23) == 0;
        c.At(x, y) = jetty ? 0 : (grain ? Argb(255, 196, 170, 112) : ground);
      }
    }
  return c;
}

// A building of w x h tiles seen from the front: walls, a roof of its colour and a door; a
// construction frame k of n shows the walls rising to k / n of their height inside a frame.
Canvas BuildingPicture(int w, int h, uint32_t roof, int frame, int frames) {
  // Power-of-two sides, as every texture here.
  auto pow2 = [](int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
  };
  const int pw = pow2(w * 32), ph = pow2(h * 32 + 24);
  Canvas c(pw, ph);
  const uint32_t wall = Argb(255, 240, 228, 200), dark = Argb(255, 90, 70, 50), wood = Argb(255, 170, 120, 70);
  const int built = frames > 0 ? ph - (ph - 8) * frame / frames : 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      uint32_t colour = 0;
      if (y >= ph / 3) colour = (x < 2 || x >= pw - 2 || y >= ph - 2) ? dark : wall;
      if (y < ph / 3 && std::abs(x - pw / 2) < (y + 1) * pw / (ph * 2 / 3) + 2) colour = roof;
      if (y >= ph - 20 && std::abs(x - pw / 2) < 6) colour = dark;
      if (frames > 0) {
        if (y < built) colour = 0;
        if ((x % 16 == 0 || y % 16 == 0) && y >= 8) colour = wood;
      }
      c.At(x, y) = colour;
    }
  return c;
}

// A flat 32 x 32 tile mark: a tint over the whole tile with a brighter rim.
Canvas TileMark(uint32_t fill, uint32_t rim) { return Plate(32, 32, 4.0f, fill, fill, rim); }


// A small figure in a strip of frames: a body and a head that bob as it walks; swimming hides
// the legs under a band of water; the action pose raises the arms. `facing` 0..3 is down,
// left, up, right: the head's face spot moves to show it.
Canvas Figure(int frames, int side, int facing, int pose, uint32_t shirt, uint32_t skin) {
  Canvas c(side * frames, side);
  for (int f = 0; f < frames; ++f) {
    const float phase = 6.2831853f * f / frames;
    const float bob = pose == 1 || pose == 2 ? std::sin(phase) * side * 0.04f : 0.0f;
    const float cx = side * 0.5f, headY = side * 0.3f + bob, bodyTop = side * 0.42f + bob;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        uint32_t colour = 0;
        const float head = std::hypot(px - cx, py - headY) - side * 0.12f;
        const bool body = std::fabs(px - cx) < side * 0.14f && py > bodyTop && py < side * 0.78f + bob;
        const float stride = pose == 1 ? std::sin(phase) * side * 0.08f : 0.0f;
        const bool legs = pose != 2 && py >= side * 0.78f + bob && py < side * 0.95f &&
                          (std::fabs(px - (cx - side * 0.06f + stride)) < side * 0.04f ||
                           std::fabs(px - (cx + side * 0.06f - stride)) < side * 0.04f);
        const bool arms = pose == 3 && std::fabs(py - (bodyTop - side * 0.04f)) < side * 0.03f &&
                          std::fabs(px - cx) < side * 0.3f;
        if (body || arms) colour = shirt;
        if (legs) colour = Argb(255, 60, 60, 90);
        if (head < 0.0f) colour = skin;
        const float spotX = facing == 1 ? -0.07f : facing == 3 ? 0.07f : 0.0f;
        if (facing != 2 && std::hypot(px - (cx + spotX * side), py - headY) < side * 0.035f) colour = Argb(255, 40, 30, 30);
        if (pose == 2 && py > side * 0.6f) colour = Mix(colour ? colour : Argb(0, 40, 110, 170), Argb(200, 60, 150, 210), 0.6f);
        c.At(f * side + x, y) = colour;
      }
  }
  return c;
}

// A small car seen from above in a strip of frames, pointing along `facing`; its wheels turn.
Canvas Car(int frames, int side, int facing, uint32_t paint) {
  Canvas c(side * frames, side);
  const bool across = facing == 1 || facing == 3;
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const float px = (x + 0.5f) / side - 0.5f, py = (y + 0.5f) / side - 0.5f;
        const float u = across ? px : py, v = across ? py : px;  // u along the car
        uint32_t colour = 0;
        if (std::fabs(u) < 0.38f && std::fabs(v) < 0.22f) colour = paint;
        const float front = facing == 0 || facing == 3 ? 0.2f : -0.2f;
        if (std::fabs(u - front) < 0.08f && std::fabs(v) < 0.16f) colour = Argb(255, 170, 210, 240);
        const bool wheel = std::fabs(std::fabs(u) - 0.24f) < 0.07f && std::fabs(std::fabs(v) - 0.25f) < 0.05f;
        if (wheel) colour = ((x + y + f) % 2) ? Argb(255, 20, 20, 20) : Argb(255, 70, 70, 70);
        c.At(f * side + x, y) = colour;
      }
  return c;
}

// A thought bubble, with an empty middle for its icon.
Canvas Bubble(int side) {
  Canvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float main = std::hypot((px - side * 0.5f) / 1.0f, (py - side * 0.42f) / 0.8f) - side * 0.4f;
      const float dot = std::hypot(px - side * 0.25f, py - side * 0.9f) - side * 0.06f;
      const float a = std::clamp(0.5f - std::min(main, dot), 0.0f, 1.0f);
      c.At(x, y) = WithAlpha(main > -1.5f && main < 0.5f ? Argb(255, 90, 90, 110) : Argb(255, 255, 255, 255), a);
    }
  return c;
}

// A crumpled scrap of litter; `kind` changes its colour and shape.
Canvas Litter(int side, int kind) {
  Canvas c(side, side);
  const uint32_t colours[3] = {Argb(255, 220, 220, 200), Argb(255, 200, 80, 60), Argb(255, 90, 160, 220)};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float px = x + 0.5f - side * 0.5f, py = y + 0.5f - side * 0.5f;
      const float angle = std::atan2(py, px);
      const float r = side * (0.22f + 0.06f * std::sin(angle * (3 + kind)));
      const float a = std::clamp(r + 0.5f - std::hypot(px, py), 0.0f, 1.0f);
      c.At(x, y) = WithAlpha(Mix(colours[kind % 3], Argb(255, 0, 0, 0), (py + side * 0.5f) / side * 0.3f), a);
    }
  return c;
}

// A crop at one of its six stages: a stalk that grows, then leaves, then fruit that ripens.
Canvas Crop(int side, int stage, uint32_t fruit) {
  Canvas c(side, side);
  const float height = side * (0.15f + 0.13f * std::min(stage, 4));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float px = x + 0.5f - side * 0.5f, py = side - (y + 0.5f);
      uint32_t colour = 0;
      if (std::fabs(px) < side * 0.04f && py < height) colour = Argb(255, 70, 130, 50);
      if (stage >= 2 && std::hypot(std::fabs(px) - side * 0.12f, py - height * 0.6f) < side * 0.09f)
        colour = Argb(255, 90, 170, 70);
      if (stage >= 4 && std::hypot(px, py - height) < side * 0.1f)
        colour = stage == 5 ? fruit : Mix(fruit, Argb(255, 120, 180, 60), 0.5f);
      c.At(x, y) = colour;
    }
  return c;
}

// A small aeroplane seen from above, nose to the right: fuselage, wings and tail.
Canvas Plane(int w, int h, uint32_t body, uint32_t trim) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w, v = (y + 0.5f) / h - 0.5f;
      uint32_t colour = 0;
      if (u > 0.05f && u < 0.95f && std::fabs(v) < 0.09f) colour = body;
      if (std::fabs(u - 0.5f) < 0.08f && std::fabs(v) < 0.45f) colour = body;
      if (u < 0.16f && std::fabs(v) < 0.22f) colour = trim;
      if (u > 0.82f && u < 0.9f && std::fabs(v) < 0.05f) colour = Argb(255, 120, 180, 230);
      c.At(x, y) = colour;
    }
  return c;
}

// The front of a building drawn over the figures in front of it: a rail across its lower edge.
Canvas FrontRail(int w, int h, int railTop, uint32_t wood) {
  Canvas c(w, h);
  for (int y = railTop; y < h - 2; ++y)
    for (int x = 0; x < w; ++x)
      if (y < railTop + 3 || x % 10 < 2) c.At(x, y) = wood;
  return c;
}

// Lays a colour over the canvas where inside(u, v) holds, u and v running 0..1 across it; four
// samples a pixel soften the edges.
template <typename Inside>
void Overlay(Canvas& c, uint32_t colour, Inside inside) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      int hits = 0;
      for (int s = 0; s < 4; ++s)
        hits += inside((x + 0.25f + 0.5f * (s % 2)) / c.w, (y + 0.25f + 0.5f * (s / 2)) / c.h) ? 1 : 0;
      if (hits) c.At(x, y) = Mix(c.At(x, y), colour | 0xFF000000u, hits / 4.0f);
    }
}

enum ToolGlyph { kGlyphRoad, kGlyphDemolish, kGlyphConsultants, kGlyphGoals, kGlyphPlants, kGlyphJungle, kGlyphClearRoad };

// A HUD tool button: the plate of its look with the picture of what the tool does.
Canvas ToolButton(int side, ToolGlyph glyph, uint32_t top, uint32_t bottom, uint32_t rim) {
  Canvas c = Plate(side, side, side / 6.0f, top, bottom, rim);
  const uint32_t ink = Argb(255, 60, 45, 30);
  switch (glyph) {
    case kGlyphRoad:  // a road running up the button with its dashed middle line
      Overlay(c, Argb(255, 120, 110, 100), [](float u, float v) { return u > 0.32f && u < 0.68f && v > 0.14f && v < 0.86f; });
      Overlay(c, Argb(255, 250, 240, 200), [](float u, float v) {
        return u > 0.47f && u < 0.53f && v > 0.18f && v < 0.82f && std::fmod(v - 0.18f, 0.16f) < 0.09f;
      });
      break;
    case kGlyphDemolish:  // a red cross
      Overlay(c, Argb(255, 210, 50, 40), [](float u, float v) {
        const bool inBox = u > 0.2f && u < 0.8f && v > 0.2f && v < 0.8f;
        return inBox && (std::fabs(u - v) < 0.09f || std::fabs(u + v - 1.0f) < 0.09f);
      });
      break;
    case kGlyphConsultants:  // a figure in a suit: head and shoulders
      Overlay(c, Argb(255, 60, 90, 150), [](float u, float v) {
        return v > 0.55f && v < 0.84f && Blob(u, v, 0.5f, 0.84f, 0.3f, 0.3f) > 0.0f;
      });
      Overlay(c, Argb(255, 240, 200, 160), [](float u, float v) { return std::hypot(u - 0.5f, v - 0.36f) < 0.15f; });
      break;
    case kGlyphGoals:  // a list with ticked lines
      Overlay(c, Argb(255, 255, 252, 240), [](float u, float v) { return u > 0.22f && u < 0.78f && v > 0.16f && v < 0.86f; });
      for (int row = 0; row < 3; ++row) {
        const float y0 = 0.26f + 0.2f * row;
        Overlay(c, Argb(255, 70, 160, 80), [y0](float u, float v) { return u > 0.29f && u < 0.39f && v > y0 && v < y0 + 0.1f; });
        Overlay(c, ink, [y0](float u, float v) { return u > 0.45f && u < 0.71f && v > y0 + 0.035f && v < y0 + 0.065f; });
      }
      break;
    case kGlyphClearRoad:  // the road, crossed out
      Overlay(c, Argb(255, 120, 110, 100), [](float u, float v) { return u > 0.32f && u < 0.68f && v > 0.14f && v < 0.86f; });
      Overlay(c, Argb(255, 210, 50, 40), [](float u, float v) {
        const bool inBox = u > 0.2f && u < 0.8f && v > 0.2f && v < 0.8f;
        return inBox && (std::fabs(u - v) < 0.07f || std::fabs(u + v - 1.0f) < 0.07f);
      });
      break;
    case kGlyphPlants:  // a sprout on a furrowed field
      for (int row = 0; row < 2; ++row) {
        const float y0 = 0.66f + 0.1f * row;
        Overlay(c, Argb(255, 130, 90, 50), [y0](float u, float v) { return u > 0.16f && u < 0.84f && v > y0 && v < y0 + 0.06f; });
      }
      Overlay(c, Argb(255, 60, 140, 50), [](float u, float v) { return std::fabs(u - 0.5f) < 0.035f && v > 0.34f && v < 0.68f; });
      Overlay(c, Argb(255, 80, 170, 60), [](float u, float v) {
        return Blob(u, v, 0.36f, 0.38f, 0.14f, 0.08f) > 0.0f || Blob(u, v, 0.64f, 0.3f, 0.14f, 0.08f) > 0.0f;
      });
      break;
    case kGlyphJungle:  // a clump of trees
      Overlay(c, Argb(255, 110, 75, 40), [](float u, float v) { return std::fabs(u - 0.5f) < 0.05f && v > 0.55f && v < 0.86f; });
      Overlay(c, Argb(255, 40, 120, 50), [](float u, float v) {
        return std::hypot(u - 0.5f, v - 0.36f) < 0.2f || std::hypot(u - 0.3f, v - 0.52f) < 0.15f ||
               std::hypot(u - 0.7f, v - 0.52f) < 0.15f;
      });
      break;
  }
  return c;
}

// The game-speed button: the speed it runs at, as play arrows (one at normal speed, two at the fast
// speed) and the factor beside them ("x1", "x4") in blocky figures that need no font.
Canvas SpeedButton(int w, int h, bool fast, uint32_t top, uint32_t bottom, uint32_t rim) {
  Canvas c = Plate(w, h, 8.0f, top, bottom, rim);
  const uint32_t ink = Argb(255, 255, 252, 240);
  const int arrows = fast ? 2 : 1;
  for (int a = 0; a < arrows; ++a) {
    const float left = 0.1f + 0.16f * a;
    Overlay(c, ink, [left](float u, float v) { return u > left && u < left + 0.18f && std::fabs(v - 0.5f) < 0.3f * (1.0f - (u - left) / 0.18f); });
  }
  // Figures on a grid of 3 x 5 cells: "x", then "1" or "4".
  static const char* const kCross[5] = {"101", "101", "010", "101", "101"};
  static const char* const kOne[5] = {"010", "110", "010", "010", "111"};
  static const char* const kFour[5] = {"101", "101", "111", "001", "001"};
  const char* const* glyphs[2] = {kCross, fast ? kFour : kOne};
  for (int g = 0; g < 2; ++g) {
    const float left = 0.56f + 0.2f * g, cellW = 0.05f, cellH = 0.12f, topV = 0.2f;
    const char* const* rows = glyphs[g];
    Overlay(c, ink, [=](float u, float v) {
      const int col = static_cast<int>(std::floor((u - left) / cellW));
      const int row = static_cast<int>(std::floor((v - topV) / cellH));
      return col >= 0 && col < 3 && row >= 0 && row < 5 && rows[row][col] == '1';
    });
  }
  return c;
}

bool Save(const std::filesystem::path& root, const std::string& name, const Canvas& c) {
  const std::filesystem::path path = root / name;
  std::filesystem::create_directories(path.parent_path());
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(c.w);
  image.height = static_cast<png_uint_32>(c.h);
  image.format = PNG_FORMAT_BGRA;  // ARGB words in memory order on little-endian machines
  if (!png_image_write_to_file(&image, path.string().c_str(), 0, c.px.data(), 0, nullptr)) {
    std::fprintf(stderr, "velandra-uigen: cannot write %s: %s\n", path.string().c_str(), image.message);
    return false;
  }
  return true;
}

// The same as a baseline JPEG (the alpha dropped), for the images whose names the engine gives as
// ".jpg".
bool SaveJpeg(const std::filesystem::path& root, const std::string& name, const Canvas& c) {
  const std::filesystem::path path = root / name;
  std::filesystem::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "velandra-uigen: cannot write %s\n", path.string().c_str());
    return false;
  }
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(c.w);
  info.image_height = static_cast<JDIMENSION>(c.h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(c.w) * 3);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const uint32_t p = c.px[static_cast<size_t>(y * c.w + x)];
      row[static_cast<size_t>(x) * 3] = static_cast<JSAMPLE>((p >> 16) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>((p >> 8) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(p & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

}  // namespace

// A tutorial arrow in a square: its tip at the corner given by (tipX, tipY) (0 or 1 each), so the
// arrow placed beside a rectangle points at it.
Canvas TutorialArrow(int side, int tipX, int tipY, uint32_t fill, uint32_t rim) {
  Canvas c(side, side);
  const float s = static_cast<float>(side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Along the diagonal towards the tip (0 far end, 1 tip), and across it.
      const float u = tipX ? (x + 0.5f) / s : 1.0f - (x + 0.5f) / s;
      const float v = tipY ? (y + 0.5f) / s : 1.0f - (y + 0.5f) / s;
      const float along = (u + v) * 0.5f, across = std::fabs(u - v);
      const bool head = along > 0.55f && across < (1.0f - along) * 1.6f;
      const bool shaft = along > 0.1f && along <= 0.6f && across < 0.12f;
      const bool inner = (along > 0.58f && across < (1.0f - along) * 1.6f - 0.08f) ||
                         (along > 0.14f && along <= 0.62f && across < 0.07f);
      if (head || shaft) c.At(x, y) = inner ? fill : rim;
    }
  return c;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velandra-uigen <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const uint32_t sea = Argb(255, 40, 110, 170), deep = Argb(255, 16, 52, 96);
  const uint32_t sand = Argb(255, 236, 214, 160), palm = Argb(255, 60, 140, 80);
  const uint32_t rim = Argb(255, 70, 50, 30);
  bool ok = true;
  ok &= Save(out, "distro/studio.png", Splash(256, 256, 0.25f, Argb(255, 90, 160, 220), sea, sand));
  ok &= Save(out, "distro/engine.png", Splash(256, 256, 0.75f, Argb(255, 200, 120, 90), sea, sand));
  // The window's icon.
  ok &= Save(out, "img/icon.png", Splash(64, 64, 0.5f, Argb(255, 90, 160, 220), sea, sand));
  ok &= Save(out, "ui_img/blue.png", Plate(64, 64, 0.0f, sea, deep, deep));
  ok &= Save(out, "ui_img/cursor.png", Solid(4, 32, Argb(255, 255, 255, 255)));
  ok &= Save(out, "ui_img/panel_bg.png", Plate(256, 256, 16.0f, sand, Argb(255, 214, 186, 128), rim));
  ok &= Save(out, "ui_img/sidebar_bg.png", Plate(64, 128, 8.0f, Argb(230, 250, 240, 210), sand, rim));
  // Tips and the hover text are written in white: their box is of the deep sea, not of the sand.
  ok &= Save(out, "ui_img/help_bg.png", Plate(128, 64, 10.0f, Argb(240, 34, 84, 120), Argb(240, 20, 58, 92), rim));
  ok &= Save(out, "ui_img/button_off.png", Plate(128, 32, 10.0f, Argb(255, 90, 170, 110), palm, rim));
  ok &= Save(out, "ui_img/button_over.png",
             Plate(128, 32, 10.0f, Argb(255, 130, 210, 140), Argb(255, 80, 170, 100), rim));
  ok &=
      Save(out, "ui_img/button_click.png", Plate(128, 32, 10.0f, Argb(255, 50, 120, 70), Argb(255, 70, 150, 90), rim));
  ok &= Save(out, "ui_img/check_off.png", Plate(32, 32, 6.0f, Argb(255, 250, 250, 240), sand, rim));
  // A box that is on carries a tick, not only another colour: on and off read apart at a glance.
  ok &= Save(out, "ui_img/check_on.png",
             Ticked(Plate(32, 32, 6.0f, Argb(255, 120, 200, 120), palm, rim), Argb(255, 30, 45, 25)));
  // The volume sliders' knob: a plain green plate, with no tick to say "on".
  ok &= Save(out, "ui_img/slider_knob.png", Plate(32, 32, 6.0f, Argb(255, 120, 200, 120), palm, rim));
  // The building editor's stand-in image for a new attachment, under the name it asks for.
  ok &= Save(out, "framework/Checkbox_Ticked.PNG", Plate(32, 32, 6.0f, Argb(255, 120, 200, 120), palm, rim));
  ok &= Save(out, "ui_img/loading_frame.png", Plate(256, 32, 12.0f, Argb(200, 20, 30, 40), Argb(200, 10, 20, 30), rim));
  ok &= Save(out, "ui_img/loading_bar.png",
             Plate(256, 16, 6.0f, Argb(255, 250, 200, 80), Argb(255, 230, 140, 40), Argb(255, 180, 100, 20)));
  ok &= Save(out, "ui_img/loading_spinner.png", Spinner(8, 32, false, Argb(160, 255, 255, 255), sand));
  ok &= Save(out, "effects/sparkle.png", Spinner(4, 16, true, 0, Argb(255, 255, 250, 200)));
  ok &= Save(out, "effects/puff.png", Puff(32));

  // The sample islander's body parts, each drawn upright along its bone.
  const uint32_t skin = Argb(255, 224, 172, 120), skinShade = Argb(255, 190, 136, 90);
  const uint32_t outline = Argb(255, 90, 60, 40);
  ok &= Save(out, "anim/img/islander_head.png", Plate(24, 24, 12.0f, skin, skinShade, outline));
  ok &= Save(out, "anim/img/islander_torso.png",
             Plate(24, 44, 8.0f, Argb(255, 240, 110, 90), Argb(255, 200, 70, 60), outline));
  ok &= Save(out, "anim/img/islander_arm.png", Plate(8, 40, 4.0f, skin, skinShade, outline));
  ok &= Save(out, "anim/img/islander_leg.png",
             Plate(10, 60, 5.0f, Argb(255, 70, 120, 200), Argb(255, 50, 90, 160), outline));
  // The hotel keeper: the islander's parts at the size of the island's figures.
  ok &= Save(out, "anim/img/keeper_head.png", Plate(8, 8, 4.0f, skin, skinShade, outline));
  ok &= Save(out, "anim/img/keeper_torso.png", Plate(8, 16, 3.0f, Argb(255, 250, 250, 245), Argb(255, 210, 210, 200), outline));
  ok &= Save(out, "anim/img/keeper_arm.png", Plate(4, 16, 2.0f, skin, skinShade, outline));
  ok &= Save(out, "anim/img/keeper_leg.png", Plate(4, 16, 2.0f, Argb(255, 60, 60, 80), Argb(255, 40, 40, 60), outline));

  const char* states[3] = {"off", "over", "click"};
  const uint32_t tops[3] = {sand, Argb(255, 250, 230, 180), Argb(255, 210, 190, 140)};
  const char* slices[9] = {"tl", "tc", "tr", "cl", "cc", "cr", "bl", "bc", "br"};
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 9; ++i)
      ok &= Save(out, std::string("ui/skin_") + states[s] + "_" + slices[i] + ".png",
                 SkinSlice(i % 3, i / 3, tops[s], Argb(255, 200, 170, 110), rim));

  const char* pieces[17] = {"l",   "r",   "t",   "b",       "corner_tl", "corner_tr", "corner_bl", "corner_br", "u_l",
                            "u_r", "u_t", "u_b", "edge_tl", "edge_tr",   "edge_bl",   "edge_br",   "closed"};
  for (const char* piece : pieces) {
    ok &= Save(out, std::string("border1/border1_") + piece + ".png", BorderPiece(piece, Argb(200, 255, 255, 255)));
    ok &= Save(out, std::string("border2/border2_") + piece + ".png", BorderPiece(piece, Argb(220, 250, 210, 60)));
  }
  // Path pieces: a path is drawn in its owner's colour, so the pieces are white. The
  // "Horizontal" piece goes on a run down a column, the "Vertical" one on a run along a row.
  const uint32_t white = Argb(230, 255, 255, 255);
  const char* pathPieces[10][3] = {{"Path_Horizontal", "ud", ""}, {"Path_Vertical", "lr", ""},
                                   {"arrow_left", "l", "a"},      {"arrow_right", "r", "a"},
                                   {"arrow_up", "u", "a"},        {"arrow_down", "d", "a"},
                                   {"Path_Top_Left", "ul", ""},   {"Path_Top_Right", "ur", ""},
                                   {"Path_Bottom_Left", "dl", ""}, {"Path_Bottom_Right", "dr", ""}};
  for (const auto& piece : pathPieces)
    ok &= Save(out, std::string("img/path/") + piece[0] + ".png", PathPiece(piece[1], piece[2][0] == 'a', white));
  // The building's progress bar and the scaffolding's yellow outline; power-of-two sizes like
  // every texture here, which the renderer requires of its textures.
  ok &= Save(out, "img/progress_empty.png", Plate(64, 8, 3.0f, Argb(200, 40, 40, 40), Argb(200, 20, 20, 20), rim));
  ok &= Save(out, "img/progress_full.png",
             Plate(64, 8, 3.0f, Argb(255, 120, 220, 90), Argb(255, 60, 160, 50), Argb(255, 40, 100, 30)));
  const uint32_t yellow = Argb(255, 250, 210, 40);
  ok &= Save(out, "img/yellowline_front.png", Solid(32, 4, yellow));
  ok &= Save(out, "img/yellowline_left.png", Solid(4, 32, yellow));
  ok &= Save(out, "img/yellowline_right.png", Solid(4, 32, yellow));

  // The island's ways: 23 road pieces of each level (named after it; the straight ones in five
  // ground variants) and 15 jetty pieces, in shape order.
  const char* shapes[15][2] = {{"tl", "dr"}, {"t", "dlr"}, {"tr", "dl"}, {"l", "udr"}, {"c", "udlr"},
                               {"r", "udl"}, {"bl", "ur"}, {"b", "ulr"}, {"br", "ul"}, {"h", "lr"},
                               {"v", "ud"},  {"lx", "r"},  {"rx", "l"},  {"tx", "d"},  {"bx", "u"}};
  for (const auto& shape : shapes) {
    const std::string suffix = shape[0];
    for (const char* level : {"level_1", "level_2", "level_3"}) {
      const std::string road = std::string("img/island/") + level + "_road_" + suffix;
      if (suffix == "h" || suffix == "v") {
        for (int v = 1; v <= 5; ++v)
          ok &= Save(out, road + "_" + std::to_string(v) + ".png", WayPiece(shape[1], false, v));
      } else {
        ok &= Save(out, road + ".png", WayPiece(shape[1], false, 0));
      }
    }
    ok &= Save(out, "img/island/jetty_" + suffix + ".png", WayPiece(shape[1], true, 0));
  }
  // Single tile sprites and the action icons.
  ok &= Save(out, "img/island/tilledground.png", TileMark(Argb(255, 130, 90, 50), Argb(255, 100, 66, 36)));
  ok &= Save(out, "img/island/untilledground.png", TileMark(Argb(160, 150, 110, 70), Argb(200, 110, 80, 50)));
  ok &= Save(out, "img/island/Icon_Action_Uproot.png", Plate(32, 32, 16.0f, Argb(255, 200, 80, 60), Argb(255, 150, 50, 40), rim));
  {
    // What a building's slot shows while it is being built (a hammer's head and handle) and torn
    // down (a cross).
    Canvas build = Plate(32, 32, 16.0f, Argb(255, 250, 200, 60), Argb(255, 220, 150, 30), rim);
    Overlay(build, Argb(255, 90, 60, 35),
            [](float u, float v) { return std::fabs(u - v) < 0.08f && u > 0.22f && u < 0.7f; });
    Overlay(build, Argb(255, 70, 70, 80), [](float u, float v) {
      const float along = (u + v) * 0.7071f - 0.9f, across = (u - v) * 0.7071f + 0.13f;
      return std::fabs(along) < 0.2f && std::fabs(across) < 0.08f;
    });
    ok &= Save(out, "img/island/Icon_Action_Build.png", build);
    Canvas destroy = Plate(32, 32, 16.0f, Argb(255, 220, 70, 55), Argb(255, 170, 40, 30), rim);
    Overlay(destroy, Argb(255, 255, 250, 240), [](float u, float v) {
      const bool inBox = u > 0.25f && u < 0.75f && v > 0.25f && v < 0.75f;
      return inBox && (std::fabs(u - v) < 0.09f || std::fabs(u + v - 1.0f) < 0.09f);
    });
    ok &= Save(out, "img/island/Icon_Action_Destroy.png", destroy);
  }
  ok &= Save(out, "img/island/ground_border_left.png", Solid(8, 32, Argb(255, 200, 176, 120)));
  ok &= Save(out, "img/island/ground_border_right.png", Solid(8, 32, Argb(255, 200, 176, 120)));
  ok &= Save(out, "img/island/TilledGround_single.png", TileMark(Argb(255, 120, 84, 46), Argb(255, 90, 60, 30)));
  ok &= Save(out, "img/island/invalid_tile.png", TileMark(Argb(120, 220, 40, 40), Argb(200, 255, 60, 60)));
  // The building and road tools' tile marks, and the plant tool's seed.
  ok &= Save(out, "img/island/valid_tile.png", TileMark(Argb(90, 80, 220, 90), Argb(180, 80, 220, 90)));
  ok &= Save(out, "img/island/build_tile.png", TileMark(Argb(140, 250, 250, 250), Argb(220, 255, 255, 255)));
  ok &= Save(out, "img/island/dark_tile.png", TileMark(Argb(110, 0, 0, 0), Argb(140, 0, 0, 0)));
  ok &= Save(out, "img/island/plant_seed.png", Plate(32, 32, 6.0f, Argb(255, 140, 100, 50), Argb(255, 100, 70, 30), rim));
  ok &= Save(out, "img/island/prime_tile.png", TileMark(Argb(90, 250, 210, 60), Argb(180, 250, 210, 60)));
  ok &= Save(out, "img/island/eco_tile.png", TileMark(Argb(90, 80, 200, 90), Argb(180, 80, 200, 90)));
  ok &= Save(out, "img/island/decor_tile.png", TileMark(Argb(90, 120, 160, 240), Argb(180, 120, 160, 240)));
  ok &= Save(out, "img/island/work_icon.png", Plate(32, 32, 16.0f, Argb(255, 250, 200, 60), Argb(255, 220, 150, 30), rim));
  ok &= Save(out, "img/island/till_icon.png", Plate(32, 32, 16.0f, Argb(255, 150, 110, 70), Argb(255, 110, 80, 50), rim));
  ok &= Save(out, "img/island/harvest_icon.png", Plate(32, 32, 16.0f, Argb(255, 120, 200, 90), palm, rim));
  // Incident icons, and the sample wildlife: flying and walking flocks, fish, and a dolphin that
  // surfaces and dives.
  ok &= Save(out, "img/island/icon_fire.png", Plate(32, 32, 16.0f, Argb(255, 250, 120, 40), Argb(255, 200, 50, 30), rim));
  ok &= Save(out, "img/island/icon_vip.png", Star(32, Argb(255, 250, 210, 60)));
  ok &= Save(out, "img/island/icon_dirty.png", Plate(32, 32, 16.0f, Argb(255, 150, 120, 80), Argb(255, 110, 90, 60), rim));
  ok &= Save(out, "img/island/bird_fly.png", Gull(4, 16));
  ok &= Save(out, "img/island/boar_walk.png", Plate(16, 16, 6.0f, Argb(255, 120, 80, 50), Argb(255, 90, 60, 40), rim));
  ok &= Save(out, "img/island/fish_swim.png", Plate(16, 8, 3.0f, Argb(200, 250, 170, 60), Argb(200, 220, 120, 40), rim));
  ok &= Save(out, "img/island/dolphin_up.png", Plate(32, 16, 8.0f, Argb(255, 120, 150, 190), Argb(255, 80, 110, 150), rim));
  ok &= Save(out, "img/island/dolphin_down.png", Foam(32, 16));
  // The parasol's three variants: the same shade in three colours.
  const uint32_t parasols[3] = {Argb(255, 230, 70, 70), Argb(255, 70, 150, 230), Argb(255, 250, 200, 60)};
  for (int i = 0; i < 3; ++i)
    ok &= Save(out, "img/buildings/parasol" + std::to_string(i + 1) + ".png", Plate(32, 32, 16.0f, parasols[i], sand, rim));
  // The sample level's buildings, and the cabin's four construction frames.
  struct Look {
    const char* name;
    int w, h;
    uint32_t roof;
  };
  const Look looks[] = {{"airport", 4, 3, Argb(255, 90, 130, 200)}, {"workshop", 2, 2, Argb(255, 150, 110, 70)},
                        {"cabin", 2, 2, Argb(255, 190, 80, 60)},    {"hotel", 3, 3, Argb(255, 200, 60, 90)},
                        {"cafe", 2, 2, Argb(255, 230, 170, 60)},    {"bin", 1, 1, Argb(255, 80, 140, 80)}};
  for (const Look& look : looks)
    ok &= Save(out, std::string("img/buildings/") + look.name + ".png", BuildingPicture(look.w, look.h, look.roof, 0, 0));
  for (int k = 1; k <= 4; ++k)
    ok &= Save(out, "img/buildings/cabin_c_" + std::to_string(k) + ".png",
               BuildingPicture(2, 2, Argb(255, 190, 80, 60), k, 4));
  // What buildings show over themselves: the construction cloud, the state icons and two
  // attachments (the hotel's flag and the cafe's steam).
  for (int k = 1; k <= 4; ++k)
    ok &= Save(out, "img/buildings/buildfx_" + std::to_string(k) + ".png", k % 2 ? Puff(64) : Cloud(64, 64));
  ok &= Save(out, "img/island/Icon_Construction_Worker.png",
             Plate(16, 16, 8.0f, Argb(255, 250, 200, 60), Argb(255, 220, 150, 30), rim));
  ok &= Save(out, "img/island/Icon_Upgrade_Star.png", Star(16, Argb(255, 255, 220, 60)));
  ok &= Save(out, "img/island/no_road_connection.png",
             Plate(16, 16, 8.0f, Argb(255, 220, 60, 50), Argb(255, 170, 40, 30), rim));
  ok &= Save(out, "img/island/no_staff_connection.png",
             Plate(16, 16, 8.0f, Argb(255, 230, 140, 40), Argb(255, 190, 100, 30), rim));
  ok &= Save(out, "img/island/demolish_marker.png", Plate(16, 16, 3.0f, Argb(255, 60, 60, 60), Argb(255, 30, 30, 30), rim));
  ok &= Save(out, "img/buildings/hotel_flag.png", Plate(16, 32, 2.0f, Argb(255, 230, 60, 80), Argb(255, 180, 40, 60), rim));
  ok &= Save(out, "img/buildings/cafe_steam.png", Cloud(32, 32));
  // The sample level's remaining building looks: the airport's plane, the cabin's front rail and
  // chimney smoke, the ATM, the jungle, the beach and the laundry that staffs the lodgings.
  ok &= Save(out, "img/buildings/airport_plane.png", Plane(64, 64, Argb(255, 235, 235, 240), Argb(255, 200, 60, 60)));
  ok &= Save(out, "img/buildings/cabin_fg.png", FrontRail(64, 128, 116, Argb(255, 150, 100, 60)));
  ok &= Save(out, "img/buildings/smoke.png", Puff(16));
  ok &= Save(out, "img/buildings/atm.png", BuildingPicture(1, 1, Argb(255, 60, 150, 90), 0, 0));
  ok &= Save(out, "img/buildings/jungle1.png", Palm(32, 64, Argb(255, 110, 80, 50), Argb(255, 40, 120, 60)));
  ok &= Save(out, "img/buildings/laundry.png", BuildingPicture(2, 2, Argb(255, 120, 190, 220), 0, 0));
  ok &= Save(out, "img/buildings/beach.png", Plate(128, 128, 24.0f, sand, Argb(255, 244, 228, 186), Argb(255, 214, 190, 140)));
  // The other buildings the tables offer: houses for those with a roof over them, plates for the
  // open ones, palms and stones for the scenery, so that nothing a player builds stands invisible.
  const Look others[] = {{"cabin2", 2, 2, Argb(255, 160, 60, 50)}, {"kitchen", 2, 2, Argb(255, 210, 110, 60)},
                         {"guards", 2, 2, Argb(255, 70, 80, 150)},  {"icestall", 1, 1, Argb(255, 240, 150, 200)},
                         {"ecohut", 1, 1, Argb(255, 90, 160, 70)},  {"statue", 1, 1, Argb(255, 170, 170, 180)}};
  for (const Look& look : others)
    ok &= Save(out, std::string("img/buildings/") + look.name + ".png", BuildingPicture(look.w, look.h, look.roof, 0, 0));
  ok &= Save(out, "img/buildings/pool.png", Plate(128, 64, 12.0f, Argb(255, 110, 200, 240), Argb(255, 60, 150, 220), Argb(255, 235, 235, 235)));
  ok &= Save(out, "img/buildings/ecosite.png", Plate(64, 64, 10.0f, Argb(255, 120, 190, 100), Argb(255, 80, 150, 70), Argb(255, 60, 110, 50)));
  ok &= Save(out, "img/buildings/bridge.png", Plate(128, 32, 2.0f, Argb(255, 180, 130, 80), Argb(255, 150, 100, 60), Argb(255, 100, 70, 40)));
  ok &= Save(out, "img/buildings/palm.png", Palm(32, 64, Argb(255, 120, 84, 50), Argb(255, 60, 140, 80)));
  ok &= Save(out, "img/buildings/appletree.png", Palm(32, 64, Argb(255, 110, 80, 50), Argb(255, 200, 60, 50)));
  ok &= Save(out, "img/buildings/rock.png", Plate(32, 32, 14.0f, Argb(255, 150, 150, 150), Argb(255, 110, 110, 110), Argb(255, 80, 80, 80)));
  ok &= Save(out, "img/buildings/cliff.png", Plate(32, 32, 4.0f, Argb(255, 140, 120, 100), Argb(255, 100, 85, 70), Argb(255, 70, 60, 50)));
  // Background scene art: ground tiles and decals.
  // Whole-screen backdrops for the scene editor's background picker.
  ok &= Save(out, "backgrounds/lagoon.png", Splash(256, 192, 0.3f, Argb(255, 150, 200, 235), sea, sand));
  ok &= Save(out, "backgrounds/dusk.png", Splash(256, 192, 0.7f, Argb(255, 235, 160, 120), deep, sand));
  ok &= Save(out, "tiles/sand.png", GroundTile(128, sand, Argb(255, 222, 196, 138), 3));
  ok &= Save(out, "tiles/water.png", GroundTile(128, sea, Argb(255, 70, 150, 200), 2));
  ok &= Save(out, "decals/palm.png", Palm(128, 160, Argb(255, 120, 84, 50), palm));
  ok &= Save(out, "decals/cloud.png", Cloud(192, 96));
  ok &= Save(out, "decals/sun_glow.png", Glow(128, Argb(255, 255, 230, 150)));
  ok &= Save(out, "decals/foam.png", Foam(128, 32));
  ok &= Save(out, "decals/starfish.png", Star(48, Argb(255, 240, 120, 80)));
  ok &= Save(out, "decals/gull.png", Gull(4, 32));
  // The sample consultants: a portrait for the hire panel and a small one for their notices.
  const uint32_t shirts[5] = {Argb(255, 200, 70, 70), Argb(255, 60, 120, 200), Argb(255, 70, 160, 90),
                              Argb(255, 150, 90, 180), Argb(255, 230, 160, 40)};
  const uint32_t hair[5] = {Argb(255, 60, 40, 20), Argb(255, 20, 20, 20), Argb(255, 200, 150, 60),
                            Argb(255, 90, 60, 40), Argb(255, 230, 220, 200)};
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    ok &= Save(out, "ui_img/consultant_" + n + ".png", Portrait(64, sand, shirts[i], skin, hair[i]));
    ok &= Save(out, "ui_img/consultant_icon_" + n + ".png", Portrait(32, sea, shirts[i], skin, hair[i]));
  }
  // An unhappy guest's face, for the notice that the island has more guests than beds.
  {
    Canvas face = Plate(32, 32, 16.0f, skin, skin, rim);
    const uint32_t ink = Argb(255, 60, 40, 30);
    Overlay(face, ink, [](float u, float v) {
      return std::hypot(u - 0.35f, v - 0.4f) < 0.07f || std::hypot(u - 0.65f, v - 0.4f) < 0.07f;
    });
    Overlay(face, ink, [](float u, float v) {
      const float r = std::hypot(u - 0.5f, v - 0.92f);
      return r > 0.24f && r < 0.31f && v < 0.76f;
    });
    ok &= Save(out, "ui_img/Customer_Mood_Unhappy.png", face);
  }
  // The goods' icons: a coin, a log, an apple, a heap of sugar and of flour, and a pie.
  {
    struct Good {
      const char* name;
      int w, h;
      float radius;
      uint32_t top, bottom;
    };
    const Good goods[] = {{"gold", 32, 32, 16.0f, Argb(255, 255, 220, 80), Argb(255, 220, 170, 40)},
                          {"wood", 32, 32, 6.0f, Argb(255, 170, 120, 70), Argb(255, 120, 80, 45)},
                          {"apple", 32, 32, 15.0f, Argb(255, 230, 70, 60), Argb(255, 170, 30, 30)},
                          {"sugar", 32, 32, 12.0f, Argb(255, 255, 255, 255), Argb(255, 225, 225, 235)},
                          {"flour", 32, 32, 12.0f, Argb(255, 245, 235, 210), Argb(255, 215, 200, 170)},
                          {"apple_pie", 32, 32, 10.0f, Argb(255, 230, 180, 100), Argb(255, 190, 130, 60)}};
    for (const Good& g : goods)
      ok &= Save(out, std::string("ui_img/icon_") + g.name + ".png", Plate(g.w, g.h, g.radius, g.top, g.bottom, rim));
  }
  // The interface's own pointer, for a game that draws its cursor itself.
  ok &= Save(out, "Cursor.png", TutorialArrow(32, 0, 0, Argb(255, 255, 255, 255), Argb(255, 30, 30, 30)));
  // The sample trophies: a star of its own colour each.
  for (int i = 0; i < 9; ++i) {
    const int shade = 40 + 20 * i;
    const std::string base = "trophies/trophy_" + std::to_string(i + 1);
    const uint32_t colour = Argb(255, 255, 255 - shade / 2, shade);
    ok &= Save(out, base + ".png", Star(64, colour));
    // The trophy screen's looks: not yet earned (grey), in place, and under the pointer.
    ok &= Save(out, base + "_disabled.png", Star(64, Argb(200, 120, 120, 120)));
    ok &= Save(out, base + "_available.png", Star(64, colour));
    ok &= Save(out, base + "_selected.png", Star(64, Mix(colour, Argb(255, 255, 255, 255), 0.4f)));
  }
  // The story's backdrop before a page names its own scene.
  ok &= SaveJpeg(out, "ui_img/blank_cutscene.jpg", Splash(256, 256, 0.5f, Argb(255, 235, 200, 140), sea, sand));
  // The HUD: figure boxes, the day icon, the day-goal medals, the game speed button in its normal
  // and fast looks, the day dial's face, the notice plate and the help tip's corner arrows.
  // The figures' boxes are dark, so that the figures the HUD colours (white, yellow, red staffing;
  // green to red pollution) read on them.
  ok &= Save(out, "ui_img/hud_box.png", Plate(128, 32, 6.0f, Argb(240, 78, 62, 44), Argb(240, 52, 40, 28), rim));
  ok &= Save(out, "ui_img/icon_day.png", Glow(32, Argb(255, 255, 210, 90)));
  ok &= Save(out, "ui_img/icon_daygoal_gold.png", Star(32, Argb(255, 250, 200, 40)));
  ok &= Save(out, "ui_img/icon_daygoal_silver.png", Star(32, Argb(255, 200, 205, 215)));
  ok &= Save(out, "ui_img/icon_daygoal_bronze.png", Star(32, Argb(255, 190, 120, 60)));
  // Winning: the summary's rating stars (empty, lit by count, eco plus and minus), the victory
  // popup's falling decorations and the first level's goal background.
  ok &= Save(out, "ui_img/perfstar_empty.png", Star(64, Argb(160, 120, 110, 90)));
  for (int i = 1; i <= 3; ++i)
    ok &= Save(out, "ui_img/perfstar_" + std::to_string(i) + ".png", Star(64, Argb(255, 250, 230 - 30 * i, 40)));
  ok &= Save(out, "ui_img/perfstar_plus.png", Star(32, Argb(255, 90, 210, 100)));
  ok &= Save(out, "ui_img/perfstar_minus.png", Star(32, Argb(255, 220, 70, 60)));
  for (int i = 1; i <= 8; ++i) {
    const uint32_t tint = Argb(255, 120 + 16 * i, 240 - 14 * i, 80 + 20 * (i % 4));
    ok &= Save(out, "ui_img/victory_decor_00" + std::to_string(i) + ".png", i % 2 ? Star(32, tint) : Glow(32, tint));
  }
  // The high-score screen's tab strip: local alone, online chosen, local chosen beside online.
  for (int i = 0; i < 3; ++i)
    ok &= Save(out, "ui_img/hstab_" + std::to_string(i) + ".png",
               Plate(256, 32, 8.0f, i == 1 ? Argb(255, 130, 210, 140) : Argb(255, 250, 240, 210), sand, rim));
  ok &= Save(out, "ui_img/level_1_goal_bg.png", Plate(256, 256, 24.0f, Argb(255, 120, 190, 230), sea, rim));
  // The other islands' victory and summary backdrops: a coral bay, and the timed island's sand.
  ok &= Save(out, "ui_img/level_2_goal_bg.png", Plate(256, 256, 24.0f, Argb(255, 236, 160, 140), sea, rim));
  ok &= Save(out, "ui_img/level_3_goal_bg.png", Plate(256, 256, 24.0f, Argb(255, 240, 210, 140), sea, rim));
  const char* speedStates[3] = {"up", "over", "down"};
  const uint32_t speedTops[3] = {Argb(255, 90, 170, 110), Argb(255, 130, 210, 140), Argb(255, 50, 120, 70)};
  // The HUD shows the "normal" look while the island runs fast and the "fourtimes" look while it
  // runs at normal speed (each offers the other speed): each shows the speed it is shown at.
  for (int i = 0; i < 3; ++i) {
    ok &= Save(out, std::string("ui_img/btn_normal_") + speedStates[i] + ".png",
               SpeedButton(64, 32, true, Mix(speedTops[i], Argb(255, 250, 160, 40), 0.6f), Argb(255, 200, 110, 30), rim));
    ok &= Save(out, std::string("ui_img/btn_fourtimes_") + speedStates[i] + ".png",
               SpeedButton(64, 32, false, speedTops[i], palm, rim));
  }
  // Build options: the button in its three looks and unavailable, and every sample building icon
  // with its blueprint (blue) and unaffordable (grey) variants.
  const uint32_t optionTops[3] = {Argb(255, 250, 240, 210), Argb(255, 255, 250, 230), Argb(255, 220, 200, 160)};
  for (int i = 0; i < 3; ++i)
    ok &= Save(out, std::string("ui_img/btn_option_") + speedStates[i] + ".png", Plate(64, 64, 10.0f, optionTops[i], sand, rim));
  // The HUD's tool buttons in the build options' three looks: road, demolition, consultants, goals,
  // the field tools, the jungle and the clearing of roads.
  const std::pair<const char*, ToolGlyph> tools[7] = {
      {"road", kGlyphRoad},     {"demolish", kGlyphDemolish}, {"consultants", kGlyphConsultants},
      {"goals", kGlyphGoals},   {"plants", kGlyphPlants},     {"jungle", kGlyphJungle},
      {"clearroad", kGlyphClearRoad}};
  for (const auto& [tool, glyph] : tools)
    for (int i = 0; i < 3; ++i)
      ok &= Save(out, std::string("ui_img/btn_") + tool + "_" + speedStates[i] + ".png",
                 ToolButton(64, glyph, optionTops[i], sand, rim));
  ok &= Save(out, "ui_img/btn_option_unavailable.png",
             Plate(64, 64, 10.0f, Argb(255, 170, 170, 170), Argb(255, 130, 130, 130), Argb(255, 90, 90, 90)));
  const std::pair<const char*, uint32_t> buildingIcons[10] = {
      {"icon_cabin", Argb(255, 200, 140, 80)},     {"icon_hotel", Argb(255, 220, 90, 80)},
      {"icon_cafe", Argb(255, 240, 170, 60)},      {"icon_pool", Argb(255, 80, 170, 230)},
      {"icon_icestall", Argb(255, 240, 150, 200)}, {"icon_bin", Argb(255, 120, 160, 110)},
      {"icon_kitchen", Argb(255, 230, 120, 40)},   {"icon_guards", Argb(255, 70, 90, 170)},
      {"icon_workshop", Argb(255, 150, 110, 70)},  {"icon_ecohut", Argb(255, 90, 160, 70)}};
  for (const auto& [icon, face] : buildingIcons) {
    ok &= Save(out, std::string("ui_img/") + icon + ".png", Plate(64, 64, 8.0f, face, palm, rim));
    ok &= Save(out, std::string("ui_img/") + icon + "_bp.png",
               Plate(64, 64, 8.0f, Argb(255, 90, 140, 220), Argb(255, 40, 80, 170), Argb(255, 230, 240, 255)));
    ok &= Save(out, std::string("ui_img/") + icon + "_bw.png",
               Plate(64, 64, 8.0f, Argb(255, 150, 150, 150), Argb(255, 110, 110, 110), Argb(255, 70, 70, 70)));
  }
  // The info panel's eco figure: a leaf for decorations, which clean the air, smoke for the rest.
  ok &= Save(out, "ui_img/icon_eco_1.png", Glow(32, Argb(255, 90, 200, 90)));
  ok &= Save(out, "ui_img/icon_eco_2.png", Glow(32, Argb(255, 150, 150, 150)));
  // The day timeline's tick, one per day above the day-goal bar.
  ok &= Save(out, "ui_img/timemarker.png", Plate(8, 16, 2.0f, Argb(255, 120, 90, 60), Argb(255, 90, 60, 40), rim));
  ok &= Save(out, "ui_img/dial_face.png", Spinner(1, 64, false, Argb(220, 255, 240, 200), Argb(255, 250, 190, 60)));
  ok &= Save(out, "ui_img/notice_bg.png", Plate(256, 64, 10.0f, Argb(235, 255, 250, 235), sand, rim));
  const char* corners[4][2] = {{"tl", "ul"}, {"bl", "dl"}, {"tr", "ur"}, {"br", "dr"}};
  for (const auto& corner : corners)
    ok &= Save(out, std::string("ui_img/help_") + corner[0] + ".png", PathPiece(corner[1], false, Argb(255, 250, 210, 60)));
  // The critters: four tourists, the work car and the event car, one strip per animation and
  // facing; their thought bubbles; litter; the sample crop's stages (its seed is the plant tool's).
  const char* facings[4] = {"down", "left", "up", "right"};
  const uint32_t touristShirts[4] = {Argb(255, 230, 90, 80), Argb(255, 80, 150, 230), Argb(255, 240, 200, 60),
                                     Argb(255, 120, 200, 120)};
  for (int v = 1; v <= 4; ++v) {
    const std::string prefix = "sprites/critters/tourist" + std::to_string(v) + "_";
    const uint32_t shirt = touristShirts[v - 1];
    ok &= Save(out, prefix + "idle.png", Figure(2, 32, 0, 0, shirt, skin));
    ok &= Save(out, prefix + "swim_idle.png", Figure(2, 32, 0, 2, shirt, skin));
    ok &= Save(out, prefix + "Action_1.png", Figure(4, 32, 0, 3, shirt, skin));
    for (int f = 0; f < 4; ++f) {
      ok &= Save(out, prefix + "Walk_" + facings[f] + ".png", Figure(4, 32, f, 1, shirt, skin));
      ok &= Save(out, prefix + "Swim_" + facings[f] + ".png", Figure(4, 32, f, 2, shirt, skin));
    }
  }
  const std::pair<const char*, uint32_t> cars[2] = {{"workcar", Argb(255, 240, 170, 40)},
                                                    {"eventcar", Argb(255, 220, 50, 50)}};
  for (const auto& [car, paint] : cars) {
    const std::string prefix = std::string("sprites/critters/") + car + "_";
    ok &= Save(out, prefix + "Action_1.png", Car(4, 32, 0, paint));
    for (int f = 0; f < 4; ++f) {
      ok &= Save(out, prefix + "idle_" + facings[f] + ".png", Car(2, 32, f, paint));
      ok &= Save(out, prefix + "Walk_" + facings[f] + ".png", Car(4, 32, f, paint));
    }
  }
  ok &= Save(out, "sprites/critters/Thought_bubble.png", Bubble(64));
  ok &= Save(out, "sprites/critters/thought_hungry.png", Plate(32, 32, 16.0f, Argb(255, 250, 170, 60), Argb(255, 220, 120, 40), rim));
  ok &= Save(out, "sprites/critters/thought_bored.png", Plate(32, 32, 16.0f, Argb(255, 140, 160, 250), Argb(255, 90, 110, 220), rim));
  ok &= Save(out, "sprites/critters/thought_mad.png", Plate(32, 32, 16.0f, Argb(255, 240, 70, 60), Argb(255, 180, 30, 30), rim));
  for (int k = 1; k <= 3; ++k) ok &= Save(out, "sprites/litter/trash" + std::to_string(k) + ".png", Litter(16, k - 1));
  for (int k = 1; k <= 6; ++k)
    ok &= Save(out, "sprites/crops/apple_plant" + std::to_string(k) + ".png", Crop(32, k - 1, Argb(255, 220, 40, 40)));
  ok &= Save(out, "effects/leaf.png", Glow(16, Argb(255, 120, 200, 90)));
  // The HUD's portrait slots: the face of a tourist one can click to find, and the advisor's close
  // mark in the corner of its popup.
  ok &= Save(out, "ui_img/portrait_tourist.png", Portrait(32, Argb(255, 120, 190, 230), touristShirts[0], skin, hair[0]));
  ok &= Save(out, "ui_img/close_mark.png", ToolButton(32, kGlyphDemolish, optionTops[0], sand, rim));
  // Guidance: the advisor's portrait on each sample level and the tutorial's four arrows, named
  // by where they sit beside what they point at.
  const uint32_t advisorShirts[3] = {Argb(255, 40, 150, 140), Argb(255, 200, 110, 60), Argb(255, 110, 80, 170)};
  for (int i = 0; i < 3; ++i)
    ok &= Save(out, "ui_img/advisor_level_" + std::to_string(i + 1) + ".png",
               Portrait(64, Argb(255, 250, 230, 180), advisorShirts[i], skin, Argb(255, 70, 50, 30)));
  const std::pair<const char*, std::pair<int, int>> arrows[4] = {
      {"tr", {0, 1}}, {"tl", {1, 1}}, {"br", {0, 0}}, {"bl", {1, 0}}};
  for (const auto& [at, tip] : arrows)
    ok &= Save(out, std::string("ui_img/tutorial_pointer_") + at + ".png",
               TutorialArrow(64, tip.first, tip.second, Argb(255, 255, 215, 60), Argb(255, 150, 80, 20)));
  return ok ? 0 : 1;
}
