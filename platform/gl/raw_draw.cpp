// A minimal direct GL loop over pre-transformed vertices: the baseline for renderer benchmarks.
#include "platform/gl/raw_draw.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace platform::gl {

void RawDrawQuads(const void* vertices, int quadCount, const uint32_t* textures, int textureCount, int quadsPerDraw,
                  int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A device sharing the context leaves whichever unit it touched last active, and may leave a
  // second unit enabled; texturing through that unit (with no coordinates of its own) would
  // sample one constant texel, and a see-through one makes the alpha test drop every pixel.
  // So the loop textures through unit 0 alone, as the engine's 2D draws do.
  const auto activeTexture = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(SDL_GL_GetProcAddress("glActiveTexture"));
  const auto clientActiveTexture =
      reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(SDL_GL_GetProcAddress("glClientActiveTexture"));
  if (activeTexture && clientActiveTexture) {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint u = units - 1; u > 0; --u) {
      activeTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
      glDisable(GL_TEXTURE_2D);
      clientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    activeTexture(GL_TEXTURE0);
    clientActiveTexture(GL_TEXTURE0);
  }
  // The engine's 2D defaults, so both paths put the same pixels on screen the same way.
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 2.0f / 255.0f);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  const auto* base = static_cast<const uint8_t*>(vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 28, base);
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 28, base + 16);
  glTexCoordPointer(2, GL_FLOAT, 28, base + 20);
  if (textureCount <= 1) {
    glBindTexture(GL_TEXTURE_2D, textureCount == 1 ? textures[0] : 0);
    const int step = quadsPerDraw > 0 ? quadsPerDraw : quadCount;
    for (int q = 0; q < quadCount; q += step)
      glDrawArrays(GL_TRIANGLES, q * 6, (quadCount - q < step ? quadCount - q : step) * 6);
    return;
  }
  for (int q = 0; q < quadCount; ++q) {
    glBindTexture(GL_TEXTURE_2D, textures[q % textureCount]);
    glDrawArrays(GL_TRIANGLES, q * 6, 6);
  }
}

}  // namespace platform::gl
