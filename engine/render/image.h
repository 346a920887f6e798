// A drawable texture by name: binds its surface to a texture stage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Surface;

class Image {
 public:
  Image();
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Points the image at the resource manager's surface of the file; false without one.
  virtual bool Load(const std::string& fileName);
  // A surface the image does not own, such as a resource-manager entry.
  virtual void SetSurface(Surface* surface) { surface_ = surface; }
  virtual bool Update(float seconds);
  virtual Surface* GetSurface() { return surface_; }

  // Whether the image's texture is loaded and fully opaque (Surface::opaque).
  bool IsOpaque();
  // Makes a surface that waits for its first use (its body decoded); false when that failed,
  // and the image is then none: nothing is to be drawn of it.
  bool MakeReady();
  // Binds the surface on the stage; an image without a surface binds nothing.
  virtual bool Bind(int32_t stage);
  // Gives the image a surface made in memory, which the image then frees.
  void AdoptSurface(std::unique_ptr<Surface> surface);

  std::string name;
  int32_t width = 256;
  int32_t height = 256;

 protected:
  Surface* surface_ = nullptr;  // file surfaces belong to the resource manager

 private:
  std::unique_ptr<Surface> ownedSurface_;
};
