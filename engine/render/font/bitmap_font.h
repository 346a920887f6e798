// BitmapFont: a font whose glyphs are rectangles of one image, described by a Lua font file.
#pragma once

#include <memory>
#include <string>

#include "engine/render/font/font.h"

class Image;

class BitmapFont : public Font {
 public:
  explicit BitmapFont(const std::string& name);
  ~BitmapFont() override;

  // Loads the font file named by face; the other values are ignored.
  void SetParams(const std::string& face, int32_t width, int32_t height, uint8_t param, int32_t weight) override;
  void Init(const std::string&, int32_t, int32_t, int32_t, int32_t) override {}
  void DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
             uint32_t color) override;
  void Reinit() override {}
  void BindTexture() override;
  // True when the file ran and its image loaded; glyphs are read only then.
  virtual bool Load(const std::string& file);

  const std::string& ImageName() const { return imageName_; }
  Image* GetImage() const { return image_.get(); }

 private:
  std::string imageName_;
  std::unique_ptr<Image> image_;
  TextLine lines_[kMaxLines];
  GlyphData* glyphArray_[kMaxChars] = {};
};
