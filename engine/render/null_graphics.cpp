// A renderer without a device, for game logic that runs where no window exists.
#include "engine/render/null_graphics.h"

#include <algorithm>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/render/font/font.h"
#include "engine/render/image.h"
#include "platform/gl/image_codec.h"

namespace fmt = platform::gl::format;

NullSurface::NullSurface(int32_t w, int32_t h) {
  width = w;
  height = h;
  state = kLoaded;
}

// hasAlpha_ decides, not the size of the plane, so an image with no texels but an alpha format
// still gives a map.
std::unique_ptr<AlphaMap> NullSurface::GetAlphaMap() {
  if (!hasAlpha_) return nullptr;
  auto map = std::make_unique<AlphaMap>();
  map->width = width;
  map->height = height;
  map->bytes = alpha_;
  return map;
}

uint32_t NullSurface::GetMemoryUse(uint32_t& total, uint32_t& compressed, uint32_t& uncompressed, uint32_t& other) {
  total = compressed = uncompressed = other = 0;
  return 0;
}

// Clears the old alpha before decoding, so that a failed decode or a format without alpha leaves
// no stale hit mask. A failure keeps the former width and height. The size must be set before
// SetAlpha, which cuts or pads the plane to it.
void NullSurface::LoadFromMemory() {
  const size_t count = static_cast<size_t>(std::max(fileData.size, 0));
  platform::gl::DecodedImage image;
  std::string error;
  hasAlpha_ = false;
  alpha_.clear();
  if (!platform::gl::DecodeImage(fileData.buffer, count, image, error)) {
    state = kFailed;
    LOG_LOAD(error);
    LOG_LOAD("Failed to loaded texture " << name);
    return;
  }
  width = static_cast<int32_t>(image.width);
  height = static_cast<int32_t>(image.height);
  // The GL renderer gives alpha maps of these formats only; hit masks must agree with it.
  if (!image.cube && (image.format == fmt::A8R8G8B8 || image.format == fmt::DXT5)) {
    // Alpha is the top byte of each pixel: 0x80FFFFFF gives 128.
    std::vector<uint8_t> alpha(image.pixels.size());
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(image.pixels[i] >> 24);
    SetAlpha(std::move(alpha));
  }
  state = kLoaded;
}

// Fits the plane to the current width and height: a 4 by 2 surface keeps 8 bytes, so 6 gain two
// zeros and 10 lose their last two.
void NullSurface::SetAlpha(std::vector<uint8_t> alpha) {
  alpha_ = std::move(alpha);
  alpha_.resize(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
  hasAlpha_ = true;
}

NullGraphics::NullGraphics(int32_t width, int32_t height) { SetScreenSize(width, height); }

// The resource manager is shared, so the extensions are taken out only if this renderer registered
// them.
NullGraphics::~NullGraphics() {
  if (!surfaceFormatsRegistered_) return;
  res::ResMan& man = res::ResMan::Instance();
  for (const char* ext : kSurfaceExtensions) man.UnregisterExtension(ext);
}

// Also registers the surface formats, so that LoadImage finds creators for image files afterwards;
// ResetDevice does not repeat this.
bool NullGraphics::CreateDevice(int32_t width, int32_t height, bool fullscreen, bool) {
  windowed_ = !fullscreen;
  SetScreenSize(width, height);
  RegisterSurfaceFormats();
  return true;
}

// The flag makes a second call do nothing; without it each extension would be registered again
// with a warning.
void NullGraphics::RegisterSurfaceFormats() {
  if (surfaceFormatsRegistered_) return;
  surfaceFormatsRegistered_ = true;
  res::ResMan& man = res::ResMan::Instance();
  for (const char* ext : kSurfaceExtensions) man.RegisterExtension([] { return std::make_unique<NullSurface>(); }, ext);
}

bool NullGraphics::ResetDevice(int32_t width, int32_t height, bool fullscreen) {
  windowed_ = !fullscreen;
  return SetScreenSize(width, height);
}

// The primitive and draw call counts are per frame and start again here, while the frame counter
// runs on.
bool NullGraphics::BeginFrame() {
  ++frameCounter_;
  primitivesThisFrame_ = drawCallsThisFrame_ = 0;
  return true;
}

// The image only points at a surface held by the resource manager, so a second load of the same
// name shares it.
std::unique_ptr<Image> NullGraphics::LoadImage(const std::string& fileName) {
  if (fileName.empty()) {
    LOG_WARNING("Trying to load texture, but no file-name given");
    return nullptr;
  }
  auto image = std::make_unique<Image>();
  if (!image->Load(fileName)) return nullptr;
  return image;
}

// Decodes at once instead of at first use, since the image needs the size now. The surface never
// enters the resource manager: the image owns it. Its size is read before the move, which empties
// the local pointer.
std::unique_ptr<Image> NullGraphics::CreateImage(const uint8_t* bytes, uint32_t count) {
  auto surface = std::make_unique<NullSurface>();
  surface->FromMemory(bytes, count);
  surface->LoadFromMemory();
  if (surface->state == res::ResourceFile::kFailed) return nullptr;
  auto image = std::make_unique<Image>();
  image->width = surface->width;
  image->height = surface->height;
  image->AdoptSurface(std::move(surface));
  return image;
}

std::unique_ptr<Font> NullGraphics::CreateFont(const std::string&) { return nullptr; }

std::unique_ptr<ImageCache> NullGraphics::CreateImageCache(int32_t width, int32_t height, int32_t bits) {
  auto cache = std::make_unique<NullImageCache>();
  cache->Create(width, height, bits);
  return cache;
}

// The parts are ignored; only the size counts. The product is taken in 64 bits because 65536 by
// 65536 would wrap to 0 in 32 and pass the limit.
std::unique_ptr<Image> NullGraphics::ComposeImage(int32_t width, int32_t height, const std::vector<ComposePart>&) {
  if (width <= 0 || height <= 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > platform::gl::kMaxImagePixels)
    return nullptr;
  auto image = std::make_unique<Image>();
  image->width = width;
  image->height = height;
  image->AdoptSurface(std::make_unique<NullSurface>(width, height));
  return image;
}
