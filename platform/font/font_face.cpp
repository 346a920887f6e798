// TrueType faces on FreeType, sized and measured the way GDI sizes and measures its fonts.
#include "platform/font/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace platform::font {
namespace {

// The widest or tallest glyph drawn, in cell heights.
constexpr int kMaxGlyphCells = 16;

// One library for the process; fonts are used from the main thread only.
FT_Library Library() {
  // Started on the first call and kept from then on. A failed start is kept as null too, so later
  // calls do not try again.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

FT_Face AsFace(void* p) { return static_cast<FT_Face>(p); }

std::string ErrorText(FT_Error e) {
  // FreeType gives null here when it is built without its error texts; the number is shown then.
  const char* s = FT_Error_String(e);
  return s ? std::string(s) : "FreeType error " + std::to_string(e);
}

// FreeType opens a path with stdio, which waits forever on a named pipe with no writer: only a
// plain file (a link followed) is handed to it.
bool IsPlainFontFile(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;  // FreeType tells what is missing
  error = "font file " + path + " is a folder, a pipe or a device, not a file";
  return false;
}

}  // namespace

// Works byte by byte without the locale, so the bytes of UTF-8 letters outside ASCII pass through
// unchanged.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

Face::~Face() {
  // The destructor's body runs before the members go, so memory_ still holds the bytes FreeType
  // reads from while it closes the face. face_ is null when opening failed.
  if (face_) FT_Done_Face(AsFace(face_));
}

// The library to open a face of this height with; null (and why) when the
// height is not positive or FreeType did not start.
static FT_Library LibraryFor(int height, std::string& error) {
  if (height <= 0) {
    error = "font height " + std::to_string(height) + " is not positive";
    return nullptr;
  }
  FT_Library lib = Library();
  if (!lib) error = "FreeType did not start";
  return lib;
}

std::unique_ptr<Face> Face::Open(const std::string& path, int height, int width, bool embolden, std::string& error) {
  FT_Library lib = LibraryFor(height, error);
  if (!lib) return nullptr;
  if (!IsPlainFontFile(path, error)) return nullptr;
  std::unique_ptr<Face> face(new Face());
  FT_Face ft = nullptr;
  if (FT_Error e = FT_New_Face(lib, path.c_str(), 0, &ft)) {
    error = "cannot read font file " + path + ": " + ErrorText(e);
    return nullptr;
  }
  // The face is handed over before Setup runs, so that a failing Setup closes it through the
  // destructor.
  face->face_ = ft;
  face->path_ = path;
  face->embolden_ = embolden;
  if (!face->Setup(height, width, error)) return nullptr;
  return face;
}

std::unique_ptr<Face> Face::OpenMemory(std::vector<uint8_t> bytes, int height, int width, bool embolden,
                                       std::string& error) {
  FT_Library lib = LibraryFor(height, error);
  if (!lib) return nullptr;
  std::unique_ptr<Face> face(new Face());
  // FreeType reads from these bytes without copying them, so they move into the face first and
  // must not change or be freed before FT_Done_Face. path_ stays empty for such a face.
  face->memory_ = std::move(bytes);
  FT_Face ft = nullptr;
  if (FT_Error e = FT_New_Memory_Face(lib, face->memory_.data(), static_cast<FT_Long>(face->memory_.size()), 0, &ft)) {
    error = "cannot read font data: " + ErrorText(e);
    return nullptr;
  }
  face->face_ = ft;
  face->embolden_ = embolden;
  if (!face->Setup(height, width, error)) return nullptr;
  return face;
}

// Turns a cell height into the em size FreeType wants, then derives the metrics from the same
// scale. It needs face_ set, and both ways of opening drop the face when it gives false.
bool Face::Setup(int height, int width, std::string& error) {
  FT_Face ft = AsFace(face_);
  family_ = ft->family_name ? ft->family_name : "";
  if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
    error = "font " + family_ + " is not a scalable face";
    return false;
  }
  // GDI's cell is the Windows ascent plus descent of the OS/2 table.
  double ascentUnits = ft->ascender, descentUnits = -ft->descender;
  // Half an em stands in for the average width when the OS/2 table gives none.
  double averageUnits = ft->units_per_EM / 2.0;
  // FreeType marks a missing OS/2 table with version 0xFFFF. The ascender and descender taken
  // above then stay in use, as they do when both Windows values are zero.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascentUnits = os2->usWinAscent;
      descentUnits = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) averageUnits = os2->xAvgCharWidth;
  }
  if (ascentUnits + descentUnits <= 0) {
    error = "font " + family_ + " has no vertical metrics";
    return false;
  }
  // With ascent 1900, descent 500, 2000 units per em and height 24, the scale is 24 / 2400 = 0.01
  // and the em is 20 pixels, less than the cell.
  const double scale = height / (ascentUnits + descentUnits);  // pixels per font unit
  const double emPixels = scale * ft->units_per_EM;
  double xStretch = 1.0;
  // With an average of 1000 units at scale 0.01, characters are 10 pixels wide; a width of 15
  // stretches them by 1.5. The lower bound keeps the divisor above zero.
  if (width > 0) xStretch = width / std::max(averageUnits * scale, 1e-6);
  const auto charHeight = static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0));
  const auto charWidth = static_cast<FT_F26Dot6>(std::lround(emPixels * xStretch * 64.0));
  if (charHeight < 1 || charWidth < 1) {
    error = "font size too small";
    return false;
  }
  // Sizes are in 64ths of a point, and at 72 dots per inch a point is one pixel, so 20 pixels go
  // in as 1280.
  if (FT_Error e = FT_Set_Char_Size(ft, charWidth, charHeight, 72, 72)) {
    error = "cannot size font " + family_ + ": " + ErrorText(e);
    return false;
  }
  // Ascent and descent are rounded apart and then added, so the height can differ from the one
  // asked for: 12.5 and 3.5 pixels of a 16-pixel cell become 13 and 4, giving 17.
  metrics_.ascent = static_cast<int>(std::lround(ascentUnits * scale));
  metrics_.descent = static_cast<int>(std::lround(descentUnits * scale));
  metrics_.height = metrics_.ascent + metrics_.descent;
  metrics_.averageWidth = static_cast<int>(std::lround(averageUnits * scale * xStretch));
  return true;
}

void Face::Link(std::unique_ptr<Face> linked) {
  if (linked) linked_.push_back(std::move(linked));
}

// Null has two meanings: this face has the glyph itself, or no linked face has it either. In both
// cases the caller goes on with its own face. The pointer stays owned by linked_.
Face* Face::LinkedFor(uint32_t code) const {
  if (linked_.empty() || FT_Get_Char_Index(AsFace(face_), code) != 0) return nullptr;
  for (const auto& face : linked_)
    if (face->Covers(code)) return face.get();
  return nullptr;
}

bool Face::Covers(uint32_t code) const {
  // The face's own glyph is tested first because LinkedFor also gives null when it exists. Through
  // this call linked faces search their own links too.
  return FT_Get_Char_Index(AsFace(face_), code) != 0 || LinkedFor(code) != nullptr;
}

// Leaves the glyph in the face's single slot, where the next load overwrites it, so callers must
// read it before loading another.
bool Face::LoadGlyph(uint32_t code, bool render) {
  FT_Face ft = AsFace(face_);
  // Embedded bitmaps are passed over, so the outline is used, which can be emboldened and
  // stretched.
  if (FT_Load_Char(ft, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  // Done for measuring as well as drawing, since emboldening also widens the advance.
  if (embolden_ && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(ft->glyph);
  if (!render) return true;
  // A damaged or hostile face can give a glyph outline thousands of cells across: FreeType would
  // allocate and clear a bitmap of hundreds of megabytes for it, on every draw. No real glyph
  // comes near this many cells, so such a glyph draws nothing.
  if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    // The control box encloses the outline's control points, so it is never smaller than the
    // outline. It is in 64ths of a pixel: for a 20-pixel cell the limit is 64 * 16 * 20 = 20480,
    // or 320 pixels.
    FT_Outline_Get_CBox(&ft->glyph->outline, &box);
    const double limit = 64.0 * kMaxGlyphCells * std::max(metrics_.height, 1);
    if (static_cast<double>(box.xMax) - box.xMin > limit || static_cast<double>(box.yMax) - box.yMin > limit)
      return false;
  }
  return FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

void Face::CharExtent(uint32_t code, int& cx, int& cy) {
  // The linked face answers with its own cell height and keeps the advance in its own cache.
  if (Face* linked = LinkedFor(code)) return linked->CharExtent(code, cx, cy);
  cy = metrics_.height;
  auto it = advances_.find(code);
  if (it != advances_.end()) {
    cx = it->second;
    return;
  }
  int advance = 0;
  // Rounds 64ths to the nearest pixel: 672 is 10.5 pixels, and (672 + 32) >> 6 gives 11. A glyph
  // that fails to load keeps an advance of 0, which is cached like any other.
  if (LoadGlyph(code, false)) advance = static_cast<int>((AsFace(face_)->glyph->advance.x + 32) >> 6);
  advances_.emplace(code, advance);
  cx = advance;
}

void Face::DrawChar(uint32_t code, CoverageBitmap& target, int x, int y, const Rect& clip) {
  if (Face* linked = LinkedFor(code)) return linked->DrawChar(code, target, x, y, clip);
  if (!LoadGlyph(code, true)) return;
  const FT_GlyphSlot slot = AsFace(face_)->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // A space has an advance but no pixels, so it ends here.
  if (bm.buffer == nullptr || bm.rows == 0 || bm.width == 0) return;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
  // bitmap_left counts right from the pen and bitmap_top up from the baseline. With y 10, ascent
  // 15 and bitmap_top 12, the baseline is at 25 and the first row at 13.
  const int left = x + slot->bitmap_left;
  const int top = y + metrics_.ascent - slot->bitmap_top;
  Rect area{left, top, left + static_cast<int>(bm.width), top + static_cast<int>(bm.rows)};
  area.left = std::max(area.left, clip.left);
  area.top = std::max(area.top, clip.top);
  area.right = std::min(area.right, clip.right);
  area.bottom = std::min(area.bottom, clip.bottom);
  // Besides the bitmap's edges, this turns an area that missed the clip rectangle, and so came out
  // inside out, into an empty one that the loops skip.
  area = target.Clip(area);
  const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
  const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
  for (int py = area.top; py < area.bottom; ++py) {
    const int row = py - top;
    const unsigned char* src =
        bm.buffer + static_cast<size_t>(bm.pitch >= 0 ? row : static_cast<int>(bm.rows) - 1 - row) * pitch;
    uint8_t* dst = target.Row(py);
    for (int px = area.left; px < area.right; ++px) {
      const int col = px - left;
      int value;
      // One bit a pixel, highest bit first: column 10 is in byte 1 under mask 0x20.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        value = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
      else
        value = levels == 255 ? src[col] : src[col] * 255 / levels;
      // Taking the larger value keeps a glyph's empty pixels from erasing a neighbour it overlaps.
      if (value > dst[px]) dst[px] = static_cast<uint8_t>(value);
    }
  }
}

int Face::DrawText(std::u16string_view text, CoverageBitmap& target, int x, int y, const Rect& clip) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    // A surrogate pair becomes one code and uses up both units: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. A surrogate without its partner goes on as a code of its own.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    DrawChar(code, target, x, y, clip);
    int cx = 0, cy = 0;
    // Picks the same linked face as DrawChar did, so the pen moves by the advance of the glyph
    // drawn.
    CharExtent(code, cx, cy);
    x += cx;
  }
  return x;
}

FaceRegistry& FaceRegistry::Instance() {
  static FaceRegistry registry;
  return registry;
}

bool FaceRegistry::AddFontFile(const std::string& path, std::string& error) {
  // Paths are compared as plain text, and a known one is not read again.
  for (const File& f : files_)
    if (f.path == path) return true;
  FT_Library lib = Library();
  if (!lib) {
    error = "FreeType did not start";
    return false;
  }
  if (!IsPlainFontFile(path, error)) return false;
  FT_Face ft = nullptr;
  if (FT_Error e = FT_New_Face(lib, path.c_str(), 0, &ft)) {
    error = "cannot read font file " + path + ": " + ErrorText(e);
    return false;
  }
  // The face is opened just to learn its name and style. All of that is copied out before
  // FT_Done_Face, which frees the name; Face::Open reads the file anew.
  File file;
  file.path = path;
  file.family = LowerAscii(ft->family_name ? ft->family_name : "");
  file.bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  file.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  const bool scalable = FT_IS_SCALABLE(ft);
  FT_Done_Face(ft);
  if (!scalable || file.family.empty()) {
    error = "font file " + path + " has no scalable named face";
    return false;
  }
  files_.push_back(std::move(file));
  return true;
}

bool FaceRegistry::RemoveFontFile(const std::string& path) {
  const auto before = files_.size();
  files_.erase(std::remove_if(files_.begin(), files_.end(), [&](const File& f) { return f.path == path; }),
               files_.end());
  return files_.size() != before;
}

void FaceRegistry::SetAlias(const std::string& face, const std::string& family) {
  aliases_[LowerAscii(face)] = LowerAscii(family);
}

void FaceRegistry::SetLinks(const std::string& family, const std::vector<std::string>& linked) {
  // Replaces the earlier list. An empty one leaves the family without links.
  std::vector<std::string>& list = links_[LowerAscii(family)];
  list.clear();
  for (const std::string& f : linked) list.push_back(LowerAscii(f));
}

void FaceRegistry::Clear() {
  files_.clear();
  aliases_.clear();
  links_.clear();
}

const FaceRegistry::File* FaceRegistry::Best(const std::string& family, bool bold) const {
  const File* best = nullptr;
  int bestScore = -1;
  for (const File& f : files_) {
    if (f.family != family) continue;
    // Upright counts 2 and the asked weight 1, so an upright file of the wrong weight (2) beats an
    // italic one of the right weight (1). On a tie the file added first stays.
    const int score = (f.italic ? 0 : 2) + (f.bold == bold ? 1 : 0);
    if (score > bestScore) {
      best = &f;
      bestScore = score;
    }
  }
  return best;
}

FaceRegistry::Match FaceRegistry::Find(const std::string& face, int weight) const {
  std::string family = LowerAscii(face);
  // An alias wins even over a registered family of the same name. The links below are looked up by
  // the name it leads to.
  if (auto it = aliases_.find(family); it != aliases_.end()) family = it->second;
  const bool wantBold = weight >= 600;
  Match m;
  const File* best = Best(family, wantBold);
  if (!best) return m;
  m.path = best->path;
  // Only missing boldness is made up for; a bold file found for a regular weight is used as it is.
  m.embolden = wantBold && !best->bold;
  if (auto it = links_.find(family); it != links_.end()) {
    for (const std::string& linkedFamily : it->second) {
      // Linked names must be family names, as aliases are not applied to them. Unregistered
      // families and the main file itself are left out.
      const File* f = Best(linkedFamily, wantBold);
      if (f && f->path != m.path) m.linked.push_back({f->path, wantBold && !f->bold});
    }
  }
  return m;
}

}  // namespace platform::font
