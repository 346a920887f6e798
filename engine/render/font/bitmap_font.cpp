// BitmapFont: a font whose glyphs are rectangles of one image, described by a Lua font file.
#include "engine/render/font/bitmap_font.h"

#include <unordered_set>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace {

// The character a "Glyph" string names. Taking its first byte alone would turn
// "\xC3\xA9" (UTF-8 e-acute) into a code no text ever holds, so a UTF-8 character
// names itself; any other byte of 0x80 and above is read as Latin-1. Characters
// beyond 16 bits cannot be keyed and give 0 (the entry is dropped).
uint16_t GlyphCode(const std::string& glyph) {
  const auto lead = static_cast<unsigned char>(glyph[0]);
  if (lead < 0x80) return lead;
  const std::u16string wide = Utf8ToWide(glyph);
  if (wide.empty()) return lead;
  const char16_t c = wide[0];
  if (c >= 0xD800 && c < 0xE000) return 0;
  const bool replaced = c == 0xFFFD && glyph.compare(0, 3, "\xEF\xBF\xBD") != 0;
  return replaced ? lead : static_cast<uint16_t>(c);
}

}  // namespace

BitmapFont::BitmapFont(const std::string& fontName) : Font(fontName) {}

BitmapFont::~BitmapFont() = default;

void BitmapFont::SetParams(const std::string& file, int32_t, int32_t, uint8_t, int32_t) { Load(file); }

void BitmapFont::DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
                       uint32_t color) {
  if (box.x <= 0.00001f || text.empty()) return;
  int32_t lineCount = 0, charCount = 0;
  const float W = g_graphics ? static_cast<float>(g_graphics->ScreenWidth()) : 0.0f;
  const float H = g_graphics ? static_cast<float>(g_graphics->ScreenHeight()) : 0.0f;
  LayoutText(text, W * box.x, H * box.y, lines_, glyphArray_, &lineCount, &charCount);
  DrawLines(position, box, color, lines_, glyphArray_, lineCount, charCount, flags, true, text);
}

void BitmapFont::BindTexture() {
  if (image_ && image_->GetSurface() && g_graphics) g_graphics->SetTexture(0, image_.get());
}

bool BitmapFont::Load(const std::string& file) {
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), file)) {
    LOG_ERROR("Unable to load font file " << file << "!");
    return false;
  }
  luakit::Object globals = state->GetGlobals();
  extraLineSpacing = script::GetInt(globals, "Offset", 0);
  imageName_ = script::GetString(globals, "Img", "");
  image_.reset();
  if (!imageName_.empty() && g_graphics) image_ = g_graphics->LoadImage(imageName_);
  if (!image_) {
    LOG_CONTENT_ERROR("Unable to load image " << util::LoggedName(imageName_) << " of font file " << file);
    return false;
  }
  if (image_->width <= 0 || image_->height <= 0) {
    // A broken image has no size to turn pixels into texture coordinates.
    LOG_ERROR("Image " << imageName_ << " of font file " << file << " has no size");
    image_.reset();
    return false;
  }
  textureWidth = image_->width;
  textureHeight = image_->height;
  const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);

  // A font loaded again (another language's set under the same name) takes every glyph from the new
  // file: one kept from the file before would point into the old sheet. Texts laid out already
  // may hold glyphs, so they are rewritten in place, never deleted; one the new file lacks draws
  // nothing.
  std::unordered_set<uint16_t> loaded;
  luakit::Object entries = script::GetField(globals, "Font");
  const int count = entries.IsTable() ? entries.GetLength() : 0;
  bool first = true;
  for (int i = 1; i <= count; ++i) {
    luakit::Object e = entries.GetByIndex(i);
    if (!e.IsTable()) continue;
    const int32_t h = script::GetInt(e, "h", 0);
    if (first || h > height) height = h;
    first = false;
    uint16_t code;
    const std::string glyph = script::GetString(e, "Glyph", "");
    if (!glyph.empty())
      code = GlyphCode(glyph);
    else
      code = static_cast<uint16_t>(script::GetInt(e, "GlyphID", 0));
    if (code == 0 || !loaded.insert(code).second) continue;  // no code, or the first record of a code wins
    GlyphData* g = GetGlyph(code);
    const bool fresh = g == nullptr;
    if (fresh) g = new GlyphData();
    g->code = code;
    g->x = script::GetInt(e, "x", 0);
    g->y = script::GetInt(e, "y", 0);
    g->w = script::GetInt(e, "w", 0);
    g->h = h;
    g->offset = script::GetInt(e, "Offset", 0);
    g->preOffset = script::GetInt(e, "PreOffset", 0);
    const int32_t u1 = script::GetInt(e, "u1", 0), v1 = script::GetInt(e, "v1", 0);
    g->cellX = u1;
    g->cellY = v1;
    g->paramW = static_cast<int32_t>(static_cast<uint32_t>(script::GetInt(e, "u2", 0)) - static_cast<uint32_t>(u1));
    g->paramH = static_cast<int32_t>(static_cast<uint32_t>(script::GetInt(e, "v2", 0)) - static_cast<uint32_t>(v1));
    g->u = static_cast<float>(g->x) / tw;
    g->v = static_cast<float>(g->y) / th;
    g->uw = static_cast<float>(g->w) / tw;
    g->vh = static_cast<float>(h) / th;
    g->pending = 0;
    g->creationTime = 0.0f;
    if (fresh) glyphs.AddKey(code, g);
  }
  for (auto it = glyphs.begin(); it != glyphs.end(); ++it) {
    GlyphData* g = it->second;
    if (!g || loaded.count(g->code)) continue;
    g->x = g->y = g->w = g->h = g->offset = g->preOffset = 0;
    g->u = g->v = g->uw = g->vh = 0.0f;
  }
  return true;
}
