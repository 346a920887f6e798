// The kept backdrop: a frame's first draws recorded, kept as a copy while alike, shown from it under covers.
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

void Device::Record(const void* data, size_t bytes) {
  if (!backdrop_.recording) return;
  std::vector<uint8_t>& r = backdrop_.record;
  const auto* from = static_cast<const uint8_t*>(data);
  r.insert(r.end(), from, from + bytes);
  if (r.size() > kBackdropRecordLimit) {
    backdrop_.recording = false;
    r.clear();
  }
}

void Device::RecordDraw(uint32_t call, const uint8_t* vertices, size_t vertexBytes, const VertexLayout& layout,
                        const uint16_t* indices, int indexCount, const UvMap* map) {
  uint32_t w[80];
  size_t n = 0;
  const auto put = [&](uint32_t v) { w[n++] = v; };
  const auto put64 = [&](const void* from) {
    uint64_t v = 0;
    std::memcpy(&v, from, sizeof v);
    put(static_cast<uint32_t>(v));
    put(static_cast<uint32_t>(v >> 32));
  };
  put(call);
  for (int v : {layout.stride, layout.positionComponents, layout.colorOffset, layout.uvOffset, layout.uv2Offset})
    put(static_cast<uint32_t>(v));
  for (const Stage& st : stages_) {
    for (uint32_t v : {st.colorOp, st.colorArg1, st.colorArg2, st.alphaOp, st.alphaArg1, st.alphaArg2, st.minFilter,
                       st.magFilter, st.mipFilter, st.texture})
      put(v);
    // The texels count, not the name: a texture written since draws something else.
    const auto it = textures_.find(st.texture);
    const uint64_t version = it != textures_.end() ? it->second.version : 0;
    put64(&version);
  }
  put(asked_.blend);
  put(static_cast<uint32_t>(asked_.src));
  put(static_cast<uint32_t>(asked_.dst));
  put(asked_.alphaTest);
  put(asked_.alphaRef);
  put(lighting_);
  put(depthWrite_);
  put(depthTestOff_);
  put(static_cast<uint32_t>(cull_));
  put(textureFactor_);
  for (int v : {vx_, vy_, vw_, vh_, targetWidth_, targetHeight_}) put(static_cast<uint32_t>(v));
  put(framebuffer_);
  put(flipped_);
  put64(&scale_);
  put(map != nullptr);
  if (map) {
    put64(&map->scaleU);
    put64(&map->offsetU);
    put64(&map->scaleV);
    put64(&map->offsetV);
  }
  put(static_cast<uint32_t>(vertexBytes));
  put(static_cast<uint32_t>(indexCount));
  Record(w, n * sizeof w[0]);
  if (layout.positionComponents == 3)
    for (const float* m : {world_, view_, projection_}) Record(m, 16 * sizeof(float));
  Record(vertices, vertexBytes);
  if (indices) Record(indices, static_cast<size_t>(indexCount) * sizeof(uint16_t));
}

void Device::MarkBackdrop() {
  Backdrop& b = backdrop_;
  b.marked = true;
  b.wanted = true;
  if (!b.recording) return;
  b.recording = false;
  // The copy holds colours only: a window with depth or stencil values that draws may have left
  // keeps no backdrop.
  const bool colourOnly = info_.framebufferBits[4] == 0 && info_.framebufferBits[5] == 0;
  if (context_ && framebuffer_ == 0 && colourOnly && g_fn.BlitFramebuffer && outW_ > 0 && outH_ > 0) {
    if (b.record == b.kept) {
      // The same clear and draws put down the same pixels: the copy of them stands in.
      DropWaiting();
      pendingClear_.reset();  // the copy covers all of it
      // It waits with the runs after it, which may cover much of it (an island's buildings over
      // its ground): the next send draws it first, without what their opaque quads replace.
      b.waiting = true;
      ++backdropsShown;
    } else if (b.record == b.last && BackdropTarget()) {
      // Drawn alike two frames running: likely so again. Copying it costs the frame the grouping
      // and cutting of its draws with what comes after them.
      Flush();
      KeepBackdrop();
      b.kept = b.record;
      ++backdropsKept;
    }
  }
  b.last.swap(b.record);
  b.record.clear();
}

void Device::DropWaiting() {
  filtersChangedInRun_ = false;
  heldParts_.clear();
  pending_.clear();
  pendingCount_ = 0;
  partBegin_ = 0;
  stretchPixels_ = 0.0;
  deferredRuns_.clear();
  deferredParts_.clear();
  deferredBytes_.clear();
}

bool Device::BackdropTarget() {
  Backdrop& b = backdrop_;
  if (!BackdropProgram()) return false;
  if (b.framebuffer && b.width == outW_ && b.height == outH_) return true;
  ReleaseBackdrop();
  const GLuint t = NewTexture(GL_CLAMP_TO_EDGE);
  if (!t) return false;
  // Stored as the window's pixels are (an unsized format with BGRA texels leads Mesa to its own
  // BGRA layout), so that a copy between the two can move rows of bytes as they are.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, outW_, outH_, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  GLuint f = 0;
  g_fn.GenFramebuffers(1, &f);
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, f);
  g_fn.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
  const bool complete = g_fn.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  b.framebuffer = f;
  b.texture = t;
  if (glGetError() != GL_NO_ERROR || !complete) {
    ReleaseBackdrop();
    return false;
  }
  b.width = outW_;
  b.height = outH_;
  return true;
}

void Device::KeepBackdrop() {
  MakePendingClear();
  const Backdrop& b = backdrop_;
  // The copy turns the rows over. Underneath, Mesa keeps a window's rows from the top and a
  // texture's from the bottom, so that this is a plain copy of rows (which the software rasteriser
  // makes as such), and the copy's first row is the output's top, as DrawBackdrop reads it.
  g_fn.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  g_fn.BindFramebuffer(GL_DRAW_FRAMEBUFFER, b.framebuffer);
  g_fn.BlitFramebuffer(outX_, outY_, outX_ + outW_, outY_ + outH_, 0, b.height, b.width, 0, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
  g_fn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

// Copied back the way it was kept, Mesa's driver would copy it on the calling thread after waiting
// for the rasteriser to have drawn every earlier frame. Drawn instead, the copy takes its place in
// the rasteriser's queue like any draw. The fixed-function pipeline would sample it with a
// projective lookup, which costs the software rasteriser far more a pixel than this program's
// plain one, which it takes a row of texels at a time.
bool Device::BackdropProgram() {
  Backdrop& b = backdrop_;
  if (b.programTried) return b.program != 0;
  b.programTried = true;
  if (!SDL_GL_ExtensionSupported("GL_ARB_fragment_program") || !Load(g_fn.GenPrograms, "glGenProgramsARB") ||
      !Load(g_fn.BindProgram, "glBindProgramARB") || !Load(g_fn.ProgramString, "glProgramStringARB") ||
      !Load(g_fn.DeletePrograms, "glDeleteProgramsARB"))
    return false;
  static const char kCopy[] =
      "!!ARBfp1.0\n"
      "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
      "END\n";
  GLuint program = 0;
  g_fn.GenPrograms(1, &program);
  g_fn.BindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
  glGetError();
  g_fn.ProgramString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(sizeof kCopy - 1),
                     kCopy);
  if (glGetError() != GL_NO_ERROR) {
    g_fn.DeletePrograms(1, &program);
    program = 0;
  }
  b.program = program;
  return program != 0;
}

long Device::CutBackdrop() {
  backdropPieces_.clear();
  // The grid CutCoveredQuads laid the covers out in, over the viewport, which is the whole output.
  const int gridColumns = std::max(1, (vw_ + kCoverCell - 1) / kCoverCell);
  const int gridRows = std::max(1, (vh_ + kCoverCell - 1) / kCoverCell);
  if (coverCells_.size() != static_cast<size_t>(gridColumns * gridRows)) return 0;
  // A cell that covers break into more pieces than this goes whole: the pieces would cost the
  // rasteriser more to set up than their pixels.
  constexpr size_t kCellPiecesMost = 64;
  long leftOut = 0;
  for (int gy = 0; gy < gridRows; ++gy)
    for (int gx = 0; gx < gridColumns; ++gx) {
      const BackdropPiece cell{gx * kCoverCell, gy * kCoverCell, std::min((gx + 1) * kCoverCell, vw_),
                               std::min((gy + 1) * kCoverCell, vh_)};
      cellPieces_.assign(1, cell);
      for (const uint32_t i : coverCells_[static_cast<size_t>(gy * gridColumns + gx)]) {
        const Cover& c = covers_[i];
        CutAround(cellPieces_, c.x0, c.y0, c.x1 + 1, c.y1 + 1, nextCellPieces_);
        cellPieces_.swap(nextCellPieces_);
        if (cellPieces_.size() > kCellPiecesMost) {
          cellPieces_.assign(1, cell);
          break;
        }
      }
      long shown = 0;
      for (const BackdropPiece& p : cellPieces_) {
        shown += static_cast<long>(p.r - p.l) * (p.b - p.t);
        // Cells left whole side by side go as one piece.
        BackdropPiece* last = backdropPieces_.empty() ? nullptr : &backdropPieces_.back();
        if (last && last->t == p.t && last->b == p.b && last->r == p.l)
          last->r = p.r;
        else
          backdropPieces_.push_back(p);
      }
      leftOut += static_cast<long>(cell.r - cell.l) * (cell.b - cell.t) - shown;
    }
  return leftOut;
}

void Device::DrawBackdrop(bool cut) {
  Backdrop& b = backdrop_;
  b.waiting = false;
  // The covers lie in the target's pixels, which are the copy's texels where the viewport is the
  // whole window drawn unscaled. Each piece still lies texel on pixel, unfiltered, so its pixels
  // are those the whole copy puts down there.
  const bool whole = !cut || covers_.empty() || framebuffer_ != 0 || scale_ != 1.0 || vx_ != 0 || vy_ != 0 ||
                     vw_ != targetWidth_ || vh_ != targetHeight_ || vw_ != outW_ || vh_ != outH_;
  const long leftOut = whole ? 0 : CutBackdrop();
  if (leftOut <= 0) backdropPieces_.assign(1, BackdropPiece{0, 0, outW_, outH_});
  backdropPixelsCovered += static_cast<uint64_t>(std::max(leftOut, 0L));
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  g_fn.BindProgram(GL_FRAGMENT_PROGRAM_ARB, b.program);
  SelectUnit(0);
  glBindTexture(GL_TEXTURE_2D, b.texture);
  unitTexture_[0] = b.texture;
  stagesDirty_ = true;
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  appliedKnown_ = false;
  glDisable(GL_CULL_FACE);
  glViewport(outX_, outY_, outW_, outH_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  projectionMode_ = -1;
  // Corner by corner: clip x and y, then the copy's u and v (its first row is the output's top). A
  // piece's edges lie on pixel edges; pieces side by side share their edges' very numbers.
  backdropVertices_.clear();
  const double w = outW_, h = outH_;
  for (const BackdropPiece& p : backdropPieces_) {
    const float l = static_cast<float>(2.0 * p.l / w - 1.0), r = static_cast<float>(2.0 * p.r / w - 1.0);
    const float t = static_cast<float>(1.0 - 2.0 * p.t / h), bottom = static_cast<float>(1.0 - 2.0 * p.b / h);
    const float u0 = static_cast<float>(p.l / w), u1 = static_cast<float>(p.r / w);
    const float v0 = static_cast<float>(p.t / h), v1 = static_cast<float>(p.b / h);
    const float quad[6][4] = {{l, t, u0, v0},      {r, t, u1, v0}, {l, bottom, u0, v1},
                              {l, bottom, u0, v1}, {r, t, u1, v0}, {r, bottom, u1, v1}};
    backdropVertices_.insert(backdropVertices_.end(), &quad[0][0], &quad[0][0] + 24);
  }
  // Through the stream buffer the draws use: client memory would have GL's thread copy it aside.
  BindStream(GL_ARRAY_BUFFER, vertexBuffer_);
  Upload(GL_ARRAY_BUFFER, vertexCapacity_, backdropVertices_.size() * sizeof(float), backdropVertices_.data());
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset + kStreamOffset); };
  glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), at(0));
  glDisableClientState(GL_COLOR_ARRAY);
  for (int u = kStages - 1; u >= 0; --u) {
    g_fn.ClientActiveTexture(GL_TEXTURE0 + u);
    if (u == 0) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), at(2 * sizeof(float)));
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(backdropVertices_.size() / 4));
  ++drawCalls;
  arraysValid_ = false;  // the stream's pointers are set again for the next draw
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  ApplyViewport();
  ApplyCull();
}

void Device::ReleaseBackdrop() {
  Backdrop& b = backdrop_;
  if (context_ && b.framebuffer) {
    GLuint f = b.framebuffer;
    g_fn.DeleteFramebuffers(1, &f);
  }
  if (context_ && b.texture) {
    GLuint t = b.texture;
    glDeleteTextures(1, &t);
    for (int u = 0; u < kStages; ++u)
      if (unitTexture_[u] == t) unitTexture_[u] = 0;
  }
  b.framebuffer = b.texture = 0;
  b.width = b.height = 0;
  b.waiting = false;
  b.kept.clear();  // a record is never empty: nothing is shown until a copy is kept again
}

}  // namespace platform::gl
