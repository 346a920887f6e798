// The parsed form of a movie: its characters and the control tags of each frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/swf/handlers.h"
#include "platform/swf/player.h"
#include "platform/swf/swf_types.h"

namespace swf {

struct CharacterDef {
  enum class Kind { Shape, Bitmap, Sprite, Sound };
  explicit CharacterDef(Kind k) : kind(k) {}
  virtual ~CharacterDef() = default;
  Kind kind;
};

struct BitmapDef : CharacterDef {
  BitmapDef() : CharacterDef(Kind::Bitmap) {}
  std::unique_ptr<BitmapInfo> bitmap;  // null when no render handler could take it
  int width = 0, height = 0;
};

struct FillStyle {
  enum class Type { Solid, Bitmap };
  Type type = Type::Solid;
  Rgba color;
  std::shared_ptr<BitmapDef> bitmap;  // null when not yet defined where the shape is
  int bitmapId = -1;                  // looked up when drawn if bitmap is null
  Matrix bitmapMatrix;                // shape coordinates to bitmap pixels
  BitmapWrap wrap = BitmapWrap::Repeat;
};

struct LineStyle {
  float width = 20;  // twips
  Rgba color;
};

struct ShapeDef : CharacterDef {
  ShapeDef() : CharacterDef(Kind::Shape) {}
  Rect bounds;
  struct Mesh {
    FillStyle fill;
    std::vector<int16_t> triangles;  // x, y pairs, three points a triangle
  };
  struct Line {
    LineStyle style;
    std::vector<int16_t> points;  // x, y pairs
  };
  std::vector<Mesh> meshes;
  std::vector<Line> lines;
};

// Sounds live in the sound handler; the id is only good while that handler is installed.
struct SoundDef : CharacterDef {
  SoundDef() : CharacterDef(Kind::Sound) {}
  ~SoundDef() override;
  int id = -1;
  SoundHandler* handler = nullptr;
  uint64_t handlerGeneration = 0;
};

struct ControlTag {
  enum class Kind { Place, Remove, Action, StartSound, StopSound, Background };
  Kind kind = Kind::Place;
  int depth = 0;
  // Place: PlaceObject's fields, each with its presence flag.
  bool move = false;
  std::shared_ptr<CharacterDef> character;  // hasCharacter when set
  bool hasMatrix = false, hasCxForm = false, hasRatio = false, hasName = false, hasClipDepth = false;
  Matrix matrix;
  CxForm cxform;
  int ratio = 0;
  std::string name;
  int clipDepth = 0;
  std::vector<uint8_t> actions;     // Action
  std::shared_ptr<SoundDef> sound;  // StartSound, StopSound
  int loops = 0;
  Rgba color;  // Background
};

struct Timeline {
  std::vector<std::vector<ControlTag>> frames;
  std::map<std::string, int> labels;  // lower-case label -> frame
  int FrameCount() const { return static_cast<int>(frames.size()); }
};

struct SpriteDef : CharacterDef {
  SpriteDef() : CharacterDef(Kind::Sprite) {}
  Timeline timeline;
  int nesting = 1;  // levels of sprites inside it, itself included
};

class MovieData : public MovieDefinition {
 public:
  int GetFrameCount() const override { return timeline.FrameCount(); }
  float GetFrameRate() const override { return frameRate; }
  Rect GetFrameBounds() const override { return frameBounds; }
  int GetVersion() const override { return version; }

  int version = 0;
  Rect frameBounds;
  float frameRate = 12;
  Rgba background{255, 255, 255, 255};
  Timeline timeline;
  std::map<int, std::shared_ptr<CharacterDef>> dictionary;
  std::vector<uint8_t> jpegTables;
  std::vector<std::shared_ptr<SoundDef>> streams;  // streamed sounds, one per timeline
};

// Parses a whole SWF file image; null with a log line on anything it cannot trust.
std::shared_ptr<MovieData> ParseMovie(const uint8_t* data, size_t size, const std::string& name);

// Shape tag body (after the tag header); null with reason on bad data.
std::shared_ptr<ShapeDef> ParseShape(const uint8_t* body, size_t size, int tagCode,
                                     const std::map<int, std::shared_ptr<CharacterDef>>& dict, int& id,
                                     std::string& error);

// Bitmap tags; jpegTables may be empty.
std::shared_ptr<BitmapDef> ParseBitmap(const uint8_t* body, size_t size, int tagCode,
                                       const std::vector<uint8_t>& jpegTables, int& id, std::string& error);

// Fill-style regions (closed or not) to triangles; false when the tessellator gives up.
bool Tessellate(const std::vector<std::vector<float>>& contours, std::vector<int16_t>& triangles);

uint64_t SoundHandlerGeneration();

}  // namespace swf
