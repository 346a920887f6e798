// Texture surfaces on the GL device: textures made from image files, with pixel access and
// composing.
#include "engine/render/gl/gl_surface.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/gl/gl_graphics.h"
#include "platform/gl/image_codec.h"

namespace fmt = platform::gl::format;

namespace {
// The box of the texels with any alpha, when each of them is opaque; empty otherwise.
atlas::Seen SolidPart(const uint32_t* pixels, int32_t width, int32_t height) {
  const atlas::Seen box = atlas::ShownBox(pixels, width, height);
  for (int32_t y = box.y; y < box.y + box.height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = box.x; x < box.x + box.width; ++x)
      if ((row[x] >> 24) != 0xFF) return atlas::Seen{0, 0, 0, 0};
  }
  return box;
}

// A power of two has a single bit set, which v & (v - 1) clears: 64 & 63 is 0, while 96 & 95
// leaves 64. Zero passes as well; negative sizes do not.
bool IsPow2(int32_t v) { return v == 0 || (v > 0 && (v & (v - 1)) == 0); }
bool IsDxt(uint32_t f) {
  return f == fmt::DXT1 || f == fmt::DXT2 || f == fmt::DXT3 || f == fmt::DXT4 || f == fmt::DXT5;
}
// Point-sampled resize, as the square-texture clamp stretches images.
std::vector<uint32_t> Resize(const std::vector<uint32_t>& src, uint32_t sw, uint32_t sh, uint32_t size) {
  // Multiplying before dividing keeps the fraction until the last step, and truncation keeps the
  // index inside the source: from 300 to 256 columns, column 255 reads 255 * 300 / 256 = 298.
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x)
      out[static_cast<size_t>(y) * size + x] = src[static_cast<size_t>(y * sh / size) * sw + x * sw / size];
  return out;
}
}  // namespace

uint32_t LevelBytes(uint32_t f, int32_t w, int32_t h) {
  const uint32_t uw = static_cast<uint32_t>(std::max(w, 0));
  const uint32_t uh = static_cast<uint32_t>(std::max(h, 0));
  // DXT formats store blocks of 4x4 texels, so each side is rounded up to whole blocks: 5x5 is 2 *
  // 2 blocks, 32 bytes in DXT1 and 64 in the others.
  if (f == fmt::DXT1) return ((uw + 3) / 4) * ((uh + 3) / 4) * 8;
  if (IsDxt(f)) return ((uw + 3) / 4) * ((uh + 3) / 4) * 16;
  switch (f) {
    case fmt::R8G8B8: return uw * uh * 3;
    case fmt::R5G6B5:
    case fmt::X1R5G5B5:
    case fmt::A1R5G5B5:
    case fmt::A4R4G4B4:
    case fmt::X4R4G4B4:
    case fmt::A8L8: return uw * uh * 2;
    case fmt::A8:
    case fmt::L8: return uw * uh;
    default: return uw * uh * 4;
  }
}

GlSurface::GlSurface(GlGraphicsRef link) : link_(std::move(link)) {}

GlSurface::~GlSurface() { ReleaseTexture(); }

// Resets whatever was derived from the pixels even when no texture exists, since an image that
// draws from an atlas has texture 0 but still carries a placement and a solid box. The size,
// format and state are left for the caller to set.
void GlSurface::ReleaseTexture() {
  fromFile_ = false;
  ownLater_ = false;
  opaque = false;
  alphaMap_.reset();
  atlas = AtlasPlacement{};
  solid = atlas::Seen{0, 0, 0, 0};
  if (texture) {
    // With no device attached there is nothing to delete from, and the name is just forgotten.
    if (platform::gl::Device* d = AttachedDevice(link_)) d->DeleteTexture(texture);
    texture = 0;
  }
}

// Binding needs the whole texture, so this makes the own texture of an image that had only its
// atlas place. A surface that did not load binds 0, and the result is true even then.
bool GlSurface::Bind(int32_t stage) {
  if (IsPending()) EnsureLoaded();
  if (platform::gl::Device* d = AttachedDevice(link_)) d->BindTexture(stage, state == kLoaded ? OwnTexture() : 0);
  return true;
}

bool GlSurface::ReadHeader() {
  // A clamped texture is not the size its header states.
  if (!link_->graphics || link_->graphics->SquareTexturesOnly() || !AttachedDevice(link_)) return false;
  // The size goes to locals first, so a file that is no readable PNG leaves width and height as
  // they were.
  uint32_t w = 0, h = 0;
  if (!platform::gl::ReadPngSize(fileData.buffer, static_cast<size_t>(std::max(fileData.size, 0)), w, h)) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

void GlSurface::LoadFromMemory() {
  const auto* bytes = fileData.buffer;
  const size_t count = static_cast<size_t>(std::max(fileData.size, 0));
  // A reload must not keep the former image's texture, atlas place, solid box or shared alpha map.
  ReleaseTexture();
  cubeMap = platform::gl::IsDdsCubeMap(bytes, count);
  platform::gl::DecodedImage image;
  std::string error;
  bool ok = platform::gl::DecodeImage(bytes, count, image, error);
  platform::gl::Device* device = AttachedDevice(link_);
  if (ok && !device) {
    ok = false;
    error = "no graphics device";
  }
  if (ok && cubeMap) {
    // A 2D renderer never samples a cube map: its +X face stands for it.
    texture = device->CreateTexture(static_cast<int>(image.width), static_cast<int>(image.height), image.pixels.data());
    format = image.format;
    ok = texture != 0;
    if (!ok) error = "cannot create the texture";
  } else if (ok) {
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    format = image.format;
    if (link_->graphics && link_->graphics->SquareTexturesOnly()) {
      // The longer side picks the step, and both sides take it: 300x100 becomes 256x256. The
      // comparisons are strict, so 512 gives 256, and sides of 64 or less give 32.
      const int32_t side = std::max(width, height);
      const int32_t size = side > 512 ? 512 : side > 256 ? 256 : side > 128 ? 128 : side > 64 ? 64 : 32;
      LOG_WARNING("Clamping texture size for texture " << name);
      image.pixels = Resize(image.pixels, image.width, image.height, static_cast<uint32_t>(size));
      image.width = image.height = static_cast<uint32_t>(size);
      width = height = size;
    }
    if (!IsPow2(width) || !IsPow2(height))
      LOG_ERROR("Texture " << name << " is " << width << "x" << height
                           << ". Only pow2 textures will run correctly on some hardware.");
    // A clamped image is no longer the size its place was packed for.
    if (!link_->graphics->SquareTexturesOnly())
      atlas = link_->graphics->Atlases().Place(*device, name, width, height, image.pixels.data());
    // An image with a place counts as loaded without a texture of its own; OwnTexture makes that
    // one when something asks for it.
    ownLater_ = atlas.texture != 0;
    if (!ownLater_) texture = device->CreateTexture(width, height, image.pixels.data());
    ok = ownLater_ || texture != 0;
    if (!ok) error = "cannot create a texture of " + std::to_string(width) + "x" + std::to_string(height);
    // Tested on the pixels as uploaded, after any clamping. The solid box is only worked out for
    // images that fail this test.
    opaque = ok && std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
    if (ok && !opaque) solid = SolidPart(image.pixels.data(), width, height);
    // Counted in the file's format, not in the 32-bit pixels handed to the device: a 256x256 DXT1
    // image counts 64 * 64 * 8 = 32768 bytes.
    memorySize = ok ? LevelBytes(format, width, height) : 0;
  }
  if (!ok) {
    state = kFailed;
    LOG_LOAD(error);
    LOG_LOAD("Failed to loaded texture " << name);
  } else {
    state = kLoaded;
    fromFile_ = true;
    LOG_LOAD("Loaded texture " << name);
  }
}

uint32_t GlSurface::OwnTexture() {
  if (!ownLater_) return texture;
  // Cleared before the attempt, so a failure is logged once and later calls return 0 without
  // reading the file again.
  ownLater_ = false;
  // The atlas holds the pixels padded and among others: the file gives them back as they were.
  platform::gl::Device* device = AttachedDevice(link_);
  util::FileData file;
  platform::gl::DecodedImage image;
  std::string error = "cannot read the file";
  if (device && vfs::FileSystem::Instance().LoadFile(name, file) && file.buffer &&
      platform::gl::DecodeImage(file.buffer, static_cast<size_t>(std::max(file.size, 0)), image, error)) {
    // The size, the atlas place and the solid box describe the image first loaded, so a file whose
    // size has changed since then is refused.
    const bool same = image.width == static_cast<uint32_t>(width) && image.height == static_cast<uint32_t>(height);
    if (same) texture = device->CreateTexture(width, height, image.pixels.data());
    error = same ? "cannot create the texture"
                 : "the file is no longer " + std::to_string(width) + "x" + std::to_string(height);
  }
  if (!texture) LOG_WARNING("Texture " << name << " draws from its atlas only: " << error);
  return texture;
}

// Reads the texture back from the device, which first gives an atlas image its own texture. Fails
// for cube maps, for formats outside the lists below and when no device is attached.
bool GlSurface::ReadPixels(std::vector<uint32_t>& out, bool alphaAccess) {
  if (IsPending()) EnsureLoaded();
  if (cubeMap || !OwnTexture()) return false;
  // The test is on the file's format: X8R8G8B8 and DXT1 give their colours but no alpha map.
  const bool allowed =
      alphaAccess ? (format == fmt::A8R8G8B8 || format == fmt::DXT5)
                  : (format == fmt::A8R8G8B8 || format == fmt::X8R8G8B8 || format == fmt::DXT1 || format == fmt::DXT5);
  platform::gl::Device* d = AttachedDevice(link_);
  if (!allowed || !d) return false;
  // Callers index the result by width and height, so a read of any other length counts as a
  // failure.
  return d->ReadTexture(texture, out) && out.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

std::unique_ptr<uint32_t[]> GlSurface::GetPixels32() {
  std::vector<uint32_t> px;
  if (!ReadPixels(px, false)) return nullptr;
  std::unique_ptr<uint32_t[]> out(new uint32_t[px.size()]);
  std::copy(px.begin(), px.end(), out.get());
  return out;
}

std::unique_ptr<float[]> GlSurface::GetPixelsFloat() {
  std::vector<uint32_t> px;
  if (!ReadPixels(px, false)) return nullptr;
  std::unique_ptr<float[]> out(new float[px.size() * 4]);
  for (size_t i = 0; i < px.size(); ++i) {
    // The order is blue, green, red, alpha, and the range is 0 to 255, not 0 to 1: 0x80FF4020
    // becomes 32, 64, 255, 128.
    out[i * 4 + 0] = static_cast<float>(px[i] & 0xFF);
    out[i * 4 + 1] = static_cast<float>((px[i] >> 8) & 0xFF);
    out[i * 4 + 2] = static_cast<float>((px[i] >> 16) & 0xFF);
    out[i * 4 + 3] = static_cast<float>(px[i] >> 24);
  }
  return out;
}

std::unique_ptr<AlphaMap> GlSurface::GetAlphaMap() {
  std::vector<uint32_t> px;
  if (!ReadPixels(px, true)) return nullptr;
  auto map = std::make_unique<AlphaMap>();
  map->width = width;
  map->height = height;
  map->bytes.resize(px.size());
  for (size_t i = 0; i < px.size(); ++i) map->bytes[i] = static_cast<uint8_t>(px[i] >> 24);
  return map;
}

std::shared_ptr<const AlphaMap> GlSurface::GetSharedAlphaMap() {
  if (alphaMap_) return alphaMap_;
  std::shared_ptr<const AlphaMap> map = GetAlphaMap();
  // Only pixels from a file are sure to stay the same, so only their map is kept. ReleaseTexture
  // drops this reference, while callers still holding the map keep it alive.
  if (map && fromFile_) alphaMap_ = map;
  return map;
}

uint32_t GlSurface::GetMemoryUse(uint32_t& total, uint32_t& compressed, uint32_t& uncompressed, uint32_t& other) {
  total = compressed = uncompressed = other = 0;
  // An image that so far lives only in an atlas is counted as if it had its own texture.
  if ((!texture && !ownLater_) || cubeMap) return 0;
  (IsDxt(format) ? compressed : uncompressed) += memorySize;
  total = compressed + uncompressed + other;
  return total;
}

// Reads the texture back once and blends it row by row in memory. Parts that fall outside the
// target are skipped, so x and y may be negative; pitchPixels is the row step in pixels, not
// bytes.
void GlSurface::Compose(uint32_t* target, int32_t pitchPixels, int32_t targetWidth, int32_t targetHeight, int32_t x,
                        int32_t y) {
  if (IsPending()) EnsureLoaded();
  if (format != fmt::A8R8G8B8 || !target) return;
  platform::gl::Device* d = AttachedDevice(link_);
  std::vector<uint32_t> px;
  if (!d || !OwnTexture() || !d->ReadTexture(texture, px)) return;
  int tw = 0, th = 0;
  d->TextureSize(texture, tw, th);
  for (int32_t r = 0; r < th; ++r) {
    // The sum is made in 64 bits, so that an offset near the int32_t limits cannot overflow before
    // the range test.
    const int64_t ty = static_cast<int64_t>(y) + r;
    if (ty < 0 || ty >= targetHeight) continue;
    for (int32_t c = 0; c < tw; ++c) {
      const int64_t tx = static_cast<int64_t>(x) + c;
      if (tx < 0 || tx >= targetWidth) continue;
      const uint32_t s = px[static_cast<size_t>(r) * tw + c];
      uint32_t& t = target[static_cast<size_t>(ty) * pitchPixels + static_cast<size_t>(tx)];
      // Dividing by 256 keeps the weight below 1. A source alpha of 128 gives 0.5, so a colour of
      // 200 over 100 becomes 150; white at alpha 255 over black gives 254.
      const float sa = static_cast<float>(s >> 24) / 256.0f;
      const float da = static_cast<float>(t >> 24) / 256.0f;
      // The result takes the larger of the two alphas instead of adding them up: 128 over a clear
      // pixel gives 0.5 * 255, cut to 127.
      uint32_t result = static_cast<uint32_t>(std::max(sa, da) * 255.0f) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const float tc = static_cast<float>((t >> shift) & 0xFF);
        const float sc = static_cast<float>((s >> shift) & 0xFF);
        result |= static_cast<uint32_t>((1.0f - sa) * tc + sa * sc) << shift;
      }
      t = result;
    }
  }
}

// The surface now owns the texture and deletes it on release. It must not be the one already held,
// which is deleted first. fromFile_ stays false, so alpha maps of adopted textures are read anew
// each time.
void GlSurface::AdoptTexture(uint32_t tex, int32_t w, int32_t h, uint32_t nominalFormat) {
  ReleaseTexture();
  texture = tex;
  width = w;
  height = h;
  format = nominalFormat;
  // Four bytes a pixel, whatever the nominal format says.
  memorySize = static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4;
  cubeMap = false;
  state = kLoaded;
}
