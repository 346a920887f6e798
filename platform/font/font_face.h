// TrueType faces on FreeType, sized and measured the way GDI sizes and measures its fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/font/coverage_bitmap.h"

namespace platform::font {

// GDI's text metrics of a created font, in pixels.
struct FaceMetrics {
  int ascent = 0;        // baseline below the cell's top
  int descent = 0;       // cell bottom below the baseline
  int height = 0;        // ascent + descent: the cell height GDI reports
  int averageWidth = 0;  // what GDI's width parameter asks for
};

// One face at one size. A positive height is GDI's cell height (ascent plus
// descent, from the face's Windows metrics); a width of 0 keeps the face's
// own proportions, another width stretches it so the average character is
// that wide. Weights of 600 and more on a face without a bold file are
// emboldened by FreeType, as GDI simulates bold.
class Face {
 public:
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // Null with a reason when the file cannot be read, is not a scalable face,
  // or the height is not positive.
  static std::unique_ptr<Face> Open(const std::string& path, int height, int width, bool embolden, std::string& error);
  // The same over bytes in memory (kept alive by the face).
  static std::unique_ptr<Face> OpenMemory(std::vector<uint8_t> bytes, int height, int width, bool embolden,
                                          std::string& error);

  const FaceMetrics& Metrics() const { return metrics_; }
  const std::string& FamilyName() const { return family_; }
  const std::string& Path() const { return path_; }
  bool Emboldened() const { return embolden_; }

  // Adds a face that draws the characters this one has no glyph for, as the
  // system's font linking does: the first linked face that has a character
  // measures and draws it.
  void Link(std::unique_ptr<Face> linked);

  // Whether the face, or a face linked to it, has a glyph for the code (not
  // the missing-glyph box).
  bool Covers(uint32_t code) const;
  // GDI's extent of one character: its advance and the cell height.
  void CharExtent(uint32_t code, int& cx, int& cy);
  // Rasterises one character white-on-black with its cell's top-left at (x, y);
  // each pixel keeps the larger of its value and the glyph's coverage. Nothing is
  // written outside `clip` or the bitmap. A missing code draws the face's box glyph.
  void DrawChar(uint32_t code, CoverageBitmap& target, int x, int y, const Rect& clip);
  // A run of UTF-16 text from (x, y), pen advancing by each extent; gives the pen's end x.
  int DrawText(std::u16string_view text, CoverageBitmap& target, int x, int y, const Rect& clip);

 private:
  Face() = default;
  bool Setup(int height, int width, std::string& error);
  bool LoadGlyph(uint32_t code, bool render);
  // The linked face that draws a code this face lacks, or null.
  Face* LinkedFor(uint32_t code) const;

  void* face_ = nullptr;  // FT_Face
  std::vector<uint8_t> memory_;
  std::string path_;
  std::string family_;
  bool embolden_ = false;
  FaceMetrics metrics_;
  std::unordered_map<uint32_t, int> advances_;
  std::vector<std::unique_ptr<Face>> linked_;
};

// The face names that fonts are created by, mapped to registered TTF files
// (the stand-in for the system's font table).
class FaceRegistry {
 public:
  static FaceRegistry& Instance();

  FaceRegistry() = default;

  // Reads the family and style of a TTF file and makes it findable by family
  // name. False with a reason when FreeType cannot read it. Adding a file twice
  // keeps one entry.
  bool AddFontFile(const std::string& path, std::string& error);
  // Forgets a file added before; false when it was not registered.
  bool RemoveFontFile(const std::string& path);
  // A face name that stands for a registered family ("Verdana" -> "DejaVu Sans").
  // Names ignore ASCII letter case; one hop only.
  void SetAlias(const std::string& face, const std::string& family);
  // Families whose files draw the characters a family lacks, in order
  // ("DejaVu Sans" -> "VL PGothic"), as the system's font links do.
  void SetLinks(const std::string& family, const std::vector<std::string>& linked);
  void ClearAliases() {
    aliases_.clear();
    links_.clear();
  }
  void Clear();

  struct Match {
    std::string path;       // empty: no registered file draws this face
    bool embolden = false;  // bold asked for, only a regular file found
    struct Linked {
      std::string path;
      bool embolden = false;
    };
    std::vector<Linked> linked;  // registered files of the family's links, in order
  };
  // The file for a face at a GDI weight (600 and more is bold): upright files
  // before italic ones, the file of the asked weight before the other one;
  // and the files of its linked families chosen the same way.
  Match Find(const std::string& face, int weight) const;

  size_t FileCount() const { return files_.size(); }

 private:
  struct File {
    std::string path;
    std::string family;  // lower case
    bool bold = false;
    bool italic = false;
  };
  const File* Best(const std::string& family, bool bold) const;

  std::vector<File> files_;
  std::unordered_map<std::string, std::string> aliases_;             // lower case both
  std::unordered_map<std::string, std::vector<std::string>> links_;  // lower case
};

// ASCII lower case, the way face names compare.
std::string LowerAscii(std::string_view text);

}  // namespace platform::font
