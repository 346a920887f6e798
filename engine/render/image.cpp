// A drawable texture by name: binds its surface to a texture stage.
#include "engine/render/image.h"

#include "engine/render/res_man.h"
#include "engine/render/surface.h"

Image::Image() = default;
Image::~Image() = default;

bool Image::Load(const std::string& fileName) {
  name = fileName;
  res::ResMan& man = res::ResMan::Instance();
  res::ResourceFile* r = man.FindLoaded(fileName);
  if (!r) r = man.GetResource(fileName);
  surface_ = dynamic_cast<Surface*>(r);
  // One whose body did not decode at its first use stays failed: it is no image.
  if (surface_ && surface_->state == res::ResourceFile::kFailed) surface_ = nullptr;
  if (!surface_) return false;
  width = surface_->width;
  height = surface_->height;
  return true;
}

bool Image::Update(float) { return true; }

bool Image::MakeReady() {
  Surface* surface = GetSurface();
  if (!surface) return true;
  if (surface->IsPending()) surface->EnsureLoaded();
  return surface->state != res::ResourceFile::kFailed;
}

bool Image::IsOpaque() {
  const Surface* surface = GetSurface();
  return surface && surface->state == res::ResourceFile::kLoaded && surface->opaque;
}

bool Image::Bind(int32_t stage) {
  if (surface_) surface_->Bind(stage);
  return true;
}

void Image::AdoptSurface(std::unique_ptr<Surface> surface) {
  ownedSurface_ = std::move(surface);
  surface_ = ownedSurface_.get();
}
