// A video image whose frames go into a GL texture.
#pragma once

#include <cstdint>

#include "engine/render/avi.h"

class GlAVI : public AVI {
 public:
  GlAVI() = default;
  ~GlAVI() override;

  // Binds the texture; a video that lost its texture makes it again from the last frame, and
  // one without any binds nothing, so the stage reads as white.
  bool Bind(int32_t stage) override;
  void CopyFrame() override;
  bool CreateTexture() override;
  bool ReleaseTexture() override;

  uint32_t Texture() const { return texture_; }

 private:
  uint32_t texture_ = 0;  // GL texture name, 0 = none
};

using Dx8AVI = GlAVI;
