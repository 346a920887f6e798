// The atlas textures of the renderer: small images share them so that sprites drawn one after
// another stay in one run of draws (see engine/render/image_atlas.h for the layout).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/image_atlas.h"
#include "platform/gl/gl_device.h"

// An image's texture in an atlas: the atlas's GL name and where the image's coordinates go.
struct AtlasPlacement {
  uint32_t texture = 0;  // 0 = the image is in no atlas
  platform::gl::UvMap map;
  // The part of the image the atlas holds, in its texels: outside it the image is clear, and
  // the map leads into the neighbours' places.
  atlas::Seen seen;
};

class GlImageAtlases {
 public:
  // Copies an image's pixels (ARGB rows from the top) into its place, with its wrapped
  // padding, when the content's layout has a place of that size for the name whose seen part
  // holds every texel the image shows; else the result holds no texture.
  AtlasPlacement Place(platform::gl::Device& device, const std::string& name, int32_t width, int32_t height,
                       const uint32_t* pixels);
  // The device's textures went with its context: atlases are made again on the next place.
  void Forget() { textures_.clear(); }
  // Whether the layout was found and read.
  bool HasLayout() const { return layoutRead_; }

 private:
  void ReadLayout();

  bool layoutRead_ = false;
  atlas::Layout layout_;
  std::vector<uint32_t> textures_;  // by atlas number; 0 = not made yet
};
