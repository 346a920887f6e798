// AtlasFont: a TrueType font whose glyphs are rasterised on demand into cells of one 1024x1024 texture.
#include "engine/render/font/atlas_font.h"

#include <algorithm>
#include <utility>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "platform/font/font_face.h"

namespace {

// Layout scratch shared by every atlas font (main thread only).
Font::TextLine g_atlasLines[Font::kMaxLines];
Font::GlyphData* g_atlasGlyphs[Font::kMaxChars];

std::unique_ptr<platform::font::Face> OpenFace(const std::string& face, int32_t width, int32_t height, int32_t weight,
                                               std::string& error) {
  const auto match = platform::font::FaceRegistry::Instance().Find(face, weight);
  if (match.path.empty()) {
    error = "no registered font file draws " + face;
    return nullptr;
  }
  auto opened = platform::font::Face::Open(match.path, height, width, match.embolden, error);
  if (opened) {
    for (const auto& linked : match.linked) {
      std::string linkError;
      auto link = platform::font::Face::Open(linked.path, height, width, linked.embolden, linkError);
      if (link)
        opened->Link(std::move(link));
      else
        LOG_WARNING("Unable to open font file " << linked.path << " linked to " << face << ": " << linkError);
    }
  }
  return opened;
}

}  // namespace

AtlasTextureDevice::~AtlasTextureDevice() = default;

AtlasFont::AtlasFont(const std::string& fontName, std::unique_ptr<AtlasTextureDevice> textureDevice)
    : Font(fontName), textureDevice_(std::move(textureDevice)) {}

AtlasFont::~AtlasFont() { Release(); }

void AtlasFont::Release() {
  atlasImage_.reset();  // its surface deletes the device texture
  hasTexture_ = false;
  texels_.clear();
  texels_.shrink_to_fit();
  bitmap_.Resize(0, 0);
  primary_.reset();
  fallback_.reset();
  for (GlyphData* g : freeCells_) delete g;
  freeCells_.clear();
  pendingCount_ = 0;
}

void AtlasFont::Init(const std::string& faceName, int32_t w, int32_t h, int32_t wt, int32_t /*charset*/) {
  Release();
  glyphs.Clear();
  face = faceName;
  height = h;
  width = w;
  weight = wt;
  textureWidth = kAtlasSize;
  textureHeight = kAtlasSize;
  // The cell size derives from the height: a height that gives no cell would divide by
  // zero, and one whose cell is larger than the atlas would leave a font without cells.
  const int32_t c = h > 0 && h <= kAtlasSize ? static_cast<int32_t>(static_cast<float>(h) * 1.8f) : 0;
  if (c < 1 || c > kAtlasSize) {
    LOG_ERROR("Unable to create Font Object for " << faceName << ": height " << h << " gives no glyph cell");
    cellSize_ = 0;
    return;
  }
  cellSize_ = c;
  const int32_t n = kAtlasSize / c;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      auto* g = new GlyphData();
      g->cellX = c * i;
      g->cellY = c * j;
      g->u = static_cast<float>(g->cellX) / kAtlasSize;
      g->v = static_cast<float>(g->cellY) / kAtlasSize;
      g->creationTime = -1.0f;
      freeCells_.push_back(g);
    }
  }

  atlasImage_ = std::make_unique<Image>();
  atlasImage_->width = kAtlasSize;
  atlasImage_->height = kAtlasSize;
  atlasImage_->name = "font:" + name;

  std::string error;
  primary_ = OpenFace(faceName, w, h, wt, error);
  if (!primary_) {
    // An unregistered face gives way to the fallback face, as a system font mapper would.
    LOG_WARNING("Font face " << faceName << " not found (" << error << "), using " << kFallbackFace);
    primary_ = OpenFace(kFallbackFace, w, h, wt, error);
  }
  if (!primary_) {
    LOG_ERROR("Unable to create Font Object for " << faceName << " (" << error << ")");
    Release();
    return;
  }
  fallback_ = OpenFace(kFallbackFace, w, h, wt, error);
  if (!fallback_) LOG_WARNING("Unable to create the fallback face " << kFallbackFace << " (" << error << ")");
}

void AtlasFont::DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
                      uint32_t color) {
  if (box.x <= 0.00001f || text.empty()) return;
  if (textureDevice_) textureDevice_->UseLinearFiltering();
  int32_t lineCount = 0, charCount = 0;
  const float W = g_graphics ? static_cast<float>(g_graphics->ScreenWidth()) : 0.0f;
  const float H = g_graphics ? static_cast<float>(g_graphics->ScreenHeight()) : 0.0f;
  LayoutText(text, W * box.x, H * box.y, g_atlasLines, g_atlasGlyphs, &lineCount, &charCount);
  DrawLines(position, box, color, g_atlasLines, g_atlasGlyphs, lineCount, charCount, flags, true, text);
}

Font::GlyphData* AtlasFont::FindGlyph(uint16_t code) {
  if (GlyphData* g = GetGlyph(code)) return g;
  if (!primary_) return nullptr;
  const float now = util::FrameTimer::Instance().totalTime;
  GlyphData* g = nullptr;
  if (!freeCells_.empty()) {
    g = freeCells_.back();
    freeCells_.pop_back();
  } else {
    // All cells in use: reuse the youngest glyph older than 0.01 s.
    uint32_t victimKey = 0;
    float bestAge = 0.0f;
    for (const auto& kv : glyphs) {
      const float age = now - kv.second->creationTime;
      if (age > 0.01f && (!g || age < bestAge)) {
        g = kv.second;
        victimKey = kv.first;
        bestAge = age;
      }
    }
    if (!g) return nullptr;
    if (g->pending) --pendingCount_;
    glyphs.RemoveKey(victimKey, false);
  }
  g->code = code;
  g->creationTime = now;
  g->offset = 0;
  g->preOffset = 0;
  g->pending = 1;
  g->paramW = width;
  g->paramH = height;
  glyphs.AddKey(code, g);
  ++pendingCount_;
  return g;
}

bool AtlasFont::MakeAtlas() {
  if (hasTexture_ || !texels_.empty()) return true;
  bitmap_.Resize(kAtlasSize, kAtlasSize);
  if (!textureDevice_ || !textureDevice_->IsReady()) {
    texels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0u);
    return true;
  }
  if (!CreateBlankTexture()) {
    LOG_ERROR("Unable to create Font texture for " << face << " : "
                                                   << "D3DERR_OUTOFVIDEOMEMORY");
    return false;
  }
  hasTexture_ = true;
  return true;
}

void AtlasFont::UpdateTexture(bool draw) {
  if (pendingCount_ < 1 || !primary_) return;
  // The atlas and the surface glyphs are rasterised on are made for the first glyph drawn:
  // a font the screens shown so far never drew holds neither.
  if (draw && !MakeAtlas()) {
    Release();
    return;
  }
  drawPass_ = draw;
  const int32_t c = cellSize_;
  const int32_t start = border ? 1 : 0;
  cursorX_ = start;
  cursorY_ = start;
  std::vector<GlyphData*> batch;
  for (const auto& kv : glyphs) {
    GlyphData* g = kv.second;
    if (!g->pending) continue;
    platform::font::Face* use = primary_.get();
    if (!primary_->Covers(g->code)) {
      if (fallback_ && fallback_->Covers(g->code)) {
        use = fallback_.get();
      } else {
        // Tab, line feed and the two marks act on the layout and are never drawn.
        const bool special =
            g->code == kCharTab || g->code == kCharLineFeed || g->code == kCharColorToggle || g->code == kCharBlank;
        if (!special) LOG_ERROR("Unable to find support for glyph " << g->code << " in either font!");
        if (fallback_) use = fallback_.get();
      }
    }
    int cx = 0, cy = 0;
    use->CharExtent(g->code, cx, cy);
    if (cursorX_ + cx + 1 > kAtlasSize) {
      cursorX_ = start;
      cursorY_ += border ? c + 3 : c + 2;
    }
    if (cursorY_ + cy + 2 > kAtlasSize && !batch.empty()) {
      // The rasterising surface is full: copy what it holds and start again at its top,
      // so no glyph of a big batch comes out blank.
      if (draw) Upload(batch);
      batch.clear();
      cursorX_ = start;
      cursorY_ = start;
    }
    platform::font::Rect fill;
    if (border)
      fill = {cursorX_ - 1, cursorY_ - 1, cursorX_ + cx + 3, cursorY_ + cy + 2};
    else
      fill = {cursorX_, cursorY_, cursorX_ + cx + 2, cursorY_ + cy + 1};
    bitmap_.Fill(fill, 0);
    if (border) {
      g->x = cursorX_ - 1;
      g->y = cursorY_ - 1;
      g->w = cx + 3;
      g->h = cy + 2;
    } else {
      g->x = cursorX_;
      g->y = cursorY_;
      g->w = cx;
      g->h = cy;
    }
    g->uw = static_cast<float>(g->w) / kAtlasSize;
    g->vh = static_cast<float>(g->h) / kAtlasSize;
    if (draw) use->DrawChar(g->code, bitmap_, cursorX_, cursorY_, fill);
    batch.push_back(g);
    cursorX_ += border ? c + 4 : c;
  }
  if (draw) Upload(batch);
  pendingCount_ = 0;
}

bool AtlasFont::CreateBlankTexture() {
  if (!textureDevice_->CreateTexture(*atlasImage_, kAtlasSize, nullptr)) return false;
  // Cleared a band at a time: a whole atlas of zeros in memory would only be copied once.
  constexpr int32_t kBandRows = 64;
  const std::vector<uint32_t> zeros(static_cast<size_t>(kAtlasSize) * kBandRows, 0u);
  for (int32_t y = 0; y < kAtlasSize; y += kBandRows)
    textureDevice_->UpdateTexture(*atlasImage_, 0, y, kAtlasSize, std::min(kBandRows, kAtlasSize - y), zeros.data());
  return true;
}

void AtlasFont::Upload(const std::vector<GlyphData*>& batch) {
  ++uploadPasses_;
  std::vector<uint32_t> staging;
  for (GlyphData* g : batch) {
    if (!hasTexture_) {
      CopyToCell(*g, &texels_[static_cast<size_t>(g->cellY) * kAtlasSize + g->cellX], kAtlasSize);
      continue;
    }
    const int32_t cw = std::min(cellSize_, kAtlasSize - g->cellX);
    const int32_t ch = std::min(cellSize_, kAtlasSize - g->cellY);
    if (cw <= 0 || ch <= 0) continue;
    staging.resize(static_cast<size_t>(cw) * ch);
    CopyToCell(*g, staging.data(), cw);
    textureDevice_->UpdateTexture(*atlasImage_, g->cellX, g->cellY, cw, ch, staging.data());
  }
  for (GlyphData* g : batch) g->pending = 0;
}

void AtlasFont::CopyToCell(const GlyphData& g, uint32_t* out, int32_t pitch) const {
  // The copy stays inside the glyph's own cell and the texture, whatever the glyph's size.
  const int32_t col0 = border ? 1 : 0;
  const int32_t colEnd = std::min(cellSize_, kAtlasSize - g.cellX);
  const int32_t rowEnd = std::min(cellSize_, kAtlasSize - g.cellY);
  // Clear the cell first: a reused cell must not keep the last glyph's edges.
  for (int32_t y = 0; y < rowEnd; ++y) std::fill_n(out + static_cast<size_t>(y) * pitch, colEnd, 0u);
  for (int32_t r = 0; r < g.h; ++r) {
    if (r >= rowEnd) break;
    uint32_t* row = out + static_cast<size_t>(r) * pitch;
    for (int32_t k = 0; k < g.w; ++k) {
      const int32_t tx = col0 + k;
      if (tx >= colEnd) break;
      const int sx = g.x + k, sy = g.y + r;
      const uint8_t s = bitmap_.At(sx, sy);
      uint32_t texel = 0;
      if (s >= 16) {
        const uint32_t a4 = s / 16u;
        texel = ((a4 * 17u) << 24) | 0x00FFFFFFu;
      } else if (border) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx)
            if ((dx || dy) && bitmap_.At(sx + dx, sy + dy)) near = true;
        if (near) texel = 0xFF000000u;
      }
      row[tx] = texel;
    }
  }
}

void AtlasFont::BindTexture() {
  if (!g_graphics) return;
  g_graphics->SetTexture(0, atlasImage_.get());
  g_graphics->SetTexture(1, nullptr);
  g_graphics->SetTextureStageOp(1, kTsColorOp, kTsvDisable);
  g_graphics->SetTextureStageOp(1, kTsAlphaOp, kTsvDisable);
  g_graphics->SetRenderState(kRsAlphaTest, 0);
}
