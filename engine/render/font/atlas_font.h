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

class AtlasFont : public Font {
 public:
  static constexpr int32_t kAtlasSize = 1024;
  static constexpr const char* kFallbackFace = "Verdana";

  explicit AtlasFont(const std::string& name);
  ~AtlasFont() override;

  // Builds the atlas: cells of 1.8 x height, the primary face and the fallback face.
  // A height that gives no cell is refused with a log line; the font then draws nothing.
  void Init(const std::string& face, int32_t width, int32_t height, int32_t weight,
            int32_t charset) override;
  void DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box,
             uint32_t flags, uint32_t color) override;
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
  // The atlas texels as ARGB (4-bit alpha, white), rows from the top; empty before Init.
  const std::vector<uint32_t>& Texels() const { return texels_; }
  Image* AtlasImage() const { return atlasImage_.get(); }
  platform::font::Face* PrimaryFace() const { return primary_.get(); }
  platform::font::Face* FallbackFace() const { return fallback_.get(); }

 private:
  void CopyToCell(const GlyphData& g);
  void Upload(const std::vector<GlyphData*>& batch);

  std::unique_ptr<Image> atlasImage_;
  uint32_t texture_ = 0;  // GL texture name, 0 without a device
  std::vector<uint32_t> texels_;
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

// The name the renderer's factory knows this kind by.
using DX8Font = AtlasFont;
