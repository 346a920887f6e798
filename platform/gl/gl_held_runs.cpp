// Held runs: triangle lists kept back, ended runs waiting for the frame's end, hidden quads left out.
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

bool Device::OutsideViewport(const uint8_t* triangle, size_t stride) const {
  // Pixel centres lie on whole coordinates from the viewport's corner; a pixel's margin keeps
  // the rasteriser's snapping of vertices to its grid from reaching a centre at the edge.
  float x[3], y[3];
  for (size_t k = 0; k < 3; ++k) {
    std::memcpy(&x[k], triangle + k * stride, sizeof(float));
    std::memcpy(&y[k], triangle + k * stride + sizeof(float), sizeof(float));
  }
  const float left = static_cast<float>(vx_) - 1.0f, right = static_cast<float>(vx_ + vw_);
  const float top = static_cast<float>(vy_) - 1.0f, bottom = static_cast<float>(vy_ + vh_);
  // Comparisons with a NaN are false: such a triangle is kept and left to GL as before.
  return (x[0] < left && x[1] < left && x[2] < left) || (x[0] > right && x[1] > right && x[2] > right) ||
         (y[0] < top && y[1] < top && y[2] < top) || (y[0] > bottom && y[1] > bottom && y[2] > bottom);
}

void Device::QueueTriangles(const void* vertices, int vertexCount, const VertexLayout& layout, const UvMap* map,
                            bool texelOnPixel, bool solid) {
  if (!context_ || !vertices || vertexCount <= 0) return;
  if (backdrop_.recording)
    RecordDraw(kRecordQueue | (texelOnPixel ? 1u << 8 : 0u) | (solid ? 1u << 9 : 0u),
               static_cast<const uint8_t*>(vertices), static_cast<size_t>(vertexCount) * layout.stride, layout, nullptr,
               0, map);
  // A run that grew past what one upload should carry goes on its own first.
  constexpr size_t kRunLimit = 1 << 16;
  if (HasPendingRun() &&
      (!SameLayout(pendingLayout_, layout) ||
       pending_.size() / static_cast<size_t>(pendingLayout_.stride) + static_cast<size_t>(vertexCount) > kRunLimit))
    EndRun();
  texelOnPixel = texelOnPixel && layout.uvOffset >= 0;
  // Past a change of filters, a draw not laid texel on pixel would have the whole run sampled with
  // them: the run goes unfiltered first, as it would have gone at the change.
  if (pendingCount_ > 0 && filtersChangedInRun_ && !texelOnPixel) EndRun();
  // Filtering costs the software rasteriser more on every pixel than the sampling of one texel,
  // and one draw laid otherwise (a turned limb) has a whole run filtered; but each more draw it
  // sends costs it memory for the frame. So only a stretch of texel-on-pixel draws of many
  // pixels goes on its own, unfiltered: the run before it ends where the stretch would turn
  // filtered, or the stretch leaves the run once it has grown that large. On the busy island,
  // where guests walk between the houses, stretches of two or three houses qualify at this size
  // (140,000 pixels a frame unfiltered for about five more draws); at two thirds of it, single houses
  // do too, and the draws (each some 64 KiB of the rasteriser's memory) grow by half.
  constexpr double kUnfilteredStretchPixels = 24576.0;
  if (!texelOnPixel) {
    if (pendingCount_ > 0 && pendingTexelOnPixel_ && stretchPixels_ >= kUnfilteredStretchPixels &&
        StretchesGoUnfiltered())
      EndRun();
    stretchPixels_ = 0.0;
  }
  const auto* base = static_cast<const uint8_t*>(vertices);
  const size_t start = pending_.size();
  const size_t stride = static_cast<size_t>(layout.stride);
  if (layout.positionComponents == 2) {
    // A triangle wholly beside the viewport puts down no pixel, but the rasteriser would still
    // transform and clip it: islands and scenes hand over whole objects that stand partly or
    // wholly off screen. Runs of kept triangles are copied as they come.
    const int whole = vertexCount - vertexCount % 3;
    int runStart = 0;
    for (int t = 0; t < whole; t += 3) {
      if (!OutsideViewport(base + static_cast<size_t>(t) * stride, stride)) continue;
      pending_.insert(pending_.end(), base + static_cast<size_t>(runStart) * stride,
                      base + static_cast<size_t>(t) * stride);
      runStart = t + 3;
    }
    pending_.insert(pending_.end(), base + static_cast<size_t>(runStart) * stride,
                    base + static_cast<size_t>(vertexCount) * stride);
    vertexCount = static_cast<int>((pending_.size() - start) / stride);
    if (vertexCount == 0) return;
  } else {
    pending_.insert(pending_.end(), base, base + static_cast<size_t>(vertexCount) * stride);
  }
  if (map && layout.uvOffset >= 0) {
    uint8_t* at = pending_.data() + start + layout.uvOffset;
    for (int i = 0; i < vertexCount; ++i, at += layout.stride) {
      float uv[2];
      std::memcpy(uv, at, sizeof uv);
      uv[0] = static_cast<float>(map->offsetU + static_cast<double>(uv[0]) * map->scaleU);
      uv[1] = static_cast<float>(map->offsetV + static_cast<double>(uv[1]) * map->scaleV);
      std::memcpy(at, uv, sizeof uv);
    }
  }
  pendingLayout_ = layout;
  const bool mixed = pendingCount_ > 0 && !pendingTexelOnPixel_;
  pendingTexelOnPixel_ = (pendingCount_ == 0 || pendingTexelOnPixel_) && texelOnPixel;
  pendingSolid_ = (pendingCount_ == 0 || pendingSolid_) && solid;
  if (texelOnPixel && layout.positionComponents == 2 && StretchesGoUnfiltered()) {
    if (stretchPixels_ <= 0.0 || pendingCount_ == 0) {
      stretchBegin_ = start;
      stretchPixels_ = 0.0;
      stretchSolid_ = true;
    }
    stretchPixels_ += BoxPixels(pending_.data() + start, vertexCount, stride);
    stretchSolid_ = stretchSolid_ && solid;
  }
  pendingCount_ += vertexCount;
  if (mixed && texelOnPixel && stretchPixels_ >= kUnfilteredStretchPixels && heldParts_.empty() &&
      stretchBegin_ > partBegin_ && StretchesGoUnfiltered())
    SendAllButStretch();
}

bool Device::StretchesGoUnfiltered() const {
  const Stage& s = stages_[0];
  return EnginePixelsDrawn() && StageEnabled(0) && !StageEnabled(1) &&
         (s.minFilter == filter::Linear || s.magFilter == filter::Linear);
}

double Device::BoxPixels(const uint8_t* vertices, int vertexCount, size_t stride) const {
  double pixels = 0.0;
  for (int t = 0; t < vertexCount; t += 6) {
    float box[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int k = t; k < std::min(t + 6, vertexCount); ++k) {
      float p[2];
      std::memcpy(p, vertices + static_cast<size_t>(k) * stride, sizeof p);
      box[0] = std::min(box[0], p[0]);
      box[1] = std::min(box[1], p[1]);
      box[2] = std::max(box[2], p[0]);
      box[3] = std::max(box[3], p[1]);
    }
    const double w = std::min<double>(box[2], vx_ + vw_) - std::max<double>(box[0], vx_);
    const double h = std::min<double>(box[3], vy_ + vh_) - std::max<double>(box[1], vy_);
    if (w > 0.0 && h > 0.0) pixels += w * h;
  }
  return pixels;
}

void Device::SendAllButStretch() {
  stretchCopy_.assign(pending_.begin() + static_cast<std::ptrdiff_t>(stretchBegin_), pending_.end());
  const int stretchCount = static_cast<int>(stretchCopy_.size() / static_cast<size_t>(pendingLayout_.stride));
  pending_.resize(stretchBegin_);
  pendingCount_ -= stretchCount;
  EndRun();
  // The stretch's own count of pixels and solidity stay as they were.
  pending_.assign(stretchCopy_.begin(), stretchCopy_.end());
  pendingCount_ = stretchCount;
  pendingTexelOnPixel_ = true;
  pendingSolid_ = stretchSolid_;
  stretchBegin_ = 0;
}

void Device::Flush() {
  EndRun();
  SendEnded();
}

void Device::FlushWithClear() {
  Flush();
  MakePendingClear();
}

void Device::EndRun() {
  filtersChangedInRun_ = false;
  if (!HasPendingRun()) return;
  sendParts_.swap(heldParts_);
  heldParts_.clear();
  const uint32_t texture = stages_[0].texture;
  if (pendingCount_ > 0) sendParts_.push_back(QueuedPart(PartReplaces()));
  pendingCount_ = 0;
  partBegin_ = 0;
  // Sprites laid over one another, opaque, draw every pixel once for each: where a fragment
  // replaces the pixel whatever was there, a quad whose pixels later quads cover puts down nothing
  // that stays. A short run is not worth the look.
  constexpr size_t kHiddenQuadsLeast = 32;
  const size_t stride = static_cast<size_t>(pendingLayout_.stride);
  if (pending_.size() / stride >= 6 * kHiddenQuadsLeast && depthTestOff_ && pendingLayout_.positionComponents == 2 &&
      scale_ == 1.0 && (sendParts_.size() > 1 || sendParts_[0].replaces))
    DropHiddenQuads(sendParts_);
  if (pendingLayout_.positionComponents == 2) {
    // A frame's interface comes after the island beneath it: a run of screen vertices waits, so
    // that what opaque panels drawn later cover need not be drawn (see CutCoveredQuads).
    DeferredRun run;
    run.partsBegin = deferredParts_.size();
    const size_t offset = deferredBytes_.size();
    // The first run to wait hands its buffer over whole; the held run takes the empty one.
    if (offset == 0)
      deferredBytes_.swap(pending_);
    else
      deferredBytes_.insert(deferredBytes_.end(), pending_.begin(), pending_.end());
    for (HeldPart part : sendParts_) {
      if (part.count <= 0) continue;
      part.begin += offset;
      deferredParts_.push_back(part);
    }
    run.partsEnd = deferredParts_.size();
    run.layout = pendingLayout_;
    std::copy(stages_, stages_ + kStages, run.stages);
    run.asked = asked_;
    deferredRuns_.push_back(run);
    sendParts_.clear();
    pending_.clear();
    return;
  }
  SendEnded();
  for (const HeldPart& part : sendParts_) {
    if (part.count <= 0) continue;
    if (stages_[0].texture != part.texture) {
      stages_[0].texture = part.texture;
      stagesDirty_ = true;
    }
    SendPart(pending_.data(), part);
  }
  if (stages_[0].texture != texture) {
    stages_[0].texture = texture;
    stagesDirty_ = true;
  }
  sendParts_.clear();
  pending_.clear();
}

Device::HeldPart Device::QueuedPart(bool replaces) const {
  HeldPart part;
  part.texture = stages_[0].texture;
  part.begin = partBegin_;
  part.count = pendingCount_;
  part.texelOnPixel = pendingTexelOnPixel_;
  part.solid = pendingSolid_;
  part.replaces = replaces;
  return part;
}

bool Device::PartReplaces() const {
  if (pendingCount_ <= 0 || pendingLayout_.positionComponents != 2) return false;
  RunFacts facts;
  facts.held = true;
  facts.texelOnPixel = pendingTexelOnPixel_;
  facts.solid = pendingSolid_;
  // Full vertex alpha is the most any colours allow: where even that blends, the part's own
  // colours need no look (most of a frame's parts, blended sprites and text).
  facts.colours = 0xFFFFFFFFu;
  PixelStates want = StatesFor(facts);
  if (want.blend || want.alphaTest) return false;
  facts.colours = ColourAnd(pending_.data() + partBegin_, pendingCount_, pendingLayout_);
  want = StatesFor(facts);
  return !want.blend && !want.alphaTest;
}

void Device::SendPart(const uint8_t* base, const HeldPart& part) {
  const uint8_t* in = base + part.begin;
  const int count = part.count;
  RunFacts facts;
  facts.held = true;
  facts.texelOnPixel = part.texelOnPixel;
  facts.solid = part.solid;
  // The software rasteriser's time on this thread goes mostly on fetching and copying each vertex
  // it is handed, and on setting up each triangle: a quad's two triangles share two corners, sent
  // once by index, and an upright quad is set up as one rectangle. The triangles stay the same,
  // corner for corner and in the same order, and so do their pixels.
  const bool filtered = RunFiltered(facts);
  const bool shared = ShareCorners(in, count, !filtered, facts.colours);
  if (!shared) facts.colours = ColourAnd(in, count, pendingLayout_);
  ApplyStages(facts);
  ApplyPixelStates(facts);
  ApplyProjection(pendingLayout_.positionComponents == 3);
  if (shared) {
    StreamVertices(shared_.data(), static_cast<int>(sharedVertexCount_), sharedLayout_);
    DrawStreamed(Primitive::Triangles, 0, 0, sharedIndices_.data(), static_cast<int>(sharedIndexCount_), !filtered);
  } else {
    StreamVertices(in, count, pendingLayout_);
    DrawStreamed(Primitive::Triangles, 0, count, nullptr, 0, false);
  }
}

void Device::DropHiddenQuads(std::vector<HeldPart>& parts) {
  const size_t stride = static_cast<size_t>(pendingLayout_.stride);
  if (vw_ <= 0 || vh_ <= 0 || stride < 8) return;
  const size_t words = static_cast<size_t>((vw_ + 63) / 64);
  covered_.assign(words * static_cast<size_t>(vh_), 0);
  hiddenKeep_.assign(pending_.size() / (6 * stride) + 1, 1);
  // The whole pixels from a to b, `margin` in from each end (out where negative), clamped to
  // one beyond the viewport's on either side.
  const auto span = [](float a, float b, float margin, int size, int& first, int& last) {
    const auto clamp = [size](float v) {
      return static_cast<int>(std::min(std::max(v, -1.0f), static_cast<float>(size)));
    };
    first = clamp(std::ceil(a + margin));
    last = clamp(std::floor(b - margin));
  };
  int dropped = 0;
  for (size_t p = parts.size(); p-- > 0;) {
    const HeldPart& part = parts[p];
    // Only whole quads are looked at; what else a part holds stays, and hides nothing.
    if (part.count % 6 != 0) continue;
    const size_t first = part.begin / (6 * stride);
    for (int q = part.count / 6 - 1; q >= 0; --q) {
      float box[4];
      if (!UprightQuad(pending_.data() + part.begin + static_cast<size_t>(q) * 6 * stride, stride, box)) continue;
      const float l = box[0] - static_cast<float>(vx_), t = box[1] - static_cast<float>(vy_);
      const float r = box[2] - static_cast<float>(vx_), b = box[3] - static_cast<float>(vy_);
      // The pixels the quad may draw. Only a quad within the viewport's pixels is looked at: what
      // GL would draw beyond them is not counted.
      int x0, x1, y0, y1;
      span(l, r, -kEdgeMargin, vw_, x0, x1);
      span(t, b, -kEdgeMargin, vh_, y0, y1);
      bool hidden = x0 >= 0 && y0 >= 0 && x1 < vw_ && y1 < vh_ && x0 <= x1 && y0 <= y1;
      for (int y = y0; y <= y1 && hidden; ++y) hidden = RowAllSet(&covered_[static_cast<size_t>(y) * words], x0, x1);
      if (hidden) {
        hiddenKeep_[first + static_cast<size_t>(q)] = 0;
        ++dropped;
        continue;
      }
      if (!part.replaces) continue;
      // The pixels it surely draws hide what earlier quads put there.
      span(l, r, kEdgeMargin, vw_, x0, x1);
      span(t, b, kEdgeMargin, vh_, y0, y1);
      x0 = std::max(x0, 0);
      x1 = std::min(x1, vw_ - 1);
      for (int y = std::max(y0, 0); y <= std::min(y1, vh_ - 1) && x0 <= x1; ++y)
        RowSet(&covered_[static_cast<size_t>(y) * words], x0, x1);
    }
  }
  if (dropped == 0) return;
  quadsHidden += static_cast<uint64_t>(dropped);
  // What is left moves together, part by part in order; a part's quads are whole from its start.
  size_t out = 0;
  for (HeldPart& part : parts) {
    const size_t in = part.begin, bytes = static_cast<size_t>(part.count) * stride;
    part.begin = out;
    if (part.count % 6 != 0) {
      if (in != out) std::memmove(pending_.data() + out, pending_.data() + in, bytes);
      out += bytes;
      continue;
    }
    const size_t first = in / (6 * stride);
    for (int q = 0; q < part.count / 6; ++q) {
      if (!hiddenKeep_[first + static_cast<size_t>(q)]) continue;
      const size_t from = in + static_cast<size_t>(q) * 6 * stride;
      if (from != out) std::memmove(pending_.data() + out, pending_.data() + from, 6 * stride);
      out += 6 * stride;
    }
    part.count = static_cast<int>((out - part.begin) / stride);
  }
  pending_.resize(out);
}

void Device::SendEnded() {
  if (deferredRuns_.empty()) {
    if (backdrop_.waiting) DrawBackdrop(false);
    return;
  }
  // Fragments land one to one on the pixels under the vertices' coordinates, and replace them as
  // blending alone decides, only where nothing scales the frame and no depth test or lighting is on.
  const bool cut = depthTestOff_ && !lighting_ && scale_ == 1.0;
  if (cut) CutCoveredQuads();
  // A backdrop shown from its copy comes before every ended run (the mark dropped those before it).
  if (backdrop_.waiting) DrawBackdrop(cut);
  if (depthTestOff_ && !lighting_) TrimClearTexels();
  GroupEndedParts();
  const VertexLayout layout = pendingLayout_;
  Stage stages[kStages];
  std::copy(stages_, stages_ + kStages, stages);
  const PixelStates asked = asked_;
  size_t current = deferredRuns_.size();
  for (size_t i = 0; i < sendOrder_.size();) {
    const SendItem& item = sendOrder_[i];
    if (item.run != current) {
      const DeferredRun& run = deferredRuns_[item.run];
      pendingLayout_ = run.layout;
      std::copy(run.stages, run.stages + kStages, stages_);
      asked_ = run.asked;
      stagesDirty_ = true;
      current = item.run;
    }
    const HeldPart& part = deferredParts_[item.part];
    if (stages_[0].texture != part.texture) {
      stages_[0].texture = part.texture;
      stagesDirty_ = true;
    }
    // Parts grouped together whose vertices show the same facts go to GL as one draw: each draw
    // costs the driver its own pass of vertex fetching and set-up.
    size_t end = i + 1;
    int count = part.count;
    const size_t stride = static_cast<size_t>(pendingLayout_.stride);
    while (end < sendOrder_.size() && sendOrder_[end].group == item.group) {
      const HeldPart& next = deferredParts_[sendOrder_[end].part];
      if (next.texelOnPixel != part.texelOnPixel || next.solid != part.solid || count + next.count > kDrawLimit) break;
      count += next.count;
      ++end;
    }
    if (end == i + 1) {
      SendPart(deferredBytes_.data(), part);
      ++i;
      continue;
    }
    mergedBytes_.clear();
    for (size_t k = i; k < end; ++k) {
      const HeldPart& piece = deferredParts_[sendOrder_[k].part];
      const uint8_t* from = deferredBytes_.data() + piece.begin;
      mergedBytes_.insert(mergedBytes_.end(), from, from + static_cast<size_t>(piece.count) * stride);
    }
    HeldPart merged = part;
    merged.begin = 0;
    merged.count = count;
    SendPart(mergedBytes_.data(), merged);
    i = end;
  }
  pendingLayout_ = layout;
  std::copy(stages, stages + kStages, stages_);
  asked_ = asked;
  stagesDirty_ = true;
  deferredRuns_.clear();
  deferredParts_.clear();
  deferredBytes_.clear();
}

// Two ended runs draw alike: the same vertex layout, blending and alpha test, and stages (stage
// 0's texture aside: each part has its own).
bool Device::RunsDrawAlike(const DeferredRun& a, const DeferredRun& b) const {
  if (!SameLayout(a.layout, b.layout)) return false;
  const PixelStates &x = a.asked, &y = b.asked;
  if (x.blend != y.blend || x.src != y.src || x.dst != y.dst || x.alphaTest != y.alphaTest || x.alphaRef != y.alphaRef)
    return false;
  for (int u = 0; u < kStages; ++u) {
    const Stage &c = a.stages[u], &d = b.stages[u];
    if (c.colorOp != d.colorOp || c.colorArg1 != d.colorArg1 || c.colorArg2 != d.colorArg2 || c.alphaOp != d.alphaOp ||
        c.alphaArg1 != d.alphaArg1 || c.alphaArg2 != d.alphaArg2 || c.minFilter != d.minFilter ||
        c.magFilter != d.magFilter || c.mipFilter != d.mipFilter || (u != 0 && c.texture != d.texture))
      return false;
  }
  return true;
}

// Each change of texture between draws costs the software rasteriser a copy of the driver's
// whole state in the frame's memory, some tens of KiB, and a switch in every tile the next draw
// touches; an interface alternates its pictures with its font (a button, its label, the next
// button). Pixels that no two parts share come out the same whatever order the parts take, so a
// part may be drawn earlier, with the latest group of its texture and states, when no part of a
// group after that one comes near it: the box round none of its triangles meets the box round
// one of theirs.
namespace {
// Whether two boxes (left, top, right, bottom) share more than an edge. Boxes that only touch share
// no pixel: a pixel centre on the edge between them is drawn by what lies right of it or below it,
// never by both.
bool BoxesMeet(const float a[4], const float b[4]) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }

// The boxes of a list's triangles that meet a box; false where a corner is not a number.
bool TriangleBoxesMeeting(const uint8_t* at, int count, size_t stride, const float box[4],
                          std::vector<std::array<float, 4>>& out) {
  out.clear();
  for (int i = 0; i + 3 <= count; i += 3) {
    std::array<float, 4> t;
    if (!VertexBox(at + static_cast<size_t>(i) * stride, 3, stride, t.data())) return false;
    if (BoxesMeet(t.data(), box)) out.push_back(t);
  }
  return true;
}
}  // namespace

void Device::GroupEndedParts() {
  sendOrder_.clear();
  groups_.clear();
  groupItems_.clear();
  itemNext_.clear();
  itemBoxes_.clear();
  constexpr size_t kNone = ~size_t{0};
  // How far back a part looks for its group: a frame of thousands of small sprites of many
  // pictures does not look at every earlier group for each.
  constexpr size_t kGroupsLookedAt = 64;
  for (size_t r = 0; r < deferredRuns_.size(); ++r) {
    const DeferredRun& run = deferredRuns_[r];
    const size_t stride = static_cast<size_t>(run.layout.stride);
    for (size_t p = run.partsBegin; p < run.partsEnd; ++p) {
      const HeldPart& part = deferredParts_[p];
      if (part.count <= 0) continue;
      // The box round the part's vertices, or the whole plane where one is not a number.
      float box[4];
      if (!VertexBox(deferredBytes_.data() + part.begin, part.count, stride, box)) {
        box[0] = box[1] = -FLT_MAX;
        box[2] = box[3] = FLT_MAX;
      }
      size_t target = kNone;
      for (size_t g = groups_.size(), looked = 0; g-- > 0 && looked < kGroupsLookedAt; ++looked) {
        const PartGroup& group = groups_[g];
        if (group.texture == part.texture && RunsDrawAlike(deferredRuns_[group.run], run)) {
          target = g;
          break;
        }
        if (!BoxesMeet(group.box, box)) continue;
        // A group's box, and a part's, can span pictures far apart (a run of labels all over the
        // screen): only their triangles' boxes tell whether they really meet. Parts of many
        // triangles (an island's sprites) are not worth the look: they are taken to meet.
        constexpr int kTrianglesLookedAt = 256;
        bool meets = false;
        for (size_t i = group.first; i != kNone && !meets; i = itemNext_[i]) {
          if (!BoxesMeet(itemBoxes_[i].data(), box)) continue;
          const HeldPart& other = deferredParts_[groupItems_[i].part];
          const size_t otherStride = static_cast<size_t>(deferredRuns_[groupItems_[i].run].layout.stride);
          meets = part.count / 3 > kTrianglesLookedAt || other.count / 3 > kTrianglesLookedAt ||
                  !TriangleBoxesMeeting(deferredBytes_.data() + part.begin, part.count, stride, itemBoxes_[i].data(),
                                        ownTriangles_) ||
                  !TriangleBoxesMeeting(deferredBytes_.data() + other.begin, other.count, otherStride, box,
                                        otherTriangles_);
          for (size_t a = 0; a < ownTriangles_.size() && !meets; ++a)
            for (size_t b = 0; b < otherTriangles_.size() && !meets; ++b)
              meets = BoxesMeet(ownTriangles_[a].data(), otherTriangles_[b].data());
        }
        if (meets) break;
      }
      const size_t item = groupItems_.size();
      groupItems_.push_back({r, p, 0});
      itemNext_.push_back(kNone);
      itemBoxes_.push_back({box[0], box[1], box[2], box[3]});
      if (target == kNone) {
        groups_.push_back({r, part.texture, {box[0], box[1], box[2], box[3]}, item, item});
        continue;
      }
      PartGroup& group = groups_[target];
      itemNext_[group.last] = item;
      group.last = item;
      group.box[0] = std::min(group.box[0], box[0]);
      group.box[1] = std::min(group.box[1], box[1]);
      group.box[2] = std::max(group.box[2], box[2]);
      group.box[3] = std::max(group.box[3], box[3]);
    }
  }
  for (size_t g = 0; g < groups_.size(); ++g)
    for (size_t i = groups_[g].first; i != kNone; i = itemNext_[i]) {
      sendOrder_.push_back(groupItems_[i]);
      sendOrder_.back().group = g;
    }
}

}  // namespace platform::gl
