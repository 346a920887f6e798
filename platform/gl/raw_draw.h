// A minimal direct GL loop over pre-transformed vertices: the baseline for renderer benchmarks.
#pragma once

#include <cstdint>

namespace platform::gl {

// Draws quadCount quads (6 vertices each, 28-byte ScreenVertex layout) into the current
// context's back buffer of the given size: with one texture, glDrawArrays of quadsPerDraw quads
// at a time; with more, one bind and one draw per quad with texture (quad % textureCount).
// Leaves GL state changed; a Device sharing the context must InvalidateState afterwards.
void RawDrawQuads(const void* vertices, int quadCount, const uint32_t* textures, int textureCount, int quadsPerDraw,
                  int width, int height);

}  // namespace platform::gl
