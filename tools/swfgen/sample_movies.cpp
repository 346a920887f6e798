/*
 * Builds three small movies in memory and returns them with their file names. A builder appends
 * tags to one buffer in playing order: a definition comes before the placement that uses its id,
 * and ShowFrame closes the frame described by the tags before it. Movie then adds the header and
 * the closing tag. The frame count is passed by hand, so adding a ShowFrame means raising that
 * number too. Lengths are in twips, 20 to a pixel.
 */
#include "tools/swfgen/sample_movies.h"

#include <cmath>

namespace swfgen {
namespace {

void Add(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

Bytes Shapes() {
  Bytes t;
  Add(t, SetBackgroundColor({20, 20, 20, 255}));
  ShapeSpec red;
  red.id = 1;
  red.tagCode = 2;
  red.fill = kShapesRed;
  red.edges = RectEdges(1600, 2400);
  Add(t, DefineShape(red));
  ShapeSpec green;
  green.id = 2;
  green.tagCode = 32;
  green.fill = kShapesGreen;
  green.x = 1600;
  green.edges = RectEdges(1600, 2400);
  Add(t, DefineShape(green));
  ShapeSpec circle;
  circle.id = 3;
  circle.tagCode = 22;
  circle.fill = kShapesBlue;
  circle.lineWidth = 40;
  circle.line = {0, 0, 0, 255};
  // The path starts at the circle's rightmost point, so x = 500 with radius 500 puts the centre on
  // the shape's own origin, and placing it at (1600, 1200) centres it on the stage.
  circle.x = 500;
  circle.edges = CircleEdges(500);
  Add(t, DefineShape(circle));

  Place p;
  p.depth = 1, p.characterId = 1;
  Add(t, PlaceObject2(p));
  p.depth = 2, p.characterId = 2;
  Add(t, PlaceObject2(p));
  Add(t, ShowFrame());
  Place c;
  c.depth = 3, c.characterId = 3, c.hasMatrix = true, c.tx = 1600, c.ty = 1200;
  Add(t, PlaceObject2(c));
  Add(t, ShowFrame());
  Place tint;
  tint.depth = 3, tint.move = true, tint.hasCxForm = true;
  // Multipliers of 0 drop the old colour and the added terms supply yellow, while alpha keeps its
  // factor of 256 (1.0). The black outline turns yellow too.
  int cx[8] = {0, 0, 0, 256, kShapesYellow.r, kShapesYellow.g, kShapesYellow.b, 0};
  for (int i = 0; i < 8; ++i) tint.cx[i] = cx[i];
  Add(t, PlaceObject2(tint));
  Add(t, ShowFrame());
  return Movie(3200, 2400, 10, 3, t, false);
}

uint32_t Argb(Color c) { return (static_cast<uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b; }

Bytes Bitmaps() {
  Bytes t;
  Add(t, SetBackgroundColor({10, 10, 10, 255}));
  std::vector<uint32_t> halves(16);
  for (int i = 0; i < 16; ++i) halves[i] = Argb((i % 4) < 2 ? kBitmapMagenta : kBitmapCyan);
  Add(t, DefineBitsLossless(1, 4, 4, halves, false));
  Add(t, DefineBitsJpeg2(2, 8, 8, std::vector<uint32_t>(64, Argb(kBitmapJpeg)), 95));
  Add(t, DefineBitsLossless(3, 2, 1, {Argb(kBitmapYellow), 0x00000000}, true));
  const int ids[3] = {1, 2, 3};
  // Bitmaps 4, 8 and 2 pixels wide thus span 640 twips: 4 x 160, 8 x 80, 2 x 320. The third is one
  // pixel high, so clamping fills its lower half.
  const double scales[3] = {160, 80, 320};  // twips per bitmap pixel
  for (int i = 0; i < 3; ++i) {
    ShapeSpec s;
    s.id = 10 + i;
    s.tagCode = 32;
    s.bitmapId = ids[i];
    s.bitmapScale = scales[i];
    // The fill matrix is in shape coordinates, so it has to follow the square's left edge.
    s.bitmapX = 640 * i;
    s.x = 640 * i;
    s.edges = RectEdges(640, 640);
    Add(t, DefineShape(s));
    Place p;
    p.depth = 1 + i, p.characterId = 10 + i;
    Add(t, PlaceObject2(p));
  }
  Add(t, ShowFrame());
  return Movie(1920, 640, 12, 1, t, true);
}

Bytes Sprite() {
  Bytes t;
  ShapeSpec sq;
  sq.id = 1;
  sq.tagCode = 2;
  sq.fill = kSpriteBlue;
  sq.edges = RectEdges(400, 400);
  Add(t, DefineShape(sq));
  Bytes s;
  Place in;
  in.depth = 1, in.characterId = 1;
  Add(s, PlaceObject2(in));
  Add(s, ShowFrame());
  Place mv;
  mv.depth = 1, mv.move = true, mv.hasMatrix = true, mv.tx = 800;
  Add(s, PlaceObject2(mv));
  Add(s, ShowFrame());
  Add(t, DefineSprite(2, 2, s));
  // A tenth of a second at 22050 samples a second.
  std::vector<int16_t> beep(2205);
  for (size_t i = 0; i < beep.size(); ++i)
    beep[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 22050.0));
  Add(t, DefineSoundPcm16(3, 2, beep));

  Place p;
  p.depth = 1, p.characterId = 2, p.hasMatrix = true, p.tx = 200, p.ty = 200;
  Add(t, PlaceObject2(p));
  Add(t, StartSound(3, false));
  Add(t, ShowFrame());
  Add(t, DoAction(ActionGetUrl("FSCommand:hello", "world")));
  Add(t, ShowFrame());
  Add(t, FrameLabel("middle"));
  Add(t, DoAction(ActionStop()));
  Add(t, ShowFrame());
  Add(t, ShowFrame());
  return Movie(2000, 2000, 12, 4, t, false);
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> SampleMovies() {
  return {{"shapes.swf", Shapes()}, {"bitmap.swf", Bitmaps()}, {"sprite.swf", Sprite()}};
}

}  // namespace swfgen
