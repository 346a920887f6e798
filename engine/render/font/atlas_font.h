// AtlasFont: a TrueType font whose glyphs are rasterised on demand into cells of one 1024x1024 texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font/font.h"
#include "platform/font/coverage_bitmap.h"

class Image;
namespace platform::font {
class Face;
}

// What an atlas font needs of the renderer's device for its texture; the renderer that
// makes the font hands it one.
class AtlasTextureDevice {
 public:
  virtual ~AtlasTextureDevice();
  // False while the renderer has no device to make textures on.
  virtual bool IsReady() const = 0;
  // Gives the image a size x size texture of the texels (ARGB, rows from the top); false
  // when the device cannot make it.
  virtual bool CreateTexture(Image& image, int32_t size, const uint32_t* texels) = 0;
  // Copies width x height texels (ARGB rows) into the image's texture at (x, y).
  virtual void UpdateTexture(Image& image, int32_t x, int32_t y, int32_t width, int32_t height,
                             const uint32_t* texels) = 0;
  // Stage 0 filters linearly for the text drawn next.
  virtual void UseLinearFiltering() = 0;
};

class AtlasFont : public Font {
 public:
  static constexpr int32_t kAtlasSize = 1024;
  static constexpr const char* kFallbackFace = "Verdana";

  // Without a texture device the atlas lives in memory only (Texels) and draws untextured.
  AtlasFont(const std::string& name, std::unique_ptr<AtlasTextureDevice> textureDevice);
  ~AtlasFont() override;

  // Builds the atlas: cells of 1.8 x height, the primary face and the fallback face (the texture
  // comes with the first glyph drawn). A height that gives no cell is refused with a log line;
  // the font then draws nothing.
  void Init(const std::string& face, int32_t width, int32_t height, int32_t weight, int32_t charset) override;
  void DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
             uint32_t color) override;
  // Rasterises every pending glyph and copies it into its cell.
  void UpdateTexture(bool draw) override;
  // The glyph of a code, given a cell on first use; null when no cell can be had.
  GlyphData* FindGlyph(uint16_t code) override;
  void BindTexture() override;
  virtual void Release();

  int32_t CellSize() const { return cellSize_; }
  int32_t PendingCount() const { return pendingCount_; }
  size_t FreeCellCount() const { return freeCells_.size(); }
  // Texture passes (uploads) made so far; one per batch of new glyphs.
  int32_t UploadPasses() const { return uploadPasses_; }
  bool IsReady() const { return primary_ != nullptr; }
  // The atlas texels as ARGB (4-bit alpha, white), rows from the top, of a font that has no
  // texture (no device, or none ready at its first drawn glyph); empty before that glyph and
  // otherwise: the texture alone holds them.
  const std::vector<uint32_t>& Texels() const { return texels_; }
  Image* AtlasImage() const { return atlasImage_.get(); }
  platform::font::Face* PrimaryFace() const { return primary_.get(); }
  platform::font::Face* FallbackFace() const { return fallback_.get(); }

 private:
  // Writes the glyph's cell (its texels and the rest of the cell cleared) to out, whose rows
  // are pitch texels apart and whose first texel is the cell's corner.
  void CopyToCell(const GlyphData& g, uint32_t* out, int32_t pitch) const;
  bool CreateBlankTexture();
  // The texture (or, with no device ready, the texels in memory) and the rasterising surface;
  // false when the texture cannot be made.
  bool MakeAtlas();
  void Upload(const std::vector<GlyphData*>& batch);

  std::unique_ptr<AtlasTextureDevice> textureDevice_;
  std::unique_ptr<Image> atlasImage_;
  bool hasTexture_ = false;  // the image holds a device texture
  std::vector<uint32_t> texels_;  // the atlas in memory, only while there is no texture
  platform::font::CoverageBitmap bitmap_;
  std::unique_ptr<platform::font::Face> primary_;
  std::unique_ptr<platform::font::Face> fallback_;
  std::vector<GlyphData*> freeCells_;
  int32_t pendingCount_ = 0;
  int32_t cellSize_ = 0;
  int32_t cursorX_ = 0;
  int32_t cursorY_ = 0;
  bool drawPass_ = false;
  int32_t uploadPasses_ = 0;
};
