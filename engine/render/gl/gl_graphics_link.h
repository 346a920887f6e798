// How the GL objects a renderer makes (surfaces, render targets, atlas textures) reach it.
#pragma once

#include <memory>

class GlGraphics;

// Shared by the renderer and every GL object it makes, and cleared when the renderer goes:
// an object that outlives it (the resource manager keeps its surfaces until exit) then
// finds no renderer instead of a freed one.
struct GlGraphicsLink {
  GlGraphics* graphics = nullptr;
};
using GlGraphicsRef = std::shared_ptr<const GlGraphicsLink>;
