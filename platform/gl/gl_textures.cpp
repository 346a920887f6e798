// Textures, render targets and reading pixels back.
#include "platform/gl/gl_device.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gl/gl_device_shared.h"

namespace platform::gl {

using namespace detail;

// Creates, updates, reads and deletes textures, and builds render targets, which pair a texture
// with a framebuffer object. textures_ holds a record per texture with its size, a version and
// what is known of its alpha, so uploads must go through CreateTexture and UpdateTexture to keep
// those facts true. Texture work binds on unit 0 and notes that in unitTexture_[0] and
// stagesDirty_. BeginRenderTarget and EndRenderTarget nest through targetStack_, and reading a
// target back uses the same pair. Large deleted targets are parked in spareTargets_, where
// CreateRenderTarget looks first.
uint32_t Device::NewTexture(int wrap) {
  GLuint t = 0;
  glGenTextures(1, &t);
  if (!t) return 0;
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, t);
  unitTexture_[0] = t;
  stagesDirty_ = true;
  // Only level 0 is uploaded. With the default maximum level the texture would be incomplete, and
  // unusable, as soon as a mipmapping filter was set on it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Takes up an error left by earlier calls, so that the check after glTexImage2D in CreateTexture
  // speaks of the upload.
  glGetError();
  return t;
}

// Returns 0 on failure. With null pixels only storage is allocated, and the alpha facts of the
// record stay at their defaults; CreateRenderTarget relies on this.
uint32_t Device::CreateTexture(int width, int height, const uint32_t* pixels) {
  if (!context_ || width <= 0 || height <= 0 || width > info_.maxTextureSize || height > info_.maxTextureSize) return 0;
  Flush();
  const GLuint t = NewTexture(GL_REPEAT);
  if (!t) return 0;
  // This format and type pair reads a uint32_t as 0xAARRGGBB whatever the byte order of the
  // machine: 0x80FF0000 is half-transparent red.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &t);
    // GL unbinds a texture when it is deleted, so the cached binding has to follow.
    unitTexture_[0] = 0;
    return 0;
  }
  TextureRecord rec;
  rec.width = width;
  rec.height = height;
  rec.minFilter = GL_NEAREST;
  rec.magFilter = GL_NEAREST;
  // The counter is shared by all textures, so a version is not repeated when GL hands out a
  // deleted texture's name again.
  rec.version = ++textureVersions_;
  if (pixels) {
    const AlphaRange alphas = Alphas(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    rec.opaque = alphas.Opaque();
    rec.leastVisibleAlpha = alphas.leastVisible;
    OpaqueBox(pixels, width, height, rec.box);
    // The per-texel records are built only when there is something to mark; an empty vector means
    // that no such texel is recorded.
    if (alphas.clear) {
      rec.clear.assign(ClearWords(width) * static_cast<size_t>(height), 0);
      MarkAlpha(rec.clear, width, 0, 0, width, height, pixels, 0);
    }
    if (alphas.full) {
      rec.opaqueTexels.assign(ClearWords(width) * static_cast<size_t>(height), 0);
      MarkAlpha(rec.opaqueTexels, width, 0, 0, width, height, pixels, 0xFFu);
    }
  }
  textures_[t] = std::move(rec);
  return t;
}

// A rectangle reaching outside the texture is rejected whole, not clipped. pixels must hold width
// * height texels with no gap between rows.
void Device::UpdateTexture(uint32_t texture, int x, int y, int width, int height, const uint32_t* pixels) {
  auto it = textures_.find(texture);
  if (!context_ || it == textures_.end() || !pixels) return;
  Flush();
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > it->second.width || y + height > it->second.height)
    return;
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, texture);
  unitTexture_[0] = texture;
  stagesDirty_ = true;
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  // Texels written over part of a texture may have been the only ones of their alpha: what the
  // rest holds is not known, so a part only ever narrows what the texture is known to be.
  const AlphaRange alphas = Alphas(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
  TextureRecord& rec = it->second;
  rec.version = ++textureVersions_;
  // Texels written as clear over a texture known to have none clear (an atlas filled image by
  // image) start its record of them.
  if (alphas.clear && rec.clear.empty()) rec.clear.assign(ClearWords(rec.width) * static_cast<size_t>(rec.height), 0);
  // Runs even when the new pixels hold no clear texel, because the rectangle may cover texels
  // already recorded.
  if (!rec.clear.empty()) MarkAlpha(rec.clear, rec.width, x, y, width, height, pixels, 0);
  if (alphas.full && rec.opaqueTexels.empty())
    rec.opaqueTexels.assign(ClearWords(rec.width) * static_cast<size_t>(rec.height), 0);
  if (!rec.opaqueTexels.empty()) MarkAlpha(rec.opaqueTexels, rec.width, x, y, width, height, pixels, 0xFFu);
  // An upload over the whole texture leaves no old texel behind, so the facts are replaced instead
  // of narrowed.
  if (x == 0 && y == 0 && width == rec.width && height == rec.height) {
    rec.opaque = alphas.Opaque();
    rec.leastVisibleAlpha = alphas.leastVisible;
    // The box is left, top, right, bottom, with right and bottom exclusive, as the overlap test
    // below reads it. Four zeros make it empty.
    OpaqueBox(pixels, width, height, rec.box);
    if (!alphas.clear) rec.clear.clear();
    if (!alphas.full) rec.opaqueTexels.clear();
  } else {
    rec.opaque = rec.opaque && alphas.Opaque();
    // With a least alpha of 128, a patch whose least is 64 lowers it to 64. A patch whose least is
    // 200 leaves 128, even if it covered the last texel that had it.
    rec.leastVisibleAlpha = std::min(rec.leastVisibleAlpha, alphas.leastVisible);
    // Texels written over the box may be see-through now.
    if (x < rec.box[2] && rec.box[0] < x + width && y < rec.box[3] && rec.box[1] < y + height)
      rec.box[0] = rec.box[1] = rec.box[2] = rec.box[3] = 0;
  }
}

void Device::DeleteTexture(uint32_t texture) {
  auto it = textures_.find(texture);
  if (!context_ || it == textures_.end()) return;
  Flush();
  textures_.erase(it);
  GLuint t = texture;
  glDeleteTextures(1, &t);
  // GL may give the same name to the next texture, so a stale entry here could be taken for that
  // one.
  for (int u = 0; u < kStages; ++u) {
    if (unitTexture_[u] == texture) unitTexture_[u] = 0;
    if (stages_[u].texture == texture) stages_[u].texture = 0;
  }
  stagesDirty_ = true;
}

// For an unknown texture width and height are left untouched.
bool Device::TextureSize(uint32_t texture, int& width, int& height) const {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return false;
  width = it->second.width;
  height = it->second.height;
  return true;
}

bool Device::ReadTexture(uint32_t texture, std::vector<uint32_t>& out) {
  auto it = textures_.find(texture);
  if (!context_ || it == textures_.end()) return false;
  Flush();
  out.assign(static_cast<size_t>(it->second.width) * it->second.height, 0);
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, texture);
  unitTexture_[0] = texture;
  stagesDirty_ = true;
  // Clears an earlier error so that the result reflects glGetTexImage. On failure out still has
  // its full size.
  glGetError();
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  return glGetError() == GL_NO_ERROR;
}

// Reuses a spare target of exactly this size, or makes a new texture and framebuffer. Either way
// the target that was current stays current, and the caller owns the result until
// DeleteRenderTarget.
bool Device::CreateRenderTarget(int width, int height, RenderTarget& out, std::string& error) {
  out = RenderTarget{};
  if (!context_) {
    error = "no device";
    return false;
  }
  if (!info_.framebufferObjects) {
    error = "framebuffer objects are not supported";
    return false;
  }
  for (size_t i = 0; i < spareTargets_.size(); ++i) {
    if (spareTargets_[i].width != width || spareTargets_[i].height != height) continue;
    // Copied before the erase, which destroys the element; from here on the caller owns the
    // target, not the list.
    out = spareTargets_[i];
    spareTargets_.erase(spareTargets_.begin() + static_cast<std::ptrdiff_t>(i));
    // A kept target starts as a new one does: transparent black.
    BeginRenderTarget(out);
    Clear(0);
    EndRenderTarget();
    return true;
  }
  const uint32_t tex = CreateTexture(width, height, nullptr);
  if (!tex) {
    error = "cannot create the texture";
    return false;
  }
  GLuint fbo = 0;
  g_fn.GenFramebuffers(1, &fbo);
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  g_fn.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  const GLenum status = g_fn.CheckFramebufferStatus(GL_FRAMEBUFFER);
  // The new framebuffer was bound directly, past BindTarget, so framebuffer_ still names the
  // current one and is bound again.
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    g_fn.DeleteFramebuffers(1, &fbo);
    DeleteTexture(tex);
    error = "framebuffer incomplete";
    return false;
  }
  out.framebuffer = fbo;
  out.texture = tex;
  out.width = width;
  out.height = height;
  return true;
}

// Makes a target ahead of need by creating one and deleting it at once: DeleteRenderTarget then
// parks it. The count and size tests match the ones there, since otherwise the work would be
// thrown away.
void Device::KeepSpareRenderTarget(int width, int height) {
  if (!context_ || !info_.framebufferObjects || spareTargets_.size() >= kSpareTargets ||
      static_cast<int64_t>(width) * height < kSpareTargetMinPixels)
    return;
  // With a spare of this size CreateRenderTarget would only take it out of the list for it to be
  // put back.
  for (const RenderTarget& spare : spareTargets_)
    if (spare.width == width && spare.height == height) return;
  RenderTarget target;
  std::string error;
  if (CreateRenderTarget(width, height, target, error)) DeleteRenderTarget(target);
}

// Parks the target or frees it, and resets the caller's copy so that a second call has nothing
// left to delete.
void Device::DeleteRenderTarget(RenderTarget& target) {
  if (context_) {
    Flush();
    if (target.framebuffer) {
      // Deleting a bound framebuffer makes GL fall back to framebuffer 0 while framebuffer_ would
      // still name the old one, so the nested targets are ended first.
      if (framebuffer_ == target.framebuffer) {
        while (InRenderTarget()) EndRenderTarget();
      }
      if (target.texture && textures_.count(target.texture) && spareTargets_.size() < kSpareTargets &&
          static_cast<int64_t>(target.width) * target.height >= kSpareTargetMinPixels) {
        // Kept for the next target of its size; a stage still naming its texture reads white, as
        // after a deletion.
        for (Stage& stage : stages_)
          if (stage.texture == target.texture) stage.texture = 0;
        stagesDirty_ = true;
        // The texture keeps its record in textures_, which BeginRenderTarget needs when the target
        // is handed out again.
        spareTargets_.push_back(target);
        target = RenderTarget{};
        return;
      }
      GLuint f = target.framebuffer;
      g_fn.DeleteFramebuffers(1, &f);
    }
    if (target.texture) DeleteTexture(target.texture);
  }
  target = RenderTarget{};
}

// The flush must come while the old framebuffer is still bound, or its drawing would land in the
// new one. A vertical flip reverses triangle winding, so culling is applied after flipped_ is set.
void Device::BindTarget(uint32_t framebuffer, int width, int height) {
  FlushWithClear();  // a waiting clear is the window's
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  framebuffer_ = framebuffer;
  flipped_ = framebuffer != 0;
  targetWidth_ = width;
  targetHeight_ = height;
  ApplyCull();
}

// A call that returns early pushes nothing, so an EndRenderTarget paired with it would end the
// enclosing target instead.
void Device::BeginRenderTarget(const RenderTarget& target) {
  if (!context_ || !target.framebuffer) return;
  // Saved before BindTarget and SetViewport replace these values.
  targetStack_.push_back({framebuffer_, targetWidth_, targetHeight_, vx_, vy_, vw_, vh_});
  BindTarget(target.framebuffer, target.width, target.height);
  // What is drawn into it changes its texels.
  const auto it = textures_.find(target.texture);
  if (it != textures_.end()) it->second.version = ++textureVersions_;
  SetViewport(0, 0, target.width, target.height);
}

void Device::EndRenderTarget() {
  if (!context_ || targetStack_.empty()) return;
  const SavedTarget s = targetStack_.back();
  targetStack_.pop_back();
  BindTarget(s.framebuffer, s.width, s.height);
  SetViewport(s.vx, s.vy, s.vw, s.vh);
}

// Reads from the current target, in coordinates counted from its top left; the rectangle must lie
// wholly inside.
bool Device::ReadPixels(int x, int y, int width, int height, uint32_t* out) {
  if (!context_ || !out || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > targetWidth_ ||
      y + height > targetHeight_)
    return false;
  FlushWithClear();
  glFinish();
  // Render targets are drawn flipped, so their rows already come from the top and need no
  // swapping.
  if (flipped_) {
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    return glGetError() == GL_NO_ERROR;
  }
  if (scale_ != 1.0) return false;  // engine pixels are not drawable pixels; see ReadBackBuffer
  glReadBuffer(GL_BACK);
  int gx, gy, gw, gh;
  // Only the converted origin is used: at scale 1 the size is the same in engine and drawable
  // pixels.
  ToWindow(x, y, width, height, gx, gy, gw, gh);
  glReadPixels(gx, gy, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  // GL rows come bottom-up; callers get them from the top.
  for (int r = 0; r < height / 2; ++r) {
    // Swaps rows in place. With height 5, rows 0 and 4 then 1 and 3 change places, and row 2
    // stays.
    std::swap_ranges(out + static_cast<size_t>(r) * width, out + static_cast<size_t>(r + 1) * width,
                     out + static_cast<size_t>(height - 1 - r) * width);
  }
  return glGetError() == GL_NO_ERROR;
}

// Makes the target current for the read and restores the previous one even when the read fails.
// Going through BeginRenderTarget also raises the texture's version, though nothing is drawn.
bool Device::ReadRenderTarget(const RenderTarget& target, std::vector<uint32_t>& out) {
  if (!context_ || !target.framebuffer) return false;
  out.assign(static_cast<size_t>(target.width) * target.height, 0);
  BeginRenderTarget(target);
  const bool ok = ReadPixels(0, 0, target.width, target.height, out.data());
  EndRenderTarget();
  return ok;
}

}  // namespace platform::gl
