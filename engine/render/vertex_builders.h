// The shared vertex scratch and the builders that turn game-area fractions into screen vertices.
#pragma once

#include <cstdint>

#include "engine/core/base/math/math_vector.h"
#include "engine/render/graphics.h"

constexpr int32_t kVertexScratchSize = 20000;

// One array of 20,000 vertices shared by every 2D drawer; fill from 0 and draw before others use it.
ScreenVertex* GetVertexScratch();

int32_t BuildQuad(const math::Vec2& position, const math::Vec2& size, const math::Vec2& uvMin, const math::Vec2& uvMax,
                  uint32_t color, ScreenVertex* out);
// Corners: top left, bottom left, top right, bottom right; uvs and colors may be null.
int32_t BuildFreeQuad(ScreenVertex* out, const math::Vec2* uvs, const math::Vec2* corners, const uint32_t* colors);
int32_t BuildRotatedQuad(ScreenVertex* out, uint32_t color, const math::Vec2& uvMax, const math::Vec2& uvMin,
                         const math::Vec2& center, const math::Vec2& size, float angleDegrees);
int32_t BuildQuadEx(int32_t mode, const math::Vec2& uvMax, const math::Vec2& position, uint32_t color,
                    const math::Vec2& size, const math::Vec2& uvMin, ScreenVertex* out);
int32_t BuildThickLine(const math::Vec2& start, const math::Vec2& end, float width, uint32_t startColor,
                       uint32_t endColor, const math::Vec2& uvMin, const math::Vec2& uvMax, ScreenVertex* out);
int32_t BuildTrailStrip(const math::Vec2& origin, float scale, const math::Vec2* points, int32_t count, float halfWidth,
                        ScreenVertex* out, int32_t capacity);
bool CopyRect(void* destination, const void* source, int32_t widthPixels, int32_t rows, int32_t destinationPitch,
              int32_t bytesPerPixel);
